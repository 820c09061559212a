#pragma once
// The game executable run headless on an input script, in a scratch folder of the calling test:
// its exit status, its summary line and its dump.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace e2e {

// Long runs are cut short under the sanitizers, which slow the game several times over.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// One folder per test: ctest runs them side by side.
inline std::filesystem::path TestFolder(const std::string& prefix) {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") / (prefix + info->name());
    std::filesystem::create_directories(p);
    return p;
}

// A command line's exit status and standard output. Callers build it from fixed strings and
// paths of their own folders.
struct CommandOutput {
    int exitCode = -1;
    std::string out;
};

inline CommandOutput RunCommand(const std::string& cmd) {
    CommandOutput r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The run's summary: the last line of its standard output as JSON (discarded when there is none).
inline nlohmann::json SummaryLine(const std::string& out) {
    const size_t end = out.find_last_not_of('\n');
    if (end == std::string::npos) return nlohmann::json::value_t::discarded;
    const size_t start = out.find_last_of('\n', end);
    return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Ran {
    int exitCode = -1;
    nlohmann::json summary;
    nlohmann::json dump;
};

// Arguments are fixed strings of the calling test and paths of its own folder.
inline Ran Play(const std::filesystem::path& dir, const std::string& args, const std::string& script) {
    std::ofstream(dir / "input.txt") << script;
    const std::filesystem::path dumpFile = dir / "dump.json";
    std::filesystem::remove(dumpFile);
    const std::string cmd = std::string(BRAWLER_APP) + " --headless --ads nofill --data-dir " + (dir / "data").string() +
                            " --input-script " + (dir / "input.txt").string() + " --dump " + dumpFile.string() + " " +
                            args + " 2>/dev/null";
    Ran r;
    const CommandOutput ran = RunCommand(cmd);
    r.exitCode = ran.exitCode;
    r.summary = SummaryLine(ran.out);
    std::ifstream in(dumpFile);
    r.dump = nlohmann::json::parse(in, nullptr, false);
    return r;
}

}  // namespace e2e
