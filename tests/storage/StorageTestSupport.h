#pragma once
// Scratch folders, file helpers and child processes for the preference store tests.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace storage_test {

namespace fs = std::filesystem;

// A fresh folder under $BRAWLER_TEST_TMP (or the system temp folder), removed afterwards.
class ScratchDir {
public:
    ScratchDir() : ScratchDir(DefaultRoot()) {}
    // Under a given folder: tests that run a child as another user need a folder that user can
    // reach, and the build folder may sit inside one only its owner can enter.
    explicit ScratchDir(const fs::path& root) {
        fs::create_directories(root);
        std::string pattern = (root / "prefs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed under " + root.string());
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path store() const { return path_ / engine::PreferenceDatabase::kFileName; }

private:
    static fs::path DefaultRoot() {
        if (const char* env = std::getenv("BRAWLER_TEST_TMP"); env && env[0]) return env;
        return fs::temp_directory_path();
    }
    fs::path path_;
};

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in `dir` whose name starts with `prefix`.
inline std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

inline int ErrorCount(const engine::LogCapture& cap) {
    int n = 0;
    for (auto& l : cap.Lines())
        if (l.channel == engine::LogChannel::Diagnostic && l.level == engine::DiagLevel::Error) ++n;
    return n;
}

// Checks made inside a forked child; the parent reports them as test failures.
class ChildChecks {
public:
    explicit ChildChecks(int fd) : fd_(fd) {}
    bool Check(bool ok, const std::string& what) {
        if (!ok) {
            std::string line = what + "\n";
            ssize_t w = ::write(fd_, line.data(), line.size());
            (void)w;
        }
        return ok;
    }

private:
    int fd_;
};

// Runs `body` in a child process (so process-wide settings such as resource limits stay there)
// and returns the failed checks it reported; a child that dies adds a line of its own.
inline std::vector<std::string> RunInChild(const std::function<void(ChildChecks&)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {"pipe() failed"};
    pid_t pid = fork();
    if (pid < 0) return {"fork() failed"};
    if (pid == 0) {
        close(fds[0]);
        engine::LogRouter::SetEchoToStderr(false);
        ChildChecks checks(fds[1]);
        body(checks);
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<std::string> failures;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        failures.push_back(text.substr(start, end - start));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failures.push_back("child ended abnormally (status " + std::to_string(status) + ")");
    return failures;
}

// Quiet diagnostics on stderr for the duration of a test; captures still see every line.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override { engine::LogRouter::SetEchoToStderr(false); }
    void TearDown() override { engine::LogRouter::SetEchoToStderr(true); }
};

}  // namespace storage_test
