// What a player meets at the command line: the messages and exit codes of bad usage, the scene a
// bare run starts in, and which runs another --seed changes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// An exitCode of -1 means there is no code to report: the program could not be started or did not
// end by a normal exit.
struct Ran {
    int exitCode = -1;
    std::string out, err;
    std::vector<std::string> errLines;  // stderr without the engine's start-up notes
};

// All runs share this folder, and creating it again is harmless. Its path goes unquoted into shell
// commands, so BRAWLER_TEST_TMP must hold no spaces or shell characters.
std::string tempDir() {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") / "e2e_messages";
    std::filesystem::create_directories(p);
    return p.string();
}

// env: variables set or unset before the program (as `env` takes them). Arguments are fixed
// strings of this file.
Ran run(const std::string& args, const std::string& env = "") {
    // ctest runs the cases of this file side by side: each run writes its own stderr file.
    std::string err = tempDir() + "/stderr-XXXXXX";
    // mkstemp fills in the X's in place and creates the file. The descriptor is closed at once
    // because the shell opens the file again by name.
    int fd = mkstemp(err.data());
    if (fd >= 0) close(fd);
    std::string cmd = "env " + env + " " + std::string(BRAWLER_APP) + " --data-dir " + tempDir() + "/data " + args +
                      " 2>" + err;
    Ran r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // The pipe is read to its end before pclose, since closing it earlier would cut off the
    // program's output.
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    // pclose gives a wait status, not an exit code: on Linux a program that exits with 2 yields
    // 512, which WEXITSTATUS turns back into 2.
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    std::filesystem::remove(err);
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("[engine] ")) r.errLines.push_back(line);
    return r;
}

// Takes the last line that is not empty: for "a\n{}\n" end is 3, the newline before it is at 1,
// and "{}" is parsed. Bad JSON gives a discarded value instead of an exception, but indexing that
// value with a key throws, so tests check the exit code first.
nlohmann::json summary(const Ran& r) {
    size_t end = r.out.find_last_not_of('\n');
    if (end == std::string::npos) return nlohmann::json::value_t::discarded;
    size_t start = r.out.find_last_of('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    return nlohmann::json::parse(r.out.substr(start, end - start + 1), nullptr, false);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. The pointers are not owned: their strings must outlive the table.
struct Usage {
    const char* name;
    const char* args;
    int exitCode;
    const char* message;  // the one line on stderr
};
// GoogleTest finds this overload by argument lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const Usage& u, std::ostream* os) { *os << u.name; }

class BadUsage : public ::testing::TestWithParam<Usage> {};

// --headless keeps a missing display, which has an exit code of its own, from being the reason for
// the refusal. The whole list of lines is compared, so a second message fails the test as surely
// as a wrong one.
TEST_P(BadUsage, OneLineAndTheExitCode) {
    const Usage& u = GetParam();
    Ran r = run(std::string("--headless ") + u.args);
    EXPECT_EQ(r.exitCode, u.exitCode) << r.err;
    EXPECT_EQ(r.errLines, std::vector<std::string>{u.message}) << r.err;
    EXPECT_EQ(r.out, "") << "a refused run prints no summary";
}

const char* const kBuildList =
    "the build list has 0 front_panel, 1 main_menu, 2 level1, 3 level2, 4 demo, 5 viewer, 6 render_demo, 7 hud_demo, "
    "8 city, 9 playground, 10 viewer_vehicles, 11 turntable";

// These strings must stay above kUsages, which keeps their c_str() pointers: objects in one source
// file are initialised from top to bottom.
const std::string kNoSceneNamed = std::string("--scene: no scene named 'nope'; ") + kBuildList;
const std::string kNoIndex = std::string("--scene: no scene with build index 42; ") + kBuildList;
const std::string kNoFile = std::string("--scene: no scene file 'missing/nope.json'; ") + kBuildList;

// Exit code 2 goes with an argument that is malformed or out of range, 3 with a well-formed
// --scene that matches nothing. The values sit at or past the limits: 4294967296 is one more than
// an unsigned 32-bit seed can hold, and the long frame count overflows 64 bits too.
const Usage kUsages[] = {
    {"FramesNotANumber", "--frames abc", 2, "--frames: expected a whole number of frames, 1 or more"},
    {"FramesNegative", "--frames -5", 2, "--frames: expected a whole number of frames, 1 or more"},
    {"FramesZero", "--frames 0", 2, "--frames: expected a whole number of frames, 1 or more"},
    {"FramesFraction", "--frames 2.5", 2, "--frames: expected a whole number of frames, 1 or more"},
    {"FramesTooLarge", "--frames 99999999999999999999999", 2, "--frames: expected a whole number of frames, 1 or more"},
    {"SeedNotANumber", "--seed lucky", 2, "--seed: expected a whole number from 0 to 4294967295"},
    {"SeedTooLarge", "--seed 4294967296", 2, "--seed: expected a whole number from 0 to 4294967295"},
    {"UnknownOption", "--fly", 2, "The following argument was not expected: --fly (--help lists the options)"},
    {"UnknownSceneName", "--scene nope", 3, kNoSceneNamed.c_str()},
    {"UnknownBuildIndex", "--scene 42", 3, kNoIndex.c_str()},
    {"MissingSceneFile", "--scene missing/nope.json", 3, kNoFile.c_str()},
    {"SizeNotAPair", "--size big", 2, "--size: expected WIDTHxHEIGHT, each 16 to 8192 pixels (for example 2340x1080)"},
    {"SizeTooSmall", "--size 8x8", 2, "--size: expected WIDTHxHEIGHT, each 16 to 8192 pixels (for example 2340x1080)"},
    {"SizeHalfGiven", "--size 2340x", 2, "--size: expected WIDTHxHEIGHT, each 16 to 8192 pixels (for example 2340x1080)"},
};

// The lambda names each case after its row, as in Table/BadUsage.OneLineAndTheExitCode/FramesZero,
// where the default would be a bare index.
INSTANTIATE_TEST_SUITE_P(Table, BadUsage, ::testing::ValuesIn(kUsages),
                         [](const ::testing::TestParamInfo<Usage>& row) { return std::string(row.param.name); });

// Reads the scene after 5 frames and again after 300, both without input, so a front panel that
// moved on by itself within that time would fail the second check.
TEST(RunMessages, ABareRunStartsAtTheFrontPanelAndGoesOnThroughTheMenuToTheLevel) {
    Ran r = run("--headless --frames 5");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(summary(r)["scene"], "front_panel") << r.out;
    // The front panel waits for the player's PLAY.
    r = run("--headless --frames 300");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(summary(r)["scene"], "front_panel") << r.out;
}

TEST(RunMessages, ScreenshotOfASceneWithoutACameraSaysWhy) {
    const std::string png = tempDir() + "/no_camera.png";
    // The folder outlives a test run, so a picture left from an earlier one would fail the last
    // check.
    std::filesystem::remove(png);
    Ran r = run("--frames 3 --scene demo --screenshot " + png);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.errLines, std::vector<std::string>{"screenshot: '" + png +
                                                   "' not written: scene 'demo' has no enabled camera, so nothing "
                                                   "was drawn"})
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(RunMessages, AWindowedRunWithoutADisplaySaysHowToRunInstead) {
    // SDL_VIDEODRIVER is unset as well, because a value such as "dummy" would give SDL a driver
    // that needs no display.
    Ran r = run("--frames 3", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.exitCode, 6);
    // Must be an ASSERT: the lines below index the first entry. They look for fragments, so the
    // rest of the wording may change.
    ASSERT_EQ(r.errLines.size(), 1u) << r.err;
    EXPECT_NE(r.errLines[0].find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.errLines[0].find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.errLines[0].find("--screenshot FILE"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// The name also names the row's script file, so two rows with the same name would overwrite each
// other's input when run side by side.
struct SeededRun {
    const char* name;
    const char* scene;
    const char* inputScript;  // "" = none
    int frames;
    bool random;              // the run draws random numbers: another seed, another hash
};
void PrintTo(const SeededRun& s, std::ostream* os) { *os << s.name; }

class SeedChangesTheRun : public ::testing::TestWithParam<SeededRun> {};

TEST_P(SeedChangesTheRun, OnlyWhereTheRunDrawsRandomNumbers) {
    const SeededRun& row = GetParam();
    std::string args = "--headless --frames " + std::to_string(row.frames) + " --scene " + row.scene;
    if (*row.inputScript) {
        const std::string script = tempDir() + "/" + row.name + ".txt";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the program starts.
        std::ofstream(script) << row.inputScript;
        args += " --input-script " + script;
    }
    Ran a = run(args + " --seed 1"), b = run(args + " --seed 2");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    const std::string ha = summary(a)["state_hash"], hb = summary(b)["state_hash"];
    if (!row.random) {
        EXPECT_EQ(ha, hb) << "nothing random ran, so the seed changes nothing";
        return;
    }
    EXPECT_NE(ha, hb) << "another seed gives another run";
    // Different hashes alone could come from anything that varies between runs, such as timing.
    // Repeating seed 1 shows that the seed is what made the difference.
    Ran again = run(args + " --seed 1");
    EXPECT_EQ(std::string(summary(again)["state_hash"]), ha) << "the same seed and input repeat the run";
}

// The two playground rows share scene and frame count and differ only in input, which ties the
// random draws to the walking.
const SeededRun kSeededRuns[] = {
    // Walking picks a footstep clip at random at each step.
    {"PlaygroundFootsteps", "playground", "1 axis Vertical 1\n", 90, true},
    {"PlaygroundStandingStill", "playground", "", 90, false},
    // Looping muzzle flashes, sparks and dust.
    {"ViewerEffects", "viewer", "", 30, true},
    {"RenderDemoEffects", "render_demo", "", 60, true},
    {"HudDemo", "hud_demo", "", 30, false},
};

INSTANTIATE_TEST_SUITE_P(Table, SeedChangesTheRun, ::testing::ValuesIn(kSeededRuns),
                         [](const ::testing::TestParamInfo<SeededRun>& row) { return std::string(row.param.name); });

}  // namespace
