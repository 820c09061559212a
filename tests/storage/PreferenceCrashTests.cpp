// A process killed at any moment loses at most its unflushed frame, never half a group, and
// never leaves a store that fails to open.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "storage/StorageTestSupport.h"

namespace storage_test {
namespace {

using engine::PreferenceDatabase;

struct CrashScenario {
    const char* name;
    // One frame of the child's work for frame number n (n counts up across restarts).
    void (*frame)(PreferenceDatabase& db, int32_t n);
    // The frame number the store holds; checks the store is consistent with exactly that frame.
    int32_t (*check)(const PreferenceDatabase& db);
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const CrashScenario& c, std::ostream* os) { *os << c.name; }

// Ungrouped bookkeeping, then a group (sometimes with a wipe) with a flush in its middle, as game
// code flushing from a nested call would do.
void PairFrame(PreferenceDatabase& db, int32_t n) {
    db.SetInt("frame", n);
    db.BeginGroup();
    if (n % 7 == 0) db.DeleteAll();
    db.SetInt("a", n);
    db.Flush();
    db.SetInt("b", n);
    db.SetFloat("c", static_cast<float>(n) * 0.5f);
    db.SetInt("frame", n);
    for (int i = 0; i < 20; ++i) db.SetInt("fill" + std::to_string(i), n);
    db.CommitGroup();
}

int32_t PairCheck(const PreferenceDatabase& db) {
    const int32_t a = db.GetInt("a");
    EXPECT_EQ(db.GetInt("b"), a);
    EXPECT_EQ(db.GetFloat("c"), static_cast<float>(a) * 0.5f);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(db.GetInt("fill" + std::to_string(i)), a) << "fill" << i;
    // The ungrouped write may have reached the disk through the flush inside the group.
    const int32_t frame = db.GetInt("frame");
    EXPECT_TRUE(frame == a || frame == a + 1) << "frame " << frame << ", a " << a;
    return a;
}

constexpr int kWideGroup = 300;

void WideFrame(PreferenceDatabase& db, int32_t n) {
    db.BeginGroup();
    for (int i = 0; i < kWideGroup; ++i) db.SetInt("g" + std::to_string(i), n);
    db.CommitGroup();
}

int32_t WideCheck(const PreferenceDatabase& db) {
    const int32_t first = db.GetInt("g0");
    int mismatched = 0;
    for (int i = 1; i < kWideGroup; ++i) mismatched += db.GetInt("g" + std::to_string(i)) != first;
    EXPECT_EQ(mismatched, 0) << "frame " << first;
    return first;
}

const CrashScenario kScenarios[] = {
    {"GroupedPairWithFlushInside", PairFrame, PairCheck},
    {"WideGroup", WideFrame, WideCheck},
};

// The child: open, resume from the stored frame, then frame after frame, reporting each frame
// number on the pipe once its flush returned.
[[noreturn]] void RunChild(const fs::path& dir, const CrashScenario& s, int fd) {
    engine::LogRouter::SetEchoToStderr(false);
    PreferenceDatabase db;
    if (!db.Open(dir)) _exit(3);
    int32_t n = s.check(db);
    for (;;) {
        ++n;
        s.frame(db, n);
        if (!db.Flush()) _exit(4);
        if (::write(fd, &n, sizeof n) != sizeof n) _exit(5);
    }
}

class PreferenceCrashTest : public StorageTest, public ::testing::WithParamInterface<CrashScenario> {};

TEST_P(PreferenceCrashTest, KilledAtRandomMomentsTheStoreReopensConsistent) {
    const CrashScenario& s = GetParam();
    ScratchDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("timing seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    int32_t previous = 0;
    int totalFrames = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunChild(dir.path(), s, fds[1]);
        }
        close(fds[1]);
        // Round 0 kills while the store is still being created; later rounds spread over the loop.
        const int delayUs = round == 0 ? 0 : std::uniform_int_distribution<int>(200, 40000)(rng);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;

        int32_t lastReported = previous, n = 0;
        for (ssize_t got; (got = ::read(fds[0], &n, sizeof n)) == sizeof n;) {
            lastReported = n;
            ++totalFrames;
        }
        close(fds[0]);

        engine::LogCapture cap;
        PreferenceDatabase db;
        ASSERT_TRUE(db.Open(dir.path()));
        EXPECT_TRUE(cap.Diagnostics().empty()) << ::testing::PrintToString(cap.Diagnostics());
        const int32_t stored = s.check(db);
        // Every reported frame was flushed; the one after it may have committed just before the kill.
        EXPECT_GE(stored, lastReported);
        EXPECT_LE(stored, lastReported + 1);
        EXPECT_GE(stored, previous);
        previous = stored;
    }
    EXPECT_TRUE(FilesStartingWith(dir.path(), std::string(PreferenceDatabase::kFileName) + ".corrupt-").empty());
    RecordProperty("frames_flushed", totalFrames);
    EXPECT_GT(totalFrames, 0) << "no kill landed after a flushed frame; the test proved nothing";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PreferenceCrashTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<CrashScenario>& row) { return row.param.name; });

}  // namespace
}  // namespace storage_test
