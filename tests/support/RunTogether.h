#pragma once
// Starts `count` child processes that wait at one gate and are let go together, so what they do
// (open a store, write a cache) overlaps as when copies of the game start at once. Each child runs
// `body(i)` and returns what went wrong, empty when nothing did. The result is everything the
// children said, plus a line for any child that did not exit cleanly.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace test {

inline std::string RunTogether(int count, const std::function<std::string(int)>& body) {
    int gate[2], report[2];
    if (pipe(gate) != 0 || pipe(report) != 0) return "pipe() failed\n";
    std::vector<pid_t> children;
    std::string said;
    for (int i = 0; i < count; ++i) {
        pid_t pid = fork();
        if (pid < 0) {
            said += "fork() failed\n";
            break;
        }
        if (pid == 0) {
            close(gate[1]);
            close(report[0]);
            engine::LogRouter::SetEchoToStderr(false);
            char go = 0;
            if (::read(gate[0], &go, 1) != 0) _exit(3);
            std::string problems = body(i);
            if (!problems.empty() && problems.back() != '\n') problems += '\n';
            if (!problems.empty() && ::write(report[1], problems.data(), problems.size()) < 0) _exit(4);
            _exit(0);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(report[1]);
    close(gate[1]);  // opens the gate for all at once
    char buf[512];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    close(report[0]);
    for (size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        waitpid(children[i], &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            said += "child " + std::to_string(i) + " ended with status " + std::to_string(status) + "\n";
    }
    return said;
}

}  // namespace test
