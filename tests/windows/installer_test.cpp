// The installer under wine: /S puts the programs, the shortcut and the Apps &
// features entry in place; the uninstaller's /S removes every file and key it
// added, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "wine_prefix.h"

namespace windows_test {
namespace {

namespace fs = std::filesystem;

constexpr milliseconds kRunTimeout{120000};
constexpr char kUninstallKey[] =
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\KAVORT]";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of the prefix's C: drive but the temporary folders (where an
// uninstaller runs a copy of itself).
std::set<std::string> files_of(const WinePrefix& prefix) {
    std::set<std::string> files;
    const fs::path root = fs::path(prefix.path()) / "drive_c";
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).string();
        if (relative.find("/Temp") != std::string::npos || relative.starts_with("windows/temp")) continue;
        if (it->is_regular_file()) files.insert(relative);
    }
    return files;
}

// The registry's text once the wineserver has written it out.
std::string system_registry(WinePrefix& prefix) {
    prefix.end_server();
    return read_file(fs::path(prefix.path()) / "system.reg");
}

TEST(WindowsInstaller, SilentInstallPutsEverythingInPlaceAndSilentUninstallTakesItAllAway) {
    WinePrefix prefix;
    ASSERT_TRUE(prefix.ok()) << prefix.error();
    // Wine's own first start in the prefix writes files of its own: before the snapshot.
    ASSERT_EQ(run_wine(prefix, "", {"wineboot", "-u"}, kRunTimeout), 0);
    prefix.end_server();
    const std::set<std::string> before = files_of(prefix);

    ASSERT_EQ(run_wine(prefix, "", {KAVORT_WINDOWS_SETUP, "/S"}, kRunTimeout), 0);
    const fs::path program = prefix.unix_path("C:\\Program Files\\KAVORT\\kavort.exe");
    const fs::path saver = prefix.unix_path("C:\\windows\\system32\\kavort.scr");
    const fs::path shortcut =
        prefix.unix_path("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\KAVORT.lnk");
    const fs::path uninstaller = prefix.unix_path("C:\\Program Files\\KAVORT\\uninstall.exe");
    EXPECT_TRUE(e2e::wait_until([&] { return fs::exists(shortcut); }, kRunTimeout))
        << "no Start-menu shortcut";
    EXPECT_EQ(read_file(program), read_file(KAVORT_WINDOWS_PROGRAM)) << "kavort.exe as built";
    EXPECT_EQ(read_file(saver), read_file(KAVORT_WINDOWS_SAVER))
        << "kavort.scr as built, in the system folder";
    EXPECT_TRUE(fs::exists(prefix.unix_path("C:\\Program Files\\KAVORT\\LICENSE.txt")));
    EXPECT_TRUE(fs::exists(uninstaller));
    const std::string installed = system_registry(prefix);
    const size_t entry = installed.find(kUninstallKey);
    ASSERT_NE(entry, std::string::npos) << "no Apps & features entry";
    const std::string values = installed.substr(entry, installed.find("\n\n", entry) - entry);
    EXPECT_NE(values.find("\"DisplayVersion\"=\"" KAVORT_VERSION "\""), std::string::npos) << values;
    EXPECT_NE(values.find("\"Publisher\"=\"The KAVORT developers\""), std::string::npos) << values;
    EXPECT_NE(values.find("\"QuietUninstallString\""), std::string::npos) << values;

    ASSERT_EQ(run_wine(prefix, "", {"C:\\Program Files\\KAVORT\\uninstall.exe", "/S"}, kRunTimeout), 0);
    // The uninstaller runs on from a copy of itself: its work is done once its own file is gone.
    EXPECT_TRUE(e2e::wait_until([&] { return !fs::exists(uninstaller); }, kRunTimeout))
        << "the uninstaller stays";
    const std::string removed = system_registry(prefix);
    EXPECT_EQ(removed.find(kUninstallKey), std::string::npos) << "the Apps & features entry stays";
    EXPECT_FALSE(fs::exists(prefix.unix_path("C:\\Program Files\\KAVORT")));
    const std::set<std::string> after = files_of(prefix);
    for (const std::string& file : after) {
        EXPECT_TRUE(before.count(file) == 1) << file << " left behind";
    }
}

}  // namespace
}  // namespace windows_test
