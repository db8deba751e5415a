// GoogleTest before the X headers that session.h brings, which define None.
#include <gtest/gtest.h>

#include "wine_prefix.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace windows_test {

namespace fs = std::filesystem;

namespace {

// Copies the fresh prefix: the large tree of system files as hard links,
// which wine only reads, and every file it writes (the registry, the ini
// files, the user's folders) as copies of its own.
bool copy_prefix(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        const fs::path name = entry.path().filename();
        if (name == "drive_c") continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) break;
    }
    if (!ec) fs::create_directories(to / "drive_c", ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(from / "drive_c", ec)) {
        const fs::path name = entry.path().filename();
        const auto how = name == "windows" ? fs::copy_options::create_hard_links : fs::copy_options::none;
        fs::copy(entry.path(), to / "drive_c" / name,
                 how | fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) break;
    }
    for (const char* ini : {"win.ini", "system.ini"}) {
        const fs::path file = to / "drive_c" / "windows" / ini;
        if (!fs::exists(file)) continue;
        fs::remove(file, ec);
        fs::copy_file(from / "drive_c" / "windows" / ini, file, ec);
    }
    if (ec) error = "copying the wine prefix " + from.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

WinePrefix::WinePrefix() {
    const fs::path root = KAVORT_WINE_PREFIXES;
    std::error_code ec;
    fs::create_directories(root, ec);
    // Named after the test, a parameterised one's "/" taken out.
    std::string name = "prefix";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) name = info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    path_ = (root / (name + "-" + std::to_string(getpid()))).string();
    fs::remove_all(path_, ec);
    // The link to the run's prefix, followed once: a newer one may replace it meanwhile.
    const fs::path from = fs::canonical(KAVORT_WINE_TEMPLATE, ec);
    if (ec || !fs::is_directory(from / "drive_c")) {
        error_ =
            std::string("no wine prefix in ") + KAVORT_WINE_TEMPLATE + " (the test windows.prefix makes it)";
        return;
    }
    copy_prefix(from, path_, error_);
}

void WinePrefix::end_server() {
    e2e::Child::Streams streams;
    streams.environment = environment();
    streams.args = {"-k"};
    e2e::Child server(KAVORT_WINESERVER, "", streams);
    server.wait_exit(milliseconds(30000));
}

WinePrefix::~WinePrefix() {
    if (path_.empty()) return;
    end_server();
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// As tests/windows/wine_env.sh gives the scripts.
std::vector<std::string> WinePrefix::environment() const {
    // No Mono or Gecko installers asking on the screen, no debug channels.
    return {"WINEPREFIX=" + path_, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=", "WINEARCH=win64"};
}

std::string WinePrefix::unix_path(const std::string& windows_path) const {
    std::string rest = windows_path.substr(windows_path.find(':') + 1);
    for (char& c : rest) {
        if (c == '\\') c = '/';
    }
    return path_ + "/drive_c" + rest;
}

e2e::SessionSetup wine_session(const WinePrefix& prefix, const std::string& program,
                               const std::vector<std::string>& args, e2e::Child::Input input) {
    e2e::SessionSetup setup;
    // Wine draws the frame itself without a window manager; the tests look at the client area.
    setup.xvfb.window_manager = false;
    setup.input = input;
    setup.args = {program};
    setup.args.insert(setup.args.end(), args.begin(), args.end());
    setup.environment = prefix.environment();
    return setup;
}

int run_wine(const WinePrefix& prefix, const std::string& display, const std::vector<std::string>& args,
             milliseconds timeout, std::string* out) {
    e2e::Child::Streams streams;
    streams.environment = prefix.environment();
    streams.args = args;
    e2e::Child child(KAVORT_WINE, display, streams);
    const std::optional<int> status = child.wait_exit(timeout);
    if (out != nullptr) *out = child.output();
    return status ? *status : -1;
}

}  // namespace windows_test
