#include "wayland_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace e2e {
namespace {

constexpr uid_t kUnprivileged = 65534;
constexpr milliseconds kStartTimeout{30000};

std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> out;
    for (std::string& a : args) out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// The compositor's socket in the runtime folder, once it is there.
std::string find_socket(const std::string& dir) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("wayland-") && !name.ends_with(".lock")) return name;
    }
    return "";
}

void reap(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!wait_until([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, milliseconds(5000))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace

bool socket_accepts(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

namespace {

// A runtime folder of the compositor's own, which it can write as user 65534
// under root; empty when it cannot be made.
std::string make_runtime_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavort-wayland-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return "";
    if (geteuid() == 0 && chown(pattern.c_str(), kUnprivileged, kUnprivileged) != 0) {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
        return "";
    }
    return pattern;
}

// Starts a compositor (as user 65534 under root) with its output thrown away
// and only `env` for its environment; it dies with the test.
pid_t start_compositor(std::vector<std::string> args, std::vector<std::string> env) {
    const bool root = geteuid() == 0;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, STDIN_FILENO);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    if (root && (setgroups(0, nullptr) != 0 || setgid(kUnprivileged) != 0 || setuid(kUnprivileged) != 0)) {
        _exit(126);
    }
    execvpe(args[0].c_str(), argv_of(args).data(), argv_of(env).data());
    _exit(127);
}

void remove_runtime_dir(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

Sway::Sway(int width, int height, int scale) {
    dir_ = make_runtime_dir();
    if (dir_.empty()) {
        error_ = "cannot make a runtime folder for the compositor";
        return;
    }
    {
        std::ofstream config(dir_ + "/config");
        config << "output HEADLESS-1 resolution " << width << "x" << height << " scale " << scale << "\n"
               << "default_border none\n"
               << "xwayland disable\n";
    }
    chmod((dir_ + "/config").c_str(), 0644);
    pid_ = start_compositor({"sway", "--config", dir_ + "/config"},
                            {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + dir_, "WLR_BACKENDS=headless",
                             "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "HOME=" + dir_});
    if (pid_ < 0) {
        error_ = "fork failed";
        return;
    }
    // sway names its socket itself (wayland-1, most likely). Ready once the
    // compositor accepts clients and shows its output.
    const bool up = wait_until(
        [&] {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return true;
            if (socket_.empty()) socket_ = find_socket(dir_);
            return !socket_.empty() && socket_accepts(dir_ + "/" + socket_) && screenshot().has_value();
        },
        kStartTimeout, milliseconds(20));
    if (!up || socket_.empty() || !socket_accepts(dir_ + "/" + socket_)) {
        error_ = "sway did not start (are the sway and grim packages installed?)";
    }
}

Compositor::~Compositor() {
    reap(pid_);
    remove_runtime_dir(dir_);
}

std::vector<std::string> Compositor::client_environment() const {
    return {"XDG_RUNTIME_DIR=" + dir_, "WAYLAND_DISPLAY=" + socket_};
}

bool Sway::run_client(const std::vector<std::string>& arguments, std::string* out) const {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], STDOUT_FILENO);
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDERR_FILENO);
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
        unsetenv("DISPLAY");
        std::vector<std::string> args = arguments;
        execvp(args[0].c_str(), argv_of(args).data());
        _exit(127);
    }
    close(fds[1]);
    std::string data;
    char buffer[65536];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        data.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (out != nullptr) *out = std::move(data);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<Image> Sway::screenshot() const {
    std::string ppm;
    if (!run_client({"grim", "-t", "ppm", "-"}, &ppm)) return std::nullopt;
    // P6, width, height, maximum 255, then RGB bytes.
    int width = 0, height = 0, top = 0, header = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &top, &header) != 3 || top != 255) {
        return std::nullopt;
    }
    const size_t start = static_cast<size_t>(header) + 1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (ppm.size() < start + 3 * count) return std::nullopt;
    Image image{width, height, std::vector<uint32_t>(count)};
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + start + 3 * i);
        image.rgb[i] = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    return image;
}

std::string Sway::ipc_socket() const {
    std::string socket;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("sway-ipc.")) socket = entry.path().string();
    }
    return socket;
}

bool Sway::close_window(const std::string& title) const {
    const std::string socket = ipc_socket();
    if (socket.empty()) return false;
    return run_client({"swaymsg", "-s", socket, "[title=\"" + title + "\"] kill"}, nullptr);
}

std::string Sway::window_tree() const {
    const std::string socket = ipc_socket();
    std::string tree;
    if (socket.empty() || !run_client({"swaymsg", "-s", socket, "-t", "get_tree"}, &tree)) return "";
    return tree;
}

Weston::Weston() {
    socket_ = "wayland-kavort";
    dir_ = make_runtime_dir();
    if (dir_.empty()) {
        error_ = "cannot make a runtime folder for the compositor";
        return;
    }
    pid_ =
        start_compositor({"weston", "--backend=headless-backend.so", "--socket=" + socket_, "--idle-time=0"},
                         {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_});
    if (pid_ < 0) {
        error_ = "fork failed";
        return;
    }
    const bool up = wait_until(
        [&] { return waitpid(pid_, nullptr, WNOHANG) == pid_ || socket_accepts(dir_ + "/" + socket_); },
        kStartTimeout, milliseconds(20));
    if (!up || !socket_accepts(dir_ + "/" + socket_)) {
        error_ = "weston did not start (is the weston package installed?)";
    }
}

}  // namespace e2e
