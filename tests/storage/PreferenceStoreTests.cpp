// Keys, kinds, persistence, groups and the class-wide facade.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "storage/StorageTestSupport.h"

namespace storage_test {
namespace {

using engine::PreferenceDatabase;
using engine::PreferenceStore;

// What the file holds right now, as a fresh run would see it.
struct DiskView {
    // Loads the file through a second PreferenceDatabase, so what a test's own instance holds only
    // in memory does not show. The tests build a new view after each flush or close they want to
    // look at. EXPECT is used because googletest's ASSERT macros cannot be used in a constructor.
    explicit DiskView(const fs::path& dir) { EXPECT_TRUE(db.Open(dir)); }
    PreferenceDatabase db;
};

// googletest builds a new fixture object per test, so no test sees another's store. The folder is
// a fixture member and outlives the databases local to a test body, which are destroyed before it
// is removed.
class PreferenceDatabaseTest : public StorageTest {
protected:
    ScratchDir dir;
};

TEST_F(PreferenceDatabaseTest, AbsentKeysReadAsZeroAndAreNotPresent) {
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    for (const char* key : {"Sikka", "Sound Volume", ""}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(db.GetInt(key), 0);
        // Compared as bits because == treats 0.0f and -0.0f as equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(db.GetFloat(key)), 0u);  // +0.0f, not -0.0f
        EXPECT_FALSE(db.HasKey(key));
    }
    // Lookups must not insert the key they miss: three keys were read above and the count is still
    // 0.
    EXPECT_EQ(db.KeyCount(), 0);
    EXPECT_FALSE(db.HasUnsavedChanges());
}

struct IntRow {
    const char* key;
    int32_t value;
};
struct FloatRow {
    const char* key;
    float value;
};

// Keys from game code are arbitrary strings; several of these break naive SQL or C strings.
const std::vector<std::string>& AwkwardKeys() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The key with the NUL needs its explicit length of 10 (3 + 1 + 6), because the plain
    // const char* constructor would stop at "nul". Entries must stay distinct, since the
    // round-trip test gives each its own value and counts them.
    static const std::vector<std::string> keys = {
        "Sikka",
        "sikka",  // keys are case-sensitive
        "Player Bought2",
        "it's",
        "\"quoted\"",
        "'); DROP TABLE preferences; --",
        "?1 %s %n \\ ;",
        "M\xC3\xBCnze \xE7\xA1\xAC\xE5\xB8\x81 \xF0\x9F\xAA\x99",  // "Münze 硬币 🪙"
        "",
        std::string("nul\0inside", 10),
        std::string(10000, 'k'),
    };
    return keys;
}

TEST_F(PreferenceDatabaseTest, ValuesAndAwkwardKeysSurviveCloseAndOpen) {
    // The names here, in floats and in AwkwardKeys() must not overlap: a shared name would be
    // overwritten and lower the final key count.
    const IntRow ints[] = {{"zero", 0}, {"one", 1}, {"minus", -1},
                           {"min", std::numeric_limits<int32_t>::min()},
                           {"max", std::numeric_limits<int32_t>::max()}};
    // Values that a detour through text, rounding or an ordinary comparison could lose: the sign
    // of zero, the smallest denormal, an infinity and the exact bits of a NaN.
    const FloatRow floats[] = {{"half", 0.5f},
                               {"negzero", -0.0f},
                               {"tiny", std::numeric_limits<float>::denorm_min()},
                               {"big", std::numeric_limits<float>::max()},
                               {"inf", -std::numeric_limits<float>::infinity()},
                               {"nan", std::bit_cast<float>(0x7fc01234u)},
                               {"third", 1.0f / 3.0f}};
    const auto& keys = AwkwardKeys();
    {
        PreferenceDatabase db;
        ASSERT_TRUE(db.Open(dir.path()));
        for (auto& r : ints) db.SetInt(r.key, r.value);
        for (auto& r : floats) db.SetFloat(r.key, r.value);
        // Each key gets its own number, so merged keys show up. If case were ignored, "sikka"
        // (1001) would overwrite "Sikka" (1000) and the first check would fail.
        for (size_t i = 0; i < keys.size(); ++i) db.SetInt(keys[i], static_cast<int32_t>(1000 + i));
        // Reads come from memory before any flush.
        EXPECT_EQ(db.GetInt("max"), std::numeric_limits<int32_t>::max());
        EXPECT_TRUE(db.HasUnsavedChanges());
        db.Close();
    }
    // A new instance, opened after the writer has closed, so every value below has to come from
    // the file.
    PreferenceDatabase db;
    engine::LogCapture cap;
    ASSERT_TRUE(db.Open(dir.path()));
    EXPECT_TRUE(cap.Diagnostics().empty());
    for (auto& r : ints) EXPECT_EQ(db.GetInt(r.key), r.value) << r.key;
    // Bits again: a NaN is not equal to itself, so a float comparison would fail even on a perfect
    // round trip.
    for (auto& r : floats)
        EXPECT_EQ(std::bit_cast<uint32_t>(db.GetFloat(r.key)), std::bit_cast<uint32_t>(r.value)) << r.key;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Traced by index, because a key may be empty, hold a NUL or run to 10000 characters.
        SCOPED_TRACE("key #" + std::to_string(i));
        EXPECT_TRUE(db.HasKey(keys[i]));
        EXPECT_EQ(db.GetInt(keys[i]), static_cast<int32_t>(1000 + i));
    }
    EXPECT_FALSE(db.HasKey("nul"));  // the key with a NUL inside is not cut short
    // 5 ints + 7 floats + 11 awkward keys = 23, so nothing was merged, dropped or added.
    EXPECT_EQ(db.KeyCount(), static_cast<int>(std::size(ints) + std::size(floats) + keys.size()));
}

TEST_F(PreferenceDatabaseTest, AKeyHoldsOneKindAndTheOtherKindReadsAsAbsent) {
    {
        PreferenceDatabase db;
        ASSERT_TRUE(db.Open(dir.path()));
        db.SetInt("Sound Volume", 7);
        db.SetFloat("Sound Volume", 0.25f);  // replaces the int
        db.SetFloat("Graphics Quality", 2.5f);
        db.SetInt("Graphics Quality", 3);  // replaces the float
        // The first pass reads the replaced kinds while they are still pending; the second repeats
        // the reads after a flush, which must not change what memory answers.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(db.GetInt("Sound Volume"), 0);
            EXPECT_FLOAT_EQ(db.GetFloat("Sound Volume"), 0.25f);
            EXPECT_EQ(db.GetInt("Graphics Quality"), 3);
            EXPECT_EQ(db.GetFloat("Graphics Quality"), 0.0f);
            EXPECT_TRUE(db.HasKey("Sound Volume"));
            EXPECT_EQ(db.KeyCount(), 2);
            db.Flush();
        }
    }
    // Both rows must have changed kind in the file too. A leftover int row for "Sound Volume"
    // would show here as 7.
    DiskView disk(dir.path());
    EXPECT_EQ(disk.db.GetInt("Sound Volume"), 0);
    EXPECT_FLOAT_EQ(disk.db.GetFloat("Sound Volume"), 0.25f);
    EXPECT_EQ(disk.db.GetInt("Graphics Quality"), 3);
    EXPECT_EQ(disk.db.GetFloat("Graphics Quality"), 0.0f);
}

TEST_F(PreferenceDatabaseTest, DeletesReachTheFile) {
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    for (const char* k : {"a", "b", "c"}) db.SetInt(k, 1);
    ASSERT_TRUE(db.Flush());

    db.DeleteKey("b");
    EXPECT_FALSE(db.HasKey("b"));
    EXPECT_EQ(db.GetInt("b"), 0);
    ASSERT_TRUE(db.Flush());
    {
        // The view lives in its own block so that it is gone before db writes again.
        DiskView disk(dir.path());
        EXPECT_TRUE(disk.db.HasKey("a"));
        EXPECT_FALSE(disk.db.HasKey("b"));
    }

    // A wipe and new writes in one flush: the new writes survive the wipe.
    db.DeleteAll();
    EXPECT_EQ(db.KeyCount(), 0);
    db.SetInt("d", 4);
    ASSERT_TRUE(db.Flush());
    {
        DiskView disk(dir.path());
        // "a" and "c" were still in the file before the wipe. A count of 3 would mean the wipe
        // never reached it, and 0 that it ran after the write of "d".
        EXPECT_EQ(disk.db.KeyCount(), 1);
        EXPECT_EQ(disk.db.GetInt("d"), 4);
    }

    // A delete then a write of the same key before a flush: the write wins.
    db.DeleteKey("d");
    db.SetInt("d", 5);
    ASSERT_TRUE(db.Flush());
    DiskView disk(dir.path());
    // The file held 4 before this flush. Applying the delete last would leave no row and read as
    // 0, so 5 shows that the last call decides.
    EXPECT_EQ(disk.db.GetInt("d"), 5);
}

TEST_F(PreferenceDatabaseTest, OnlyRealChangesMakeWorkForTheNextFlush) {
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    db.SetInt("a", 1);
    ASSERT_TRUE(db.Flush());
    EXPECT_FALSE(db.HasUnsavedChanges());
    (void)db.GetInt("a");
    (void)db.HasKey("missing");
    // Deleting a key that is not there leaves nothing pending, just like the reads above.
    db.DeleteKey("missing");
    EXPECT_FALSE(db.HasUnsavedChanges());
    // With nothing pending, a flush still reports success.
    EXPECT_TRUE(db.Flush());
    db.DeleteKey("a");
    EXPECT_TRUE(db.HasUnsavedChanges());
}

// Traces a purchase: 3000 is on disk, the group lowers it to 1000 and adds "Player Bought2". Until
// the outermost commit a flush may write neither, or the file could hold the payment without the
// goods.
TEST_F(PreferenceDatabaseTest, AFlushInsideAGroupWritesOnlyWhatCameBeforeIt) {
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    db.SetInt("Sikka", 3000);
    ASSERT_TRUE(db.Flush());

    // Still pending when the group opens, so the flush inside the group has to tell it apart from
    // the group's own writes.
    db.SetInt("Player Selection", 2);  // outside the group
    db.BeginGroup();
    db.SetInt("Sikka", db.GetInt("Sikka") - 2000);
    EXPECT_EQ(db.GetInt("Sikka"), 1000);  // the group's own writes read back at once
    db.BeginGroup();                      // nested
    db.SetInt("Player Bought2", 1);
    db.CommitGroup();
    // Two begins and one commit leave the depth at 1, so this flush succeeds but writes only
    // "Player Selection"; "Sikka" stays 3000 on disk.
    ASSERT_TRUE(db.Flush());  // inner commit does not end the outer group
    {
        DiskView disk(dir.path());
        EXPECT_EQ(disk.db.GetInt("Player Selection"), 2);
        EXPECT_EQ(disk.db.GetInt("Sikka"), 3000);
        EXPECT_FALSE(disk.db.HasKey("Player Bought2"));
    }
    // This commit closes the outer group and releases both of its writes to the next flush.
    db.CommitGroup();
    ASSERT_TRUE(db.Flush());
    DiskView disk(dir.path());
    EXPECT_EQ(disk.db.GetInt("Sikka"), 1000);
    EXPECT_EQ(disk.db.GetInt("Player Bought2"), 1);
}

// At the first flush memory holds no "x" at all, yet the file must get x = 1. The value pending
// before the group therefore has to be kept apart from the changes made inside it.
TEST_F(PreferenceDatabaseTest, AKeyWrittenBeforeAndInsideAGroupFlushesItsPreGroupValue) {
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    db.SetInt("x", 1);  // pending, not yet flushed
    db.BeginGroup();
    db.SetInt("x", 2);
    db.DeleteAll();  // a wipe inside the group waits for the commit too
    db.SetInt("y", 2);
    ASSERT_TRUE(db.Flush());
    {
        DiskView disk(dir.path());
        EXPECT_EQ(disk.db.GetInt("x"), 1);
        EXPECT_FALSE(disk.db.HasKey("y"));
    }
    db.CommitGroup();
    ASSERT_TRUE(db.Flush());
    DiskView disk(dir.path());
    // Once committed, the group's changes apply in order: the wipe removes the flushed x = 1, then
    // y = 2 is written after it.
    EXPECT_FALSE(disk.db.HasKey("x"));
    EXPECT_EQ(disk.db.GetInt("y"), 2);
}

TEST_F(PreferenceDatabaseTest, GroupMisuseIsReportedAndLeavesNoHalfGroupOnDisk) {
    engine::LogCapture cap;
    {
        PreferenceDatabase db;
        ASSERT_TRUE(db.Open(dir.path()));
        // A commit with no group open logs an error and leaves the depth at 0 instead of taking it
        // below.
        db.CommitGroup();
        EXPECT_EQ(ErrorCount(cap), 1);
        EXPECT_TRUE(cap.HasDiagnosticContaining("CommitGroup"));
        EXPECT_EQ(db.GroupDepth(), 0);

        db.SetInt("before", 1);
        db.BeginGroup();
        db.SetInt("coins", 0);
        EXPECT_FALSE(db.Open(dir.path() / "elsewhere"));  // refused mid-group
        EXPECT_EQ(db.FilePath(), dir.store());
        // Drops the lines logged so far, so that the count of 1 below belongs to Close alone.
        cap.Clear();
        db.Close();  // abandons the open group
        EXPECT_EQ(ErrorCount(cap), 1);
        EXPECT_TRUE(cap.HasDiagnosticContaining("group"));
        EXPECT_EQ(db.GroupDepth(), 0);
        EXPECT_FALSE(db.IsOpen());
    }
    DiskView disk(dir.path());
    // Abandoning the group loses only the group's writes; the change pending from before it is
    // still saved.
    EXPECT_EQ(disk.db.GetInt("before"), 1);
    // Checked with HasKey because "coins" was set to 0, which GetInt also returns for an absent
    // key.
    EXPECT_FALSE(disk.db.HasKey("coins"));
}

TEST_F(PreferenceDatabaseTest, OpenCreatesMissingFoldersAndReplacesTheMemoryTable) {
    fs::path nested = dir.path() / "a" / "b c" / "d";
    PreferenceDatabase db;
    // Open replaces the table with the file's contents, so this change is dropped, and a
    // diagnostic that is not an error says so.
    db.SetInt("unsaved", 1);  // in memory only
    engine::LogCapture cap;
    ASSERT_TRUE(db.Open(nested));
    EXPECT_TRUE(fs::is_regular_file(nested / PreferenceDatabase::kFileName));
    EXPECT_EQ(db.FilePath(), nested / PreferenceDatabase::kFileName);
    EXPECT_FALSE(db.HasKey("unsaved"));
    EXPECT_TRUE(cap.HasDiagnosticContaining("drops 1 change"));
    EXPECT_EQ(ErrorCount(cap), 0);
}

TEST_F(PreferenceDatabaseTest, AFolderNameShapedLikeAnSqliteUriIsJustAFolder) {
    const fs::path cwd = fs::current_path();
    // The name has to be passed as a relative path to begin with "file:", so the test moves into
    // the scratch folder. The working directory belongs to the whole process and is put back at
    // the end.
    fs::current_path(dir.path());
    const fs::path uriLike = "file:store?mode=memory&cache=shared";
    {
        PreferenceDatabase db;
        ASSERT_TRUE(db.Open(uriLike));
        db.SetInt("Sikka", 42);
        db.Close();
    }
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(uriLike));
    EXPECT_EQ(db.GetInt("Sikka"), 42);  // a URI read would have kept it in memory only
    EXPECT_TRUE(fs::is_regular_file(dir.path() / uriLike / PreferenceDatabase::kFileName));
    // Closed before the working directory changes back, while the relative path still leads to the
    // store.
    db.Close();
    fs::current_path(cwd);
}

TEST_F(PreferenceDatabaseTest, AFolderThatCannotBeCreatedLeavesAWorkingMemoryStore) {
    // A plain file where a parent folder is needed makes creation fail for every user, root
    // included, which permission bits would not.
    WriteBytes(dir.path() / "plain-file", "x");
    fs::path impossible = dir.path() / "plain-file" / "store";
    PreferenceDatabase db;
    engine::LogCapture cap;
    EXPECT_FALSE(db.Open(impossible));
    EXPECT_EQ(ErrorCount(cap), 1);
    EXPECT_TRUE(cap.HasDiagnosticContaining(impossible.string()));
    EXPECT_FALSE(db.IsOpen());
    db.SetInt("a", 5);
    EXPECT_EQ(db.GetInt("a"), 5);
    EXPECT_TRUE(db.Flush());  // nothing to save to: not a failure
}

TEST_F(PreferenceDatabaseTest, CloseKeepsValuesReadableButStopsSaving) {
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    db.SetInt("kept", 1);
    db.Close();
    EXPECT_EQ(db.GetInt("kept"), 1);
    // Lands in memory only: the second Close has no file to save it to, so the disk view must not
    // find it.
    db.SetInt("after", 2);
    db.Close();  // twice is harmless
    DiskView disk(dir.path());
    EXPECT_EQ(disk.db.GetInt("kept"), 1);
    EXPECT_FALSE(disk.db.HasKey("after"));
}

TEST_F(PreferenceDatabaseTest, RowsOfUnknownShapeAreSkippedWithAWarning) {
    {
        PreferenceDatabase db;
        ASSERT_TRUE(db.Open(dir.path()));
        db.SetInt("good", 7);
        db.SetInt("bad", 1);
        db.Close();
    }
    // Uses SQLite directly because the store's own setters write only ints and floats. The
    // connection is closed before the store opens the file again.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir.store().c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE preferences SET value = 'text' WHERE key = 'bad'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    engine::LogCapture cap;
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    EXPECT_EQ(ErrorCount(cap), 0);
    // The diagnostic must name the skipped key; the bad row costs neither the open nor the good
    // row.
    EXPECT_TRUE(cap.HasDiagnosticContaining("'bad'"));
    EXPECT_EQ(db.GetInt("good"), 7);
    EXPECT_FALSE(db.HasKey("bad"));
    db.SetInt("bad", 2);  // writing the key mends the row
    db.Close();
    DiskView disk(dir.path());
    EXPECT_EQ(disk.db.GetInt("bad"), 2);
}

// ----- the class-wide facade -----

class PreferenceStoreFacadeTest : public StorageTest {
protected:
    // The facade's state is shared by the whole process, so each test has to leave it closed and
    // empty. Close comes first so that the wipe touches memory only, and both run while the
    // scratch folder still exists.
    void TearDown() override {
        PreferenceStore::Close();
        PreferenceStore::DeleteAll();
        StorageTest::TearDown();
    }
    ScratchDir dir;
};

TEST_F(PreferenceStoreFacadeTest, WorksInMemoryBeforeOpenThenSavesAfterOpen) {
    // Begins from a known state, since code run earlier in the same process may have left the
    // shared store open or filled.
    PreferenceStore::Close();
    PreferenceStore::DeleteAll();
    EXPECT_FALSE(PreferenceStore::IsOpen());
    PreferenceStore::SetInt("Sikka", 100);
    PreferenceStore::SetFloat("Touch Senstivity", 0.75f);
    EXPECT_EQ(PreferenceStore::GetInt("Sikka"), 100);
    EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("Touch Senstivity"), 0.75f);
    // With no file open there is nothing to save to: the flush succeeds and creates nothing.
    EXPECT_TRUE(PreferenceStore::Flush());
    EXPECT_FALSE(fs::exists(dir.store()));

    engine::LogCapture cap;
    ASSERT_TRUE(PreferenceStore::Open(dir.path()));
    EXPECT_EQ(PreferenceStore::FilePath(), dir.store());
    {
        // The group lasts as long as this object: a flush inside the block holds its writes back,
        // and leaving the block commits them for the flush after it.
        PreferenceStore::Group purchase;
        PreferenceStore::SetInt("Sikka", 0);
        PreferenceStore::SetInt("Weapon Bought1", 1);
        EXPECT_TRUE(PreferenceStore::HasUnsavedChanges());
        EXPECT_TRUE(PreferenceStore::Flush());
        DiskView disk(dir.path());
        EXPECT_FALSE(disk.db.HasKey("Weapon Bought1"));
    }
    EXPECT_TRUE(PreferenceStore::Flush());
    EXPECT_FALSE(PreferenceStore::HasUnsavedChanges());
    DiskView disk(dir.path());
    EXPECT_EQ(disk.db.GetInt("Sikka"), 0);
    EXPECT_EQ(disk.db.GetInt("Weapon Bought1"), 1);
    EXPECT_EQ(ErrorCount(cap), 0);
}

TEST(PreferenceStoreDefaultDirectory, FollowsXdgThenHome) {
    // nullptr and "" are separate cases: an unset variable and one set to nothing must both fall
    // back to HOME.
    struct Row {
        const char* xdg;   // nullptr: unset
        const char* home;  // nullptr: unset
        const char* expected;
    };
    const Row rows[] = {
        {"/data/xdg", "/home/p", "/data/xdg/BigCityBrawler"},
        {"relative/xdg", "/home/p", "/home/p/.local/share/BigCityBrawler"},  // XDG ignores relative paths
        {"", "/home/p", "/home/p/.local/share/BigCityBrawler"},
        {nullptr, "/home/q", "/home/q/.local/share/BigCityBrawler"},
    };
    // Copies the value, because the pointer getenv returns may not survive a later setenv. nullopt
    // records that the variable was unset.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // Unsets on nullopt instead of writing "", so it can set up each row as well as put the real
    // environment back.
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    for (auto& r : rows) {
        SCOPED_TRACE(r.expected);
        restore("XDG_DATA_HOME", r.xdg ? std::optional<std::string>(r.xdg) : std::nullopt);
        restore("HOME", r.home ? std::optional<std::string>(r.home) : std::nullopt);
        // EXPECT rather than ASSERT: a failed row must not return early and skip restoring the
        // environment below.
        EXPECT_EQ(PreferenceStore::DefaultDirectory(), fs::path(r.expected));
    }
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
}  // namespace storage_test
