// A wine prefix of a test's own: a copy of the one the test run made fresh
// (make_prefix.sh, the fixture windows.prefix), so that tests running side by
// side share no wineserver, registry or files. The destructor ends the
// prefix's wineserver and removes the copy.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "session.h"

namespace windows_test {

using std::chrono::milliseconds;

class WinePrefix {
public:
    WinePrefix();
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }
    // WINEPREFIX and the rest of a quiet wine's environment, as NAME=value.
    std::vector<std::string> environment() const;
    // A Windows path's file in this prefix ("C:\\windows\\system32\\x.scr").
    std::string unix_path(const std::string& windows_path) const;
    // Ends the prefix's wineserver and every process in it: a run on another
    // X server starts afresh (wine's desktop process keeps its display).
    void end_server();

private:
    std::string path_;
    std::string error_;
};

// What a session needs to run a Windows program under wine in this prefix,
// in an Xvfb of its own: `program` and its arguments after wine.
e2e::SessionSetup wine_session(const WinePrefix& prefix, const std::string& program,
                               const std::vector<std::string>& args = {},
                               e2e::Child::Input input = e2e::Child::Input::kDevNull);

// Runs a Windows program under wine on `display` (":N"; empty: none), to its
// end or a kill after the timeout; its exit status (-1 when killed), standard
// output in `out`.
int run_wine(const WinePrefix& prefix, const std::string& display, const std::vector<std::string>& args,
             milliseconds timeout, std::string* out = nullptr);

}  // namespace windows_test
