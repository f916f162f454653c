// pairprint as a program: its one line of output and its exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// Passed to posix_spawn so the child runs with the test's own environment.
extern char** environ;

namespace {

struct run_result {
    std::string out;
    // Stays -1 when the pipe or the spawn fails, which WIFEXITED does not take for a normal exit,
    // so the test fails instead of reading a bogus exit code.
    int status = -1;
};

// Runs PAIRPRINT_PATH with the given arguments and collects its standard output.
run_result run_pairprint(std::vector<std::string> args) {
    run_result result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in the order added: the write end must become its standard
    // output before the original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    // Inserted before the pointers are collected, because an insertion can move the strings and
    // leave argv dangling.
    args.insert(args.begin(), PAIRPRINT_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, PAIRPRINT_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent still held a write end, read would never report end of file and the loop
    // below would hang.
    close(fds[1]);
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, n);
    close(fds[0]);
    if (spawned == 0) waitpid(pid, &result.status, 0);
    return result;
}

TEST(pairprint, prints_the_pair_with_six_decimals_and_exits_with_1_whatever_its_arguments) {
    const std::vector<std::vector<std::string>> cases = {{}, {"x"}, {"--help", "-v", "3"}, {""}};
    for (const auto& args : cases) {
        const run_result r = run_pairprint(args);
        EXPECT_EQ(r.out, "a(1.500000,2.500000)\n") << args.size() << " arguments";
        ASSERT_TRUE(WIFEXITED(r.status)) << "status " << r.status;
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << args.size() << " arguments";
    }
}

}  // namespace
