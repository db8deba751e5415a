// Runs backend calls in a child process, so that each case starts with SDL and
// the backend untouched: standard input from /dev/null, standard output and
// standard error captured, and a report the child writes for the test.
#pragma once

#include <functional>
#include <string>

namespace e2e {

struct ChildRun {
    int status;  // as waitpid gives it
    std::string out, err, report;
};

// Runs body(report_fd) in a child that then ends with _exit(0), so only what
// the backend flushed by itself reaches the captured files.
ChildRun run_in_child(const std::function<void(int report_fd)>& body);

}  // namespace e2e
