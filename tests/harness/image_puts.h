// The images a program writes to its window, counted by the X server's
// RECORD extension whichever way the program presents.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace e2e {

// What ImagePuts has recorded so far.
struct RecordedPuts {
    long count = 0;
    // While `awaited`, puts are not counted until the answer to the ping with
    // this stamp comes; `answer_seen` once it has.
    bool awaited = false;
    bool answer_seen = false;
    uint32_t stamp = 0;
    unsigned long ping_atom = 0;
};

// Counts the images the X client that owns a window writes (PutImage, and
// MIT-SHM's ShmPutImage), through the server's RECORD extension: each present
// of the program writes its window so, whichever way it presents. The record
// also holds the client's answers to pings (SendEvent), in the order the
// server ran its requests among the puts.
class ImagePuts {
public:
    ImagePuts(const std::string& display, Window owned);
    ~ImagePuts();
    ImagePuts(const ImagePuts&) = delete;
    ImagePuts& operator=(const ImagePuts&) = delete;

    bool ok() const { return context_ != 0; }
    // The puts recorded since the start, the last reset or the awaited answer.
    long count();
    void reset();
    // Sets the count to 0 and counts only the puts the client makes after it
    // answered the _NET_WM_PING with this stamp (XClient::next_ping_stamp,
    // called before the ping is sent): whatever it put before it read the
    // events sent ahead of that ping is left out, however late it is recorded.
    void reset_at_ping_answer(long stamp);
    // Whether the answer reset_at_ping_answer waits for has been recorded.
    bool ping_answer_recorded();

private:
    Display* control_ = nullptr;
    Display* data_ = nullptr;
    unsigned long context_ = 0;
    RecordedPuts recorded_;
};

}  // namespace e2e
