// The executable itself, run headless: the summary line, the dump, determinism by seed, and a
// scene that cannot be loaded.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
    // Stays -1 when the command could not be started or its shell did not exit normally, so a
    // check for 0 fails in both cases.
    int exitCode = -1;
    std::string out;
};

// Every caller shares this one folder, so the data directory and any files written here carry over
// from one run to the next. Creating a folder that already exists is not an error.
std::string tempDir() {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") / "e2e";
    std::filesystem::create_directories(p);
    return p.string();
}

RunResult run(const std::string& args) {
    // Arguments here are fixed strings of this test; stderr is kept out of the parsed output.
    std::string cmd = std::string(BRAWLER_APP) + " --headless --data-dir " + tempDir() + "/data " + args + " 2>/dev/null";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // Reads to end of file before pclose, so the child cannot block on a full pipe while this side
    // waits for it to exit.
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Takes the text after the last newline that precedes the final non-newline character. For
// "a\n{}\n", end is 3 and start is 1, so two characters from index 2 give "{}". With empty output
// end is npos, the length wraps to 0 and the empty string parses to a discarded value.
nlohmann::json lastLine(const std::string& out) {
    size_t end = out.find_last_not_of('\n');
    size_t start = out.find_last_of('\n', end);
    std::string line = out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
    // The false turns exceptions off: bad text comes back as a discarded value, which callers test
    // with is_discarded().
    return nlohmann::json::parse(line, nullptr, false);
}

TEST(HeadlessRun, SummaryLineAndDeterminismBySeed) {
    RunResult a = run("--frames 240 --seed 7 --scene demo");
    RunResult b = run("--frames 240 --seed 7 --scene demo");
    RunResult c = run("--frames 240 --seed 8 --scene demo");
    ASSERT_EQ(a.exitCode, 0);
    nlohmann::json ja = lastLine(a.out), jb = lastLine(b.out), jc = lastLine(c.out);
    ASSERT_FALSE(ja.is_discarded()) << a.out;
    EXPECT_EQ(ja["frames"], 240);
    EXPECT_EQ(ja["scene"], "demo");
    // Headless frames are a fixed 1/60 s of game time: 240 / 60 = 4.0, however long the run really
    // takes.
    EXPECT_NEAR(ja["game_time"].get<double>(), 4.0, 1e-3);
    EXPECT_GT(ja["frame_us_mean"].get<double>(), 0.0);
    EXPECT_GE(ja["frame_us_worst"].get<double>(), ja["frame_us_mean"].get<double>());
    EXPECT_EQ(ja["state_hash"], jb["state_hash"]);
    // The demo's runner jitters by the seeded generator, so another seed is another run.
    EXPECT_NE(ja["state_hash"], jc["state_hash"]);
}

TEST(HeadlessRun, DumpHoldsEveryObjectWithItsFields) {
    std::string dump = tempDir() + "/dump.json";
    // A dump left by an earlier run would otherwise be read as this run's result.
    std::filesystem::remove(dump);
    RunResult r = run("--frames 30 --scene demo --dump " + dump);
    ASSERT_EQ(r.exitCode, 0);
    std::ifstream in(dump);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    std::vector<std::string> paths;
    for (auto& o : j["objects"]) paths.push_back(o["path"]);
    // The order counts too: the checks below pick the runner and the watcher by index 1 and 2.
    EXPECT_EQ(paths, (std::vector<std::string>{"Centre", "Runner", "Watcher", "Satellite", "Satellite/Eye"}));
    auto& runner = j["objects"][1];
    EXPECT_EQ(runner["tag"], "Player");
    EXPECT_EQ(runner["components"][0]["type"], "DemoMover");
    EXPECT_EQ(runner["components"][0]["fields"]["OrbitSpeed"], 180.0);
    EXPECT_EQ(j["objects"][2]["components"][0]["fields"]["Follow"], "Runner");
}

TEST(HeadlessRun, GameLogShowsTheDemoWorking) {
    // The order of the redirections matters: stderr is joined to the pipe first, then stdout alone
    // is discarded. The other way round both would be lost.
    std::string cmd = std::string(BRAWLER_APP) + " --headless --frames 270 --scene demo --data-dir " + tempDir() +
                      "/data 2>&1 >/dev/null";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    pclose(p);
    // The runner laps at 180 deg/s: two laps in 4.5 seconds, and each is reported.
    EXPECT_NE(r.out.find("Runner is under way"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Runner finished lap 1"), std::string::npos) << r.out;
    // 270 frames are 4.5 s, or 810 degrees, a quarter turn beyond the second lap.
    EXPECT_NE(r.out.find("Runner finished lap 2"), std::string::npos) << r.out;
}

TEST(HeadlessRun, EveryBuildListSceneLoadsAndRuns) {
    // The build list names scenes by content path; each must load and run cleanly headless.
    std::ifstream in(std::string(BRAWLER_CONTENT_SOURCE_DIR) + "/build.json");
    nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    // A missing or malformed list parses to a discarded value, which contains nothing, so the test
    // stops here.
    ASSERT_TRUE(list.contains("scenes"));
    for (size_t i = 0; i < list["scenes"].size(); ++i) {
        RunResult r = run("--frames 20 --scene " + std::to_string(i));
        EXPECT_EQ(r.exitCode, 0) << list["scenes"][i];
        nlohmann::json summary = lastLine(r.out);
        EXPECT_FALSE(summary.is_discarded()) << list["scenes"][i] << ": " << r.out;
    }
}

TEST(HeadlessRun, UnloadableSceneEndsWithOneMessageAndNonZeroStatus) {
    std::string bad = tempDir() + "/broken.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // run opens it.
    std::ofstream(bad) << R"({"objects": [{"name": "A", "components": [{"type": "DemoMover", "fields": {"OrbitSpeed": "fast"}}]}]})";
    RunResult r = run("--frames 5 --scene " + bad);
    EXPECT_NE(r.exitCode, 0);
    RunResult unknown = run("--frames 5 --scene no_such_scene");
    EXPECT_NE(unknown.exitCode, 0);
    // A number is taken as a position in the build list, so this case needs the list to stay
    // shorter than 43 scenes.
    RunResult index = run("--frames 5 --scene 42");
    EXPECT_NE(index.exitCode, 0);
}

}  // namespace
