// A flush the disk refuses keeps its changes, says so once, and succeeds later.
//
// The refusal is real, not simulated: a file-size limit of 0 bytes makes every write to the
// store's files fail with EFBIG, as a full disk would, and it binds root too (directory
// permissions do not). The limit is set inside a child process so the test runner keeps writing.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "storage/StorageTestSupport.h"

namespace storage_test {
namespace {

using engine::PreferenceDatabase;

TEST_F(StorageTest, AFlushTheDiskRefusesKeepsItsChangesForTheNextFlush) {
    ScratchDir dir;
    {
        PreferenceDatabase db;
        ASSERT_TRUE(db.Open(dir.path()));
        db.SetInt("Sikka", 100);
        db.Close();
    }
    const std::string storePath = dir.store().string();
    auto failures = RunInChild([&](ChildChecks& c) {
        PreferenceDatabase db;
        if (!c.Check(db.Open(dir.path()), "open")) return;
        db.SetInt("warm-up", 1);  // the WAL exists and has been written once
        c.Check(db.Flush(), "first flush");

        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);

        engine::LogCapture cap;
        db.BeginGroup();
        db.SetInt("Sikka", db.GetInt("Sikka") - 50);
        db.SetInt("Player Bought1", 1);
        db.CommitGroup();
        db.SetFloat("Sound Volume", 0.5f);
        c.Check(!db.Flush(), "a refused flush reports failure");
        c.Check(db.LastFlushFailed(), "LastFlushFailed after the refusal");
        c.Check(db.HasUnsavedChanges(), "changes still pending after the refusal");
        c.Check(!db.Flush(), "the second try fails too while the disk refuses");
        c.Check(ErrorCount(cap) == 1, "exactly one error for a run of failures, saw " +
                                          std::to_string(ErrorCount(cap)));
        c.Check(cap.HasDiagnosticContaining(storePath), "the error names the file");
        c.Check(db.GetInt("Sikka") == 50 && db.GetInt("Player Bought1") == 1 && db.GetFloat("Sound Volume") == 0.5f,
                "memory keeps the values");

        setrlimit(RLIMIT_FSIZE, &saved);
        c.Check(db.Flush(), "the flush after the disk recovers");
        c.Check(!db.LastFlushFailed() && !db.HasUnsavedChanges(), "nothing pending after recovery");
        c.Check(cap.HasDiagnosticContaining("works again"), "recovery is reported");
        db.Close();
    });
    for (auto& f : failures) ADD_FAILURE() << "child: " << f;

    engine::LogCapture cap;
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    EXPECT_TRUE(cap.Diagnostics().empty()) << ::testing::PrintToString(cap.Diagnostics());
    EXPECT_EQ(db.GetInt("Sikka"), 50);
    EXPECT_EQ(db.GetInt("Player Bought1"), 1);
    EXPECT_EQ(db.GetFloat("Sound Volume"), 0.5f);
}

TEST_F(StorageTest, CloseDuringARefusalSaysTheChangesWereLost) {
    ScratchDir dir;
    auto failures = RunInChild([&](ChildChecks& c) {
        PreferenceDatabase db;
        if (!c.Check(db.Open(dir.path()), "open")) return;
        db.SetInt("warm-up", 1);
        c.Check(db.Flush(), "first flush");
        signal(SIGXFSZ, SIG_IGN);
        rlimit none{};
        getrlimit(RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
        engine::LogCapture cap;
        db.SetInt("Sikka", 7);
        db.Close();
        c.Check(ErrorCount(cap) == 2, "one error for the failed flush, one for the loss at close, saw " +
                                          std::to_string(ErrorCount(cap)));
        c.Check(cap.HasDiagnosticContaining("could not be saved"), "the loss is reported");
        c.Check(!db.IsOpen(), "closed anyway");
    });
    for (auto& f : failures) ADD_FAILURE() << "child: " << f;
}

// A read-only store file: the store loads it but refuses to pretend it can save. Root ignores file
// permissions, so this needs an ordinary user; the size-limit tests above cover root.
TEST_F(StorageTest, AReadOnlyStoreFileIsReportedNotSilentlyUsed) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root, which ignores file permissions";
    ScratchDir dir;
    {
        PreferenceDatabase db;
        ASSERT_TRUE(db.Open(dir.path()));
        db.SetInt("Sikka", 100);
        db.Close();
    }
    const std::string before = ReadBytes(dir.store());
    chmod(dir.store().c_str(), 0444);
    chmod(dir.path().c_str(), 0555);
    engine::LogCapture cap;
    PreferenceDatabase db;
    EXPECT_FALSE(db.Open(dir.path()));  // false: changes will not be saved
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_EQ(db.GetInt("Sikka"), 100);  // but the values are there to play with
    EXPECT_EQ(ErrorCount(cap), 0);
    EXPECT_TRUE(cap.HasDiagnosticContaining(dir.store().string()));
    EXPECT_TRUE(cap.HasDiagnosticContaining("changes will not be saved"));
    chmod(dir.path().c_str(), 0755);
    chmod(dir.store().c_str(), 0644);
    EXPECT_EQ(ReadBytes(dir.store()), before);  // neither moved aside nor rewritten
}

}  // namespace
}  // namespace storage_test
