// --record and --replay through the executable: a run replays with the same hash on every
// frame, a changed seed is caught at the frame randomness first shows, a tampered frame is the
// one reported, and recordings that cannot be used are refused naming file and line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "e2e/ScriptedRun.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path p = fs::path(base ? base : "/tmp") / (std::string("replay_") + info->name());
    fs::create_directories(p);
    return p;
}

struct Ran {
    int exitCode = -1;
    nlohmann::json summary;
    std::string err;
};

// Each run gets a data folder of its own, so stored progress from one cannot steer another.
// Arguments are fixed strings of this file and paths of its own folder.
Ran Play(const std::string& args) {
    static int n = 0;
    const fs::path dir = Folder();
    const fs::path data = dir / ("data" + std::to_string(++n));
    fs::remove_all(data);
    const fs::path errFile = dir / "stderr.txt";
    const std::string cmd = std::string(BRAWLER_APP) + " --headless --data-dir " + data.string() + " " + args + " 2>" +
                            errFile.string();
    Ran r;
    const e2e::CommandOutput ran = e2e::RunCommand(cmd);
    r.exitCode = ran.exitCode;
    if (ran.out.find_last_not_of('\n') != std::string::npos) r.summary = e2e::SummaryLine(ran.out);
    r.err = e2e::ReadFile(errFile);
    return r;
}

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void Write(const fs::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file);
    for (auto& l : lines) out << l << "\n";
}

// Stand a while, then run: footsteps pick their clip from the seeded generator, so where nothing
// else draws the seed shows only once the player moves.
constexpr int kIdleFrames = 20;
const char* const kWalk = "20 axis Vertical 1\n20 press Run\n";
constexpr int kFrames = 150;

struct Recorded {
    fs::path file;
    Ran ran;
    std::vector<std::string> lines;  // the header, then frame N on line N
};

Recorded Record(const std::string& name, const std::string& extra, const std::string& scene = "level1") {
    Recorded r;
    const fs::path dir = Folder();
    std::ofstream(dir / "walk.txt") << kWalk;
    r.file = dir / name;
    r.ran = Play("--scene " + scene + " --frames " + std::to_string(kFrames) + " --input-script " + (dir / "walk.txt").string() +
                " --record " + r.file.string() + " " + extra);
    r.lines = Lines(r.file);
    return r;
}

std::string HashAt(const Recorded& r, size_t frame) {
    return nlohmann::json::parse(r.lines.at(frame))["hash"].get<std::string>();
}

TEST(Replay, RecordedRunReplaysFrameForFrame) {
    Recorded rec = Record("run.jsonl", "--seed 7");
    ASSERT_EQ(rec.ran.exitCode, 0) << rec.ran.err;
    ASSERT_EQ(rec.lines.size(), static_cast<size_t>(kFrames) + 1);
    const nlohmann::json header = nlohmann::json::parse(rec.lines[0]);
    EXPECT_EQ(header["seed"], 7);
    EXPECT_EQ(header["scene"], "level1");
    // The script's events are in the frame that took them, nowhere else.
    const nlohmann::json walkFrame = nlohmann::json::parse(rec.lines[kIdleFrames]);
    ASSERT_TRUE(walkFrame.contains("events")) << rec.lines[kIdleFrames];
    EXPECT_EQ(walkFrame["events"][0]["name"], "Vertical");
    EXPECT_FALSE(nlohmann::json::parse(rec.lines[kIdleFrames - 1]).contains("events"));

    // Nothing but the recording: no script, no seed, no scene on the command line.
    Ran replay = Play("--replay " + rec.file.string());
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.summary["replay_frames"], kFrames);
    EXPECT_TRUE(replay.summary["replay_first_difference"].is_null());
    EXPECT_EQ(replay.summary["state_hash"], rec.ran.summary["state_hash"]);
    EXPECT_EQ(replay.summary["scene"], "level1");

    // A shorter replay checks the frames it runs.
    Ran part = Play("--replay " + rec.file.string() + " --frames 40");
    EXPECT_EQ(part.exitCode, 0) << part.err;
    EXPECT_EQ(part.summary["replay_frames"], 40);
}

TEST(Replay, ChangedSeedDiffersWhereRandomnessFirstMatters) {
    // level1's traffic draws from its first frames; in the playground only the player does.
    Recorded a = Record("seed1.jsonl", "--seed 1", "playground");
    Recorded b = Record("seed2.jsonl", "--seed 2", "playground");
    ASSERT_EQ(a.ran.exitCode, 0) << a.ran.err;
    ASSERT_EQ(b.ran.exitCode, 0) << b.ran.err;
    size_t first = 1;
    while (first <= static_cast<size_t>(kFrames) && HashAt(a, first) == HashAt(b, first)) ++first;
    // Standing still draws nothing; the first footstep does.
    ASSERT_LE(first, static_cast<size_t>(kFrames)) << "the seed never showed";
    EXPECT_GT(first, static_cast<size_t>(kIdleFrames));

    Ran replay = Play("--replay " + a.file.string() + " --seed 2");
    EXPECT_EQ(replay.exitCode, 7);
    EXPECT_EQ(replay.summary["replay_first_difference"], first);
    EXPECT_NE(replay.err.find("replay: frame " + std::to_string(first) + " differs from the recording (state hash " +
                              HashAt(b, first) + ", recorded " + HashAt(a, first) + ")"),
              std::string::npos)
        << replay.err;
}

TEST(Replay, TamperedOrTruncatedRecordingIsCaughtAtItsFrame) {
    Recorded rec = Record("run.jsonl", "");
    ASSERT_EQ(rec.ran.exitCode, 0) << rec.ran.err;

    std::vector<std::string> tampered = rec.lines;
    auto frame = nlohmann::json::parse(tampered[57]);
    frame["hash"] = "0000000000000000";
    tampered[57] = frame.dump();
    Write(Folder() / "tampered.jsonl", tampered);
    Ran r = Play("--replay " + (Folder() / "tampered.jsonl").string());
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.summary["replay_first_difference"], 57);

    // Dropping the walk makes a different run from the frame after it was taken: the body moves
    // in that frame's fixed step.
    std::vector<std::string> noWalk = rec.lines;
    auto walk = nlohmann::json::parse(noWalk[kIdleFrames]);
    walk.erase("events");
    noWalk[kIdleFrames] = walk.dump();
    Write(Folder() / "nowalk.jsonl", noWalk);
    Ran s = Play("--replay " + (Folder() / "nowalk.jsonl").string());
    EXPECT_EQ(s.exitCode, 7);
    EXPECT_EQ(s.summary["replay_first_difference"], kIdleFrames + 1);
}

TEST(Replay, UnusableRecordingsAreRefusedNamingTheLine) {
    const std::string header =
        R"({"recording":1,"seed":1,"scene":"level1","width":1280,"height":720,"frame_seconds":0.016666666666666666})";
    const std::string frame = R"({"dt":0.016666666666666666,"hash":"0"})";
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty", "", "empty, not a recording"},
        {"not_json", header + "\n" + frame + "\n{oops\n", ":3: not a JSON object"},
        {"no_header", frame + "\n", ":1: not a recording"},
        {"future_format", R"({"recording":9,"seed":1})" "\n", ":1: recording format 9 is not one this build reads"},
        {"bad_event", header + "\n" + R"({"dt":0.01,"hash":"0","events":[{"t":"Teleport"}]})" "\n",
         ":2: unknown event type \"Teleport\""},
        {"endless_float", header + "\n" + R"({"dt":0.01,"hash":"0","events":[{"t":"VirtualAxis","name":"Vertical","value":1e300}]})" "\n",
         ":2: \"value\" must be a finite number"},
        {"bad_dt", header + "\n" + R"({"dt":-1,"hash":"0"})" "\n", ":2: \"dt\" must be 0 to 10 seconds"},
        {"no_frames", header + "\n", "holds no frames"},
    };
    for (const Case& c : cases) {
        const fs::path file = Folder() / (std::string(c.name) + ".jsonl");
        std::ofstream(file) << c.text;
        Ran r = Play("--replay " + file.string());
        EXPECT_EQ(r.exitCode, 2) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
    // A recording owns the run's input and start.
    const fs::path ok = Folder() / "ok.jsonl";
    std::ofstream(ok) << header << "\n" << frame << "\n";
    std::ofstream(Folder() / "s.txt") << "1 press Run\n";
    EXPECT_EQ(Play("--replay " + ok.string() + " --input-script " + (Folder() / "s.txt").string()).exitCode, 2);
    EXPECT_EQ(Play("--replay " + ok.string() + " --scene demo").exitCode, 2);
    // A recording that cannot be written fails the run.
    EXPECT_EQ(Play("--scene level1 --frames 5 --record " + (Folder() / "no/such/dir/r.jsonl").string()).exitCode, 5);
}

}  // namespace

using e2e::kSanitizedBuild;

TEST(Replay, ABotRunReplaysFrameForFrame) {
    // From the front panel's logo through the menu's taps into level1's alley with the pad; under
    // the sanitizers only the level's first seconds, which hold the pad's stick and buttons too.
    const fs::path file = Folder() / "bot.jsonl";
    const std::string run = kSanitizedBuild ? "--scene level1 --frames 150" : "--frames 1800";
    Ran rec = Play("--autoplay --ads nofill --seed 5 " + run + " --record " + file.string());
    ASSERT_EQ(rec.exitCode, 0) << rec.err;
    EXPECT_EQ(rec.summary["scene"], "level1");
    const std::vector<std::string> lines = Lines(file);
    // The bot's own input is in the recording: fingers on the menus, the pad in the level.
    size_t fingers = 0, pad = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const nlohmann::json frame = nlohmann::json::parse(lines[i]);
        if (!frame.contains("events")) continue;
        for (const auto& e : frame["events"]) {
            const std::string t = e["t"];
            fingers += t == "FingerDown";
            pad += t.rfind("Pad", 0) == 0;
        }
    }
    if (!kSanitizedBuild) EXPECT_GE(fingers, 3u) << "PLAY on the title, PLAY in the menu, the level's PLAY";
    EXPECT_GT(pad, 50u);

    Ran replay = Play("--replay " + file.string());
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_TRUE(replay.summary["replay_first_difference"].is_null()) << replay.err;
    EXPECT_EQ(replay.summary["state_hash"], rec.summary["state_hash"]);
    EXPECT_FALSE(replay.summary.contains("autoplay")) << "the replay runs the recorded input, not the bot";
}
