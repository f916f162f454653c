// A program under test, started with posix_spawn and, unless it has been reaped, killed when
// the test ends, so a failing test leaves no window behind on its display.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct child_program {
    pid_t pid = -1;

    // Runs `path` with the given arguments (argv[0] is the path); pid stays -1 when it
    // cannot be started.
    explicit child_program(const char* path, std::initializer_list<std::string> args = {}) {
        std::vector<std::string> words{path};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        if (posix_spawn(&pid, path, nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
    }
    ~child_program() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    child_program(const child_program&) = delete;
    child_program& operator=(const child_program&) = delete;

    // Waits for the exit; false when the program is still running after timeout_s.
    bool wait_exit(double timeout_s, int& status) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        for (;;) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
};
