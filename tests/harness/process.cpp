#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace e2e {
namespace {

std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// In the child: `fd` onto standard stream `target`. dup2 of a descriptor
// onto itself would leave close-on-exec set, so that case only clears the flag.
void place_stream(int fd, int target) {
    if (fd == target) {
        fcntl(fd, F_SETFD, 0);
    } else {
        dup2(fd, target);  // the copy does not close on exec
    }
}

// In the child: the three standard streams. The streams to be closed are
// closed last, so that /dev/null, opened once when needed, cannot land on
// one of them.
void place_streams(int input, int output, int errors) {
    const int streams[3] = {input, output, errors};
    int null_fd = -1;
    for (int target = 0; target < 3; ++target) {
        int fd = streams[target];
        if (fd == kClosedStream) continue;
        if (fd == kDevNull) {
            if (null_fd < 0) null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
            fd = null_fd;
        }
        place_stream(fd, target);
    }
    for (int target = 0; target < 3; ++target) {
        if (streams[target] == kClosedStream) close(target);
    }
}

// Forks; in the child, dies with the parent, takes SIGPIPE's default action
// (an ignored signal stays ignored across exec) and gets its standard
// streams. Only async-signal-safe calls in the child: the test process may
// have other threads.
pid_t fork_child(int input, int output, int errors) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the test ended before the prctl
    signal(SIGPIPE, SIG_DFL);
    place_streams(input, output, errors);
    return 0;
}

}  // namespace

pid_t spawn(const Spawn& spawn) {
    // Everything the child needs is made before fork.
    std::vector<std::string> args = spawn.args;
    std::vector<std::string> environment = spawn.environment;
    std::vector<char*> argv = c_strings(args);
    std::vector<char*> envp = c_strings(environment);
    const bool drop_root = spawn.unprivileged && geteuid() == 0;
    const pid_t pid = fork_child(spawn.input, spawn.output, spawn.errors);
    if (pid != 0) return pid;
    for (int fd : spawn.keep_open) fcntl(fd, F_SETFD, 0);
    if (drop_root &&
        (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedUser) != 0 || setuid(kUnprivilegedUser) != 0)) {
        _exit(126);
    }
    if (!argv.empty() && argv[0] != nullptr) execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

pid_t fork_function(const std::function<void()>& body, int input, int output, int errors) {
    const pid_t pid = fork_child(input, output, errors);
    if (pid != 0) return pid;
    body();
    _exit(0);
}

bool run_to_end(Spawn spawn_setup, std::string* out) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    spawn_setup.output = fds[1];
    const pid_t pid = spawn(spawn_setup);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    std::string data;
    char buffer[65536];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (out != nullptr) *out = std::move(data);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void kill_and_reap(pid_t pid, milliseconds grace) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const bool gone =
        wait_until([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, grace, milliseconds(5));
    if (!gone) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

std::vector<std::string> current_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    return env;
}

std::vector<std::string> environment_for_display(const std::string& display) {
    std::vector<std::string> env = current_environment();
    std::erase_if(env, [](const std::string& entry) {
        return entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
               entry.starts_with("SDL_VIDEODRIVER=") || entry.starts_with("XAUTHORITY=");
    });
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

void set_environment(std::vector<std::string>& environment, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(environment, [&](const std::string& old) { return old.starts_with(name); });
        environment.push_back(entry);
    }
}

int anonymous_file(const char* name) { return memfd_create(name, MFD_CLOEXEC); }

std::string read_file_from_start(int fd) {
    std::string text;
    if (fd < 0) return text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    return text;
}

bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace e2e
