// A store file the store cannot trust is moved aside, reported once, and replaced by a fresh one
// holding whatever rows still read back.
#include <sqlite3.h>

#include <cctype>
#include <random>
#include <string>

#include "storage/StorageTestSupport.h"

namespace storage_test {
namespace {

using engine::PreferenceDatabase;

void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// A real store big enough to span many pages, closed so everything sits in the main file.
void WriteLargeStore(const fs::path& dir) {
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir));
    for (int i = 0; i < 3000; ++i) db.SetInt("Weapon Bought" + std::to_string(i) + std::string(40, 'w'), i);
    db.Close();
    ASSERT_FALSE(fs::exists(dir / (std::string(PreferenceDatabase::kFileName) + "-wal")));
    ASSERT_GT(fs::file_size(dir / PreferenceDatabase::kFileName), 16u * 4096u);
}

struct CorruptCase {
    const char* name;
    void (*make)(const fs::path& dir);
    const char* reason;  // expected in the diagnostic
    bool hasWal;         // a -wal file lay next to it and must move with it
    bool salvages = false;  // most rows still read back and move into the fresh store
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

const CorruptCase kCases[] = {
    {"garbage bytes",
     [](const fs::path& dir) {
         WriteBytes(dir / PreferenceDatabase::kFileName, RandomBytes(8192, 1));
         WriteBytes(dir / (std::string(PreferenceDatabase::kFileName) + "-wal"), RandomBytes(4096, 2));
     },
     "not a database", true},
    {"text file",
     [](const fs::path& dir) { WriteBytes(dir / PreferenceDatabase::kFileName, "Sikka=100\nSounds=1\n"); },
     "not a database", false},
    {"truncated database",
     [](const fs::path& dir) {
         WriteLargeStore(dir);
         fs::path f = dir / PreferenceDatabase::kFileName;
         fs::resize_file(f, fs::file_size(f) / 2);
     },
     "", false},
    {"damaged pages",
     [](const fs::path& dir) {
         WriteLargeStore(dir);
         fs::path f = dir / PreferenceDatabase::kFileName;
         std::string bytes = ReadBytes(f);
         bytes.replace(4 * 4096, 3 * 4096, RandomBytes(3 * 4096, 3));
         WriteBytes(f, bytes);
     },
     "", false, true},
    {"another program's database",
     [](const fs::path& dir) {
         RunSql(dir / PreferenceDatabase::kFileName,
                "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES ('p', 1);");
     },
     "another schema", false},
    {"our id but other columns",
     [](const fs::path& dir) {
         RunSql(dir / PreferenceDatabase::kFileName,
                "CREATE TABLE preferences(key TEXT PRIMARY KEY, val REAL); "
                "PRAGMA application_id = 1111704144; PRAGMA user_version = 1;");
     },
     "columns", false},
    {"a folder in the way",
     [](const fs::path& dir) { fs::create_directories(dir / PreferenceDatabase::kFileName / "inside"); },
     "not a regular file", false},
};

class PreferenceCorruptionTest : public StorageTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PreferenceCorruptionTest, IsMovedAsideWithOneDiagnosticAndAFreshStoreWorks) {
    const CorruptCase& c = GetParam();
    ScratchDir dir;
    c.make(dir.path());
    ASSERT_FALSE(HasFatalFailure());
    const bool wasFile = fs::is_regular_file(dir.store());
    const std::string original = wasFile ? ReadBytes(dir.store()) : "";

    engine::LogCapture cap;
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    ASSERT_EQ(ErrorCount(cap), 1) << ::testing::PrintToString(cap.Diagnostics());
    const std::string diag = cap.Diagnostics().front();
    EXPECT_NE(diag.find(dir.store().string()), std::string::npos) << diag;
    EXPECT_NE(diag.find(c.reason), std::string::npos) << diag;
    EXPECT_NE(diag.find("moved it to"), std::string::npos) << diag;

    // The damaged file is kept, byte for byte, under the name the diagnostic gives.
    auto aside = FilesStartingWith(dir.path(), std::string(PreferenceDatabase::kFileName) + ".corrupt-");
    std::erase_if(aside, [](const fs::path& p) {
        auto n = p.filename().string();
        return n.ends_with("-wal") || n.ends_with("-shm");
    });
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(diag.find(aside[0].string()), std::string::npos) << diag;
    if (wasFile) {
        EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the moved file differs from the damaged one";
    }
    if (c.hasWal) {
        EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));
        EXPECT_FALSE(fs::exists(dir.store().string() + "-wal") &&
                     ReadBytes(dir.store().string() + "-wal") == RandomBytes(4096, 2));
    }

    // The fresh store starts with what could be read (a newer store's and read-only ones are
    // kept, not moved: PreferenceKeepTests.cpp), saves, and opens cleanly next time.
    if (c.salvages) {
        EXPECT_GT(db.KeyCount(), 2500);
        EXPECT_NE(diag.find("started a fresh store with the " + std::to_string(db.KeyCount()) +
                            " row(s) that could still be read"),
                  std::string::npos)
            << diag;
    } else {
        EXPECT_EQ(db.KeyCount(), 0);
    }
    db.SetInt("Sikka", 100);
    db.Close();
    cap.Clear();
    PreferenceDatabase again;
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_TRUE(cap.Diagnostics().empty()) << ::testing::PrintToString(cap.Diagnostics());
    EXPECT_EQ(again.GetInt("Sikka"), 100);
}

INSTANTIATE_TEST_SUITE_P(Files, PreferenceCorruptionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& row) {
                             std::string n;
                             for (const char* p = row.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST_F(StorageTest, ACorruptFileMovedAsideTwiceKeepsBothCopies) {
    ScratchDir dir;
    for (unsigned round = 0; round < 2; ++round) {
        WriteBytes(dir.store(), RandomBytes(4096, 10 + round));
        engine::LogCapture cap;
        PreferenceDatabase db;
        ASSERT_TRUE(db.Open(dir.path()));
        EXPECT_EQ(ErrorCount(cap), 1);
        db.Close();
    }
    EXPECT_EQ(FilesStartingWith(dir.path(), std::string(PreferenceDatabase::kFileName) + ".corrupt-").size(), 2u);
}

TEST_F(StorageTest, AnEmptyFileIsAFreshStoreNotACorruptOne) {
    ScratchDir dir;
    WriteBytes(dir.store(), "");
    engine::LogCapture cap;
    PreferenceDatabase db;
    ASSERT_TRUE(db.Open(dir.path()));
    EXPECT_TRUE(cap.Diagnostics().empty());
    EXPECT_TRUE(FilesStartingWith(dir.path(), std::string(PreferenceDatabase::kFileName) + ".corrupt-").empty());
}

}  // namespace
}  // namespace storage_test
