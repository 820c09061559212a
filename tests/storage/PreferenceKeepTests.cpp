// The store keeps what it can: a newer build's store and one that can only be read are used
// read-only and left as they are; a damaged one gives up only the rows on its damaged page.
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <random>
#include <string>

#include "storage/StorageTestSupport.h"

namespace storage_test {
namespace {

using engine::PreferenceDatabase;

void Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

void WriteStore(const fs::path& dir, int keys) {
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir));
    for (int i = 0; i < keys; ++i) db.SetInt("Weapon Bought" + std::to_string(i) + std::string(40, 'w'), i);
    db.SetFloat("Music", 0.25f);
    db.Close();
}

std::string Key(int i) { return "Weapon Bought" + std::to_string(i) + std::string(40, 'w'); }

int Warnings(const engine::LogCapture& cap) {
    int n = 0;
    for (auto& l : cap.Lines())
        if (l.channel == engine::LogChannel::Diagnostic && l.level == engine::DiagLevel::Warning) ++n;
    return n;
}

TEST_F(StorageTest, ANewerBuildsStoreIsReadReadOnlyAndKept) {
    // As the newer build may have left it: a later schema version, maybe a column more.
    for (const char* change : {"PRAGMA user_version = 7",
                               "ALTER TABLE preferences ADD COLUMN note TEXT; PRAGMA user_version = 2"}) {
        SCOPED_TRACE(change);
        ScratchDir dir;
        WriteStore(dir.path(), 50);
        Exec(dir.store(), change);
        const std::string before = ReadBytes(dir.store());

        for (int run = 0; run < 2; ++run) {  // every run reads it again, warning once each time
            engine::LogCapture cap;
            PreferenceDatabase db;
            EXPECT_FALSE(db.Open(dir.path()));
            EXPECT_TRUE(db.IsReadOnly());
            EXPECT_EQ(db.FilePath(), dir.store());
            EXPECT_EQ(db.KeyCount(), 51);
            EXPECT_EQ(db.GetInt(Key(49)), 49);
            EXPECT_EQ(db.GetFloat("Music"), 0.25f);
            ASSERT_EQ(cap.Diagnostics().size(), 1u) << ::testing::PrintToString(cap.Diagnostics());
            EXPECT_EQ(Warnings(cap), 1);
            const std::string d = cap.Diagnostics()[0];
            EXPECT_NE(d.find(dir.store().string()), std::string::npos) << d;
            EXPECT_NE(d.find("newer than the version 1 this build writes"), std::string::npos) << d;
            EXPECT_NE(d.find("loaded its 51 value(s) read-only: changes will not be saved this run"), std::string::npos) << d;
            // Play goes on in memory; nothing reaches the file.
            db.SetInt("Sikka", 5);
            EXPECT_EQ(db.GetInt("Sikka"), 5);
            EXPECT_TRUE(db.Flush());
            db.Close();
        }
        EXPECT_EQ(ReadBytes(dir.store()), before);
        EXPECT_TRUE(FilesStartingWith(dir.path(), std::string(PreferenceDatabase::kFileName) + ".corrupt-").empty());
    }
}

// Read-only as the system sees it. Root may write anything, so a root run makes the check in
// a child that has dropped to the unprivileged "nobody".
struct ReadOnlyCase {
    const char* name;
    bool fileReadOnly;
    bool folderReadOnly;
};

TEST_F(StorageTest, AStoreThatCanOnlyBeReadLoadsItsValuesAndSaysChangesAreNotSaved) {
    const ReadOnlyCase cases[] = {{"file", true, false}, {"folder", false, true}, {"file and folder", true, true}};
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir{fs::temp_directory_path()};  // "nobody" must be able to reach it
        WriteStore(dir.path(), 20);
        const std::string before = ReadBytes(dir.store());
        const bool root = geteuid() == 0;
        const uid_t nobody = 65534;
        // Who owns what decides what "nobody" may write; others get plain permission bits.
        chmod(dir.path().c_str(), c.folderReadOnly ? 0555 : 0777);
        chmod(dir.store().c_str(), c.fileReadOnly ? 0444 : 0666);
        auto failures = RunInChild([&](ChildChecks& check) {
            if (root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) {
                check.Check(false, "cannot drop to the user nobody");
                return;
            }
            engine::LogCapture cap;
            PreferenceDatabase db;
            check.Check(!db.Open(dir.path()), "Open says changes will not be saved");
            check.Check(db.IsReadOnly(), "read-only");
            check.Check(db.KeyCount() == 21 && db.GetInt(Key(19)) == 19 && db.GetFloat("Music") == 0.25f,
                        "values loaded: " + std::to_string(db.KeyCount()));
            check.Check(cap.Diagnostics().size() == 1, "one diagnostic: " + ::testing::PrintToString(cap.Diagnostics()));
            check.Check(Warnings(cap) == 1, "a warning, not an error");
            check.Check(cap.HasDiagnosticContaining(dir.store().string()), "names the file");
            check.Check(cap.HasDiagnosticContaining("read-only: changes will not be saved this run"),
                        "says changes are not saved");
            db.SetInt(Key(0), 99);
            check.Check(db.GetInt(Key(0)) == 99, "changes live in memory");
            db.Close();
        });
        for (auto& f : failures) ADD_FAILURE() << f;
        chmod(dir.path().c_str(), 0755);
        chmod(dir.store().c_str(), 0644);
        EXPECT_EQ(ReadBytes(dir.store()), before);
        EXPECT_TRUE(FilesStartingWith(dir.path(), std::string(PreferenceDatabase::kFileName) + ".corrupt-").empty());
    }
}

// One damaged leaf page: every row on the other pages moves into the fresh store.
TEST_F(StorageTest, ADamagedPageCostsOnlyItsOwnRows) {
    ScratchDir dir;
    const int keys = 3000;
    WriteStore(dir.path(), keys);
    std::string bytes = ReadBytes(dir.store());
    const size_t page = 4096;
    ASSERT_EQ(bytes.size() % page, 0u);
    // Leaf pages of the key b-tree (type 0x0a); damage the one in the middle.
    std::vector<size_t> leaves;
    for (size_t p = 2; p < bytes.size() / page; ++p)
        if (static_cast<unsigned char>(bytes[p * page]) == 0x0a) leaves.push_back(p);
    ASSERT_GT(leaves.size(), 10u);
    size_t victim = leaves[leaves.size() / 2];
    int lost = (static_cast<unsigned char>(bytes[victim * page + 3]) << 8) | static_cast<unsigned char>(bytes[victim * page + 4]);
    ASSERT_GT(lost, 0);
    std::mt19937 rng(7);
    for (size_t i = 0; i < page; ++i) bytes[victim * page + i] = static_cast<char>(rng() & 0xff);
    WriteBytes(dir.store(), bytes);

    engine::LogCapture cap;
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    const int kept = keys + 1 - lost;
    EXPECT_EQ(db.KeyCount(), kept);
    ASSERT_EQ(ErrorCount(cap), 1);
    const std::string d = cap.Diagnostics().front();
    EXPECT_NE(d.find("failed its integrity check"), std::string::npos) << d;
    EXPECT_NE(d.find("started a fresh store with the " + std::to_string(kept) + " row(s) that could still be read"),
              std::string::npos)
        << d;
    auto aside = FilesStartingWith(dir.path(), std::string(PreferenceDatabase::kFileName) + ".corrupt-");
    std::erase_if(aside, [](const fs::path& p) {
        auto n = p.filename().string();
        return n.ends_with("-wal") || n.ends_with("-shm");
    });
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside.front()) == bytes) << "the damaged file is not kept as it was";
    int right = 0;
    for (int i = 0; i < keys; ++i) right += db.HasKey(Key(i)) && db.GetInt(Key(i)) == i;
    EXPECT_EQ(right + (db.GetFloat("Music") == 0.25f), kept);
    db.Close();

    // The salvaged rows were saved: the next run opens cleanly with them.
    cap.Clear();
    PreferenceDatabase again;
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_TRUE(cap.Diagnostics().empty()) << ::testing::PrintToString(cap.Diagnostics());
    EXPECT_EQ(again.KeyCount(), kept);
}

}  // namespace
}  // namespace storage_test
