#include "child_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "process.h"

namespace e2e {
namespace {

// An open file that is already unlinked. Not a memfd: the present tests make
// memfd_create fail on purpose.
int scratch_file() {
    std::string name = (std::filesystem::temp_directory_path() / "kavort-sdl-test-XXXXXX").string();
    const int fd = mkstemp(name.data());
    unlink(name.c_str());
    return fd;
}

}  // namespace

ChildRun run_in_child(const std::function<void(int report_fd)>& body) {
    const int out = scratch_file(), err = scratch_file(), report = scratch_file();
    // What this process has buffered stays its own.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork_function([&] { body(report); }, kDevNull, out, err);
    ChildRun run{};
    if (pid > 0) waitpid(pid, &run.status, 0);
    run.out = read_file_from_start(out);
    run.err = read_file_from_start(err);
    run.report = read_file_from_start(report);
    close(out);
    close(err);
    close(report);
    return run;
}

}  // namespace e2e
