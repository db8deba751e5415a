// The harness's one spawner: what reaches the child (arguments, only the
// environment given, the streams, descriptors kept open, the user) and that
// it dies with the process that started it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "process.h"

namespace e2e {
namespace {

// sh -c SCRIPT with these settings; what it wrote, or "failed".
std::string shell(const std::string& script, Spawn setup = {}) {
    setup.args.insert(setup.args.begin(), {"sh", "-c", script, "sh"});
    if (setup.environment.empty()) setup.environment = {"PATH=/usr/bin:/bin"};
    std::string out;
    return run_to_end(setup, &out) ? out : "failed";
}

TEST(Spawn, TheArgumentsReachTheChildInOrderAndWhole) {
    Spawn setup;
    setup.args = {"a b", "", "c"};
    EXPECT_EQ(shell("printf '[%s]' \"$@\"", setup), "[a b][][c]");
}

TEST(Spawn, TheChildHasOnlyTheEnvironmentGiven) {
    setenv("KAVORT_SPAWN_TEST", "parent", 1);
    Spawn setup;
    setup.environment = {"PATH=/usr/bin:/bin", "KAVORT_SPAWN_GIVEN=given"};
    EXPECT_EQ(shell("printf '%s %s' \"${KAVORT_SPAWN_TEST-unset}\" \"$KAVORT_SPAWN_GIVEN\"", setup),
              "unset given");
    unsetenv("KAVORT_SPAWN_TEST");
}

TEST(Spawn, SetEnvironmentReplacesANameAndAddsTheRest) {
    std::vector<std::string> environment = {"A=1", "AB=2", "B=3"};
    set_environment(environment, {"A=4", "C=5"});
    EXPECT_EQ(environment, (std::vector<std::string>{"AB=2", "B=3", "A=4", "C=5"}));
}

// Whether the shell has each of its standard streams open.
constexpr char kStreamsOpen[] =
    "for fd in 0 1 2; do if [ -e /proc/$$/fd/$fd ]; then printf o; else printf -; fi; done";

struct StreamCase {
    const char* name;
    int input, errors;
    const char* want;  // o open, - closed; standard output is the captured pipe
};

class Streams : public testing::TestWithParam<StreamCase> {};

INSTANTIATE_TEST_SUITE_P(Spawn, Streams,
                         testing::Values(StreamCase{"DevNullForBoth", kDevNull, kDevNull, "ooo"},
                                         StreamCase{"InputClosed", kClosedStream, kDevNull, "-oo"},
                                         StreamCase{"ErrorsClosed", kDevNull, kClosedStream, "oo-"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_P(Streams, AreOpenOrClosedAsAsked) {
    Spawn setup;
    setup.input = GetParam().input;
    setup.errors = GetParam().errors;
    EXPECT_EQ(shell(kStreamsOpen, setup), GetParam().want);
}

TEST(Spawn, ADescriptorGoesToTheChildOnlyWhenKeptOpen) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const std::string script = "if [ -e /proc/$$/fd/" + std::to_string(fds[1]) + " ]; then printf kept; fi";
    EXPECT_EQ(shell(script), "");
    Spawn setup;
    setup.keep_open = {fds[1]};
    EXPECT_EQ(shell(script, setup), "kept");
    close(fds[0]);
    close(fds[1]);
}

TEST(Spawn, UnprivilegedRunsAsTheUnprivilegedUserUnderRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: there is no user to change from";
    Spawn setup;
    EXPECT_EQ(shell("id -u", setup), "0\n");
    setup.unprivileged = true;
    EXPECT_EQ(shell("id -u; id -G", setup),
              std::to_string(kUnprivilegedUser) + "\n" + std::to_string(kUnprivilegedUser) + "\n");
}

TEST(Spawn, AProgramThatCannotRunEndsTheChildWithStatus127) {
    Spawn setup;
    setup.args = {"kavort-no-such-program"};
    setup.environment = {"PATH=/usr/bin:/bin"};
    const pid_t pid = spawn(setup);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 127);
}

// True once the process is gone or a zombie nobody has reaped yet.
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(Spawn, TheChildDiesWithTheProcessThatStartedIt) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // A go-between spawns a sleeper, tells its pid and ends at once.
    const pid_t between = fork_function(
        [&] {
            Spawn sleeper;
            sleeper.args = {"sleep", "600"};
            sleeper.environment = {"PATH=/usr/bin:/bin"};
            const pid_t pid = spawn(sleeper);
            write_all(fds[1], reinterpret_cast<const char*>(&pid), sizeof pid);
        },
        kDevNull, kDevNull, kDevNull);
    ASSERT_GT(between, 0);
    close(fds[1]);
    pid_t sleeper = -1;
    ASSERT_EQ(read(fds[0], &sleeper, sizeof sleeper), static_cast<ssize_t>(sizeof sleeper));
    close(fds[0]);
    waitpid(between, nullptr, 0);
    ASSERT_GT(sleeper, 0);
    // Limits that only tell a hang from a delay.
    const bool gone = wait_until([&] { return ended(sleeper); }, milliseconds(30000));
    if (!gone) kill(sleeper, SIGKILL);
    EXPECT_TRUE(gone) << "the sleeper outlived the process that spawned it";
}

}  // namespace
}  // namespace e2e
