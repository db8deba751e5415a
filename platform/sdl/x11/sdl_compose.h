// Compose and dead keys on X11 (sdl_compose.cpp). The first two go around the
// start of SDL's video, so that it opens no input method; compose_idle, before
// each wait, opens the one the environment asks for once the first picture is
// shown. compose_text reads the text of a raw key press into utf8: a finished
// dead key or compose sequence, to be taken now, or a key's text SDL does not
// give, to be taken with the key press SDL reports right after it (and
// dropped if the next event is anything else).
#pragma once

struct SDL_SysWMmsg;

namespace sdl_backend {

enum class KeyText { kNone, kNow, kWithKeyPress };
void compose_before_video();
void compose_after_video();
void compose_idle();
KeyText compose_text(const SDL_SysWMmsg& message, char* utf8, int size);
void compose_close();

}  // namespace sdl_backend
