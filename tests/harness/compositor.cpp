/*
 * Runs a compositor as a child process in a private runtime folder. The folder has to be made
 * first, because start passes dir_ to the process as XDG_RUNTIME_DIR and HOME; wait_ready then
 * polls the pid that start stored. The destructor ends the process before it removes the folder
 * the process was using.
 */
#include "compositor.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "process.h"

namespace e2e {

bool socket_accepts(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and its last path byte is never written, so sun_path stays
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

bool Compositor::make_runtime_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavort-wayland-XXXXXX").string();
    bool made = mkdtemp(pattern.data()) != nullptr;
    // mkdtemp makes the folder for its owner alone, so under root it must change hands before an
    // unprivileged compositor can use it.
    if (made && geteuid() == 0 && chown(pattern.c_str(), kUnprivilegedUser, kUnprivilegedUser) != 0) {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
        made = false;
    }
    if (made) {
        dir_ = pattern;
    } else {
        error_ = "cannot make a runtime folder for the compositor";
    }
    return made;
}

bool Compositor::start(const std::vector<std::string>& args, std::vector<std::string> env) {
    env.insert(env.end(), {"XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_});
    Spawn compositor;
    compositor.args = args;
    compositor.environment = std::move(env);
    compositor.unprivileged = true;
    pid_ = spawn(compositor);
    if (pid_ < 0) error_ = "fork failed";
    return pid_ >= 0;
}

bool Compositor::wait_ready(const std::function<bool()>& ready) {
    bool ended = false;
    const bool up = wait_until(
        [&] {
            ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
            return ended || ready();
        },
        milliseconds(30000), milliseconds(20));
    // The waitpid above has already reaped the process, and its number may be reused, so the
    // destructor must not signal it.
    if (ended) pid_ = -1;
    return up && !ended;
}

Compositor::~Compositor() {
    kill_and_reap(pid_, milliseconds(5000));
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::vector<std::string> Compositor::client_environment() const {
    return {"XDG_RUNTIME_DIR=" + dir_, "WAYLAND_DISPLAY=" + socket_};
}

}  // namespace e2e
