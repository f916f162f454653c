// A program under test, started with posix_spawn and, unless it has been reaped, killed when
// the test ends, so a failing test leaves no window behind on its display. Its standard
// output comes to the test through a pipe, line by line: the programs say there when they
// have done something (drawn their first frame, saved a file), and a test waits for that
// rather than for a time that a loaded machine may not keep.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// How long a test waits for a program's own signal: long enough that only a program that is
// stuck reaches it, however loaded the machine (under valgrind, or with the software
// renderer compiling its shaders, a first frame can take minutes).
constexpr double patient_wait_s = 300;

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
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        if (posix_spawn(&pid, path, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        output_ = ends[0];
    }
    ~child_program() {
        if (output_ >= 0) close(output_);
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    child_program(const child_program&) = delete;
    child_program& operator=(const child_program&) = delete;

    // Reads the program's output until a line equal to `line`; false when the output ends
    // first (the program exited) or nothing came for timeout_s. Lines before it are dropped.
    bool wait_for_line(const std::string& line, double timeout_s = patient_wait_s) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        for (;;) {
            for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                const bool found = pending_.compare(0, end, line) == 0 && end == line.size();
                pending_.erase(0, end + 1);
                if (found) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (output_ < 0 || left.count() <= 0) return false;
            pollfd ready{output_, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t got = read(output_, buffer, sizeof buffer);
            if (got <= 0) return false;
            pending_.append(buffer, static_cast<size_t>(got));
        }
    }

    // Waits for the exit; false when the program is still running after timeout_s. What it
    // prints meanwhile is read and dropped, so it never blocks on a full pipe.
    bool wait_exit(int& status, double timeout_s = patient_wait_s) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        for (;;) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            pending_.clear();
            if (output_ < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            pollfd ready{output_, POLLIN, 0};
            char buffer[4096];
            if (poll(&ready, 1, 50) > 0 && read(output_, buffer, sizeof buffer) <= 0) {
                close(output_);
                output_ = -1;
            }
        }
    }

private:
    int output_ = -1;
    std::string pending_;
};
