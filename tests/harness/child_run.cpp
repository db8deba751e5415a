#include "child_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace sdl_test {
namespace {

std::string read_all(int fd) {
    std::string text;
    char chunk[512];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
    return text;
}

// An open file that is already unlinked.
int scratch_file() {
    std::string name = (std::filesystem::temp_directory_path() / "kavort-sdl-test-XXXXXX").string();
    const int fd = mkstemp(name.data());
    unlink(name.c_str());
    return fd;
}

}  // namespace

ChildRun run_in_child(const std::function<void(int report_fd)>& body) {
    const int out = scratch_file(), err = scratch_file(), report = scratch_file();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        body(report);
        _exit(0);
    }
    ChildRun run{};
    waitpid(pid, &run.status, 0);
    run.out = read_all(out);
    run.err = read_all(err);
    run.report = read_all(report);
    close(out);
    close(err);
    close(report);
    return run;
}

}  // namespace sdl_test
