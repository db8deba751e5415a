/*
 * Launches a program with the standard streams a test picks, keeps what it writes, and learns how
 * it ended. The constructor prepares the descriptors, passes them to spawn and then closes the
 * copies only the child needs; when the input cannot be set up it returns early and pid_ stays -1.
 * Input then flows through input_fd_, either directly from write_input or from a feeder thread
 * that takes the descriptor over. wait_exit reaps the child and caches the result in status_,
 * which tells the other methods that the pid is no longer theirs to wait for.
 */
#include "child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "process.h"

namespace e2e {
namespace {

// An unlinked temporary file holding `bytes` repeated up to `size` bytes, to
// be read from its start; -1 on failure.
int input_file(const std::string& bytes, size_t size) {
    std::string name = (std::filesystem::temp_directory_path() / "kavort-input-XXXXXX").string();
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    unlink(name.c_str());
    bool ok = true;
    // With "abc" and a size of 7 this writes 3, 3 and then 1 byte. Empty `bytes` skip the loop,
    // since a step of 0 would never bring `left` down.
    for (size_t left = bytes.empty() ? 0 : size; ok && left > 0;) {
        const size_t n = std::min(left, bytes.size());
        ok = write_all(fd, bytes.data(), n);
        left -= n;
    }
    // The child shares this file offset, so without the rewind its first read would be at the end
    // of the file.
    if (!ok || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

Child::Child(const std::string& path, const std::string& display, const Streams& streams) {
    err_fd_ = anonymous_file("stderr");
    int child_out = -1;
    if (streams.output == Output::kClosedPipe) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        close(fds[0]);
        child_out = fds[1];
    } else {
        out_fd_ = anonymous_file("stdout");
        child_out = out_fd_;
    }
    int child_in = -1;
    // Tells a failed setup from Input::kClosed, where child_in is -1 on purpose.
    bool input_ready = true;
    switch (streams.input) {
        case Input::kDevNull:
            child_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
            input_ready = child_in >= 0;
            break;
        case Input::kPipe: {
            int fds[2];
            input_ready = pipe2(fds, O_CLOEXEC) == 0;
            if (!input_ready) break;
            child_in = fds[0];
            input_fd_ = fds[1];
            // A write to a child that has gone then fails with EPIPE instead
            // of killing the test; children get the default action back.
            signal(SIGPIPE, SIG_IGN);
            break;
        }
        case Input::kClosed:
            break;
        case Input::kFile:
            child_in = input_file(streams.file_bytes,
                                  streams.file_size != 0 ? streams.file_size : streams.file_bytes.size());
            input_ready = child_in >= 0;
            break;
    }
    if (!input_ready) {
        // Only the write end of a closed pipe differs from out_fd_; the anonymous file stays open
        // for output() and the destructor.
        if (child_out != out_fd_) close(child_out);
        return;
    }
    Spawn child;
    child.args = {path};
    child.args.insert(child.args.end(), streams.args.begin(), streams.args.end());
    child.environment = environment_for_display(display);
    set_environment(child.environment, streams.environment);
    child.input = child_in >= 0 ? child_in : kClosedStream;
    child.output = child_out;
    child.errors = err_fd_;
    child.unprivileged = streams.unprivileged;
    launched_at_ = Clock::now();
    pid_ = spawn(child);
    // While this process held the read end too, writes to a dead child's pipe would not fail, and
    // a feeder could block on a full pipe.
    if (child_in >= 0) close(child_in);
    if (child_out != out_fd_) close(child_out);
}

Child::~Child() {
    if (pid_ > 0 && !status_) kill_and_reap(pid_, milliseconds(0));
    // With the child gone its end of the pipe is closed, so the feeder's
    // writes fail and it ends.
    if (feeder_.joinable()) feeder_.join();
    close_input();
    if (out_fd_ >= 0) close(out_fd_);
    if (err_fd_ >= 0) close(err_fd_);
}

bool Child::write_input(const std::string& bytes) {
    return input_fd_ >= 0 && write_all(input_fd_, bytes.data(), bytes.size());
}

void Child::feed_input(std::string block, size_t times) {
    if (input_fd_ < 0 || feeder_.joinable()) return;
    // The exchange leaves -1 behind, so the thread alone owns the descriptor and closes it once,
    // which gives the child its end of input.
    feeder_ = std::thread([fd = std::exchange(input_fd_, -1), block = std::move(block), times] {
        for (size_t i = 0; i < times && write_all(fd, block.data(), block.size()); ++i) {}
        close(fd);
    });
}

void Child::close_input() {
    if (input_fd_ >= 0) close(input_fd_);
    input_fd_ = -1;
}

std::string Child::output() const { return read_file_from_start(out_fd_); }
std::string Child::errors() const { return read_file_from_start(err_fd_); }

std::optional<int> Child::wait_exit(milliseconds timeout) {
    // A reaped child cannot be waited for again, so later calls answer from the stored status.
    if (status_ || pid_ <= 0) return status_;
    wait_until(
        [this] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
            // An exit with 3 gives 3; a death by SIGKILL (9) gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        },
        timeout, milliseconds(2));
    return status_;
}

bool Child::running() { return pid_ > 0 && !wait_exit(milliseconds(0)); }

}  // namespace e2e
