#pragma once
// Running the game executable on hostile input: its exit status, whether a signal ended it,
// and what it wrote to stderr, without a shell between the test and the arguments.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hostile {

inline std::filesystem::path TempDir(const std::string& sub) {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") / "hostile" / sub;
    std::filesystem::create_directories(p);
    return p;
}

// Whole or not at all: test cases run as parallel processes and share fixture files.
inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::filesystem::path tmp = p.string() + ".tmp" + std::to_string(getpid());
    std::ofstream(tmp, std::ios::binary) << text;
    std::filesystem::rename(tmp, p);
}

struct AppRun {
    bool exited = false;  // false: a signal ended it
    int status = -1;      // exit status when exited
    int signal = 0;
    std::vector<std::string> errLines;  // non-empty lines of stderr
    std::string err;
};

// fileSizeLimit > 0 runs the game as on a nearly full disk: writes past that many bytes fail
// (RLIMIT_FSIZE, with SIGXFSZ ignored so the write reports the failure instead of a signal).
inline AppRun RunApp(const std::vector<std::string>& args, const std::string& tag, long fileSizeLimit = 0) {
    std::filesystem::path dir = TempDir("runs");
    std::string errFile = (dir / (tag + ".stderr")).string();
    // A store of its own per run: cases run side by side, and a store another run holds open
    // would add a line of its own to stderr.
    std::vector<std::string> all = {BRAWLER_APP, "--headless", "--data-dir", (dir / ("data-" + tag)).string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    AppRun r;
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        int out = open("/dev/null", O_WRONLY);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        if (fileSizeLimit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit lim{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        execv(BRAWLER_APP, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.exited = WIFEXITED(status);
    r.status = r.exited ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::ifstream in(errFile, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) r.errLines.push_back(line);
    return r;
}

}  // namespace hostile
