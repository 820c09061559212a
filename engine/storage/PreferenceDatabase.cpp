// The preference store and its SQLite file.
//
// File format (private to this file): one table
//   preferences(key TEXT PRIMARY KEY, kind INTEGER (1 int, 2 float), value INTEGER)
// with PRAGMA application_id = kApplicationId and user_version = kSchemaVersion. A float is
// kept as its 32-bit pattern so that every float, NaN included, comes back bit for bit (SQLite
// turns a NaN REAL into NULL).
//
// Durability: WAL journal with synchronous=NORMAL. A commit is complete once its frames are in
// the WAL file, which the operating system holds even when our process is killed the next
// instant; a later open replays the WAL up to the last complete commit and ignores a torn tail.
// So a killed process loses at most the frame that had not flushed yet and never corrupts the
// store. NORMAL skips the fsync per commit, which only matters on power loss, where the most
// recent commits may roll back (still never corrupt); FULL would put an fsync in every frame
// that changes a key, a stall of milliseconds on ordinary disks, for a guarantee the game does
// not need. The WAL is synced at each checkpoint and at close.
#include "engine/storage/PreferenceDatabase.h"

#include <sqlite3.h>

#include <bit>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <deque>
#include <ctime>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int32_t kApplicationId = 0x42434250;  // "BCBP"
static_assert(kApplicationId == 1111704144, "createSchema writes this id as a literal");
constexpr int kSchemaVersion = 1;
constexpr int kOpenBusyTimeoutMs = 2000;  // another process opening or creating the same store
constexpr int kBusyTimeoutMs = 100;  // another process holding the file: wait briefly, retry next flush

enum class Kind : int { Int = 1, Float = 2 };

struct Value {
    Kind kind;
    int32_t bits;  // the int, or the float's bit pattern
};

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class T>
using KeyMap = std::unordered_map<std::string, T, KeyHash, std::equal_to<>>;

// Changes not yet on disk: an optional wipe, then per key the value to write (nullopt: delete).
struct Changes {
    bool clearAll = false;
    KeyMap<std::optional<Value>> keys;

    bool empty() const { return !clearAll && keys.empty(); }
    size_t size() const { return keys.size() + (clearAll ? 1 : 0); }
    void reset() {
        clearAll = false;
        keys.clear();
    }
    void set(std::string_view key, std::optional<Value> v) {
        auto it = keys.find(key);
        if (it != keys.end())
            it->second = v;
        else
            keys.emplace(std::string(key), v);
    }
    void wipe() {
        clearAll = true;
        keys.clear();
    }
    // Applies `later` on top of these changes.
    void absorb(Changes&& later) {
        if (later.clearAll) wipe();
        for (auto& [k, v] : later.keys) keys.insert_or_assign(k, v);
        later.reset();
    }
};

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// SQLite reports these for content it cannot read as a database of ours.
bool isContentError(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

std::string quoted(const std::filesystem::path& p) {
    // Appended piecewise: g++ 12 at -O2 warns falsely (-Wrestrict) on "'" + std::string.
    std::string out(1, '\'');
    out += p.string();
    out += '\'';
    return out;
}

std::string utcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

const char* const kSideFiles[] = {"-wal", "-shm", "-journal"};

}  // namespace

struct PreferenceDatabase::Impl {
    KeyMap<Value> table;
    Changes committed;  // ready for the next flush
    Changes group;      // inside the open group, handed over at the outermost commit
    int groupDepth = 0;
    int unbackedChanges = 0;  // writes made while no file was attached

    sqlite3* db = nullptr;
    std::filesystem::path file;
    Stmt upsert, erase, eraseAll, begin, commit, rollback;
    bool flushFailing = false;

    // Unusable: the content is bad (salvage what reads, move it aside); Newer: ours, from a
    // newer build (keep it, read it read-only); ReadOnly: it can be read but not written.
    enum class Outcome { Ok, Unusable, Failed, Newer, ReadOnly };
    bool readOnly = false;  // values came from a file this run cannot write

    // ----- memory side -----

    void record(std::string_view key, std::optional<Value> v) {
        if (!db) {
            ++unbackedChanges;
            return;
        }
        (groupDepth > 0 ? group : committed).set(key, v);
    }

    void write(std::string_view key, Value v) {
        auto it = table.find(key);
        if (it != table.end())
            it->second = v;
        else
            table.emplace(std::string(key), v);
        record(key, v);
    }

    const Value* find(std::string_view key) const {
        auto it = table.find(key);
        return it == table.end() ? nullptr : &it->second;
    }

    // ----- file side -----

    int prepare(const char* sql, Stmt& out) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        out.reset(s);
        return rc;
    }

    // Runs a statement that yields at most one row; `text`/`number` receive its first column.
    int single(const char* sql, std::string* text = nullptr, int64_t* number = nullptr) {
        Stmt s;
        int rc = prepare(sql, s);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW) {
            if (text) {
                const unsigned char* t = sqlite3_column_text(s.get(), 0);
                *text = t ? reinterpret_cast<const char*>(t) : "";
            }
            if (number) *number = sqlite3_column_int64(s.get(), 0);
            rc = sqlite3_step(s.get());
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    void keepFilesOnClose(bool keep) {
        int on = keep ? 1 : 0;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on, nullptr);
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    }

    void detach() {
        upsert.reset();
        erase.reset();
        eraseAll.reset();
        begin.reset();
        commit.reset();
        rollback.reset();
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Unusable reasons complete "'<file>' ..."; Failed reasons stand in parentheses.
    Outcome fail(int rc, std::string& reason) { return fail(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), reason); }
    Outcome fail(int rc, std::string message, std::string& reason) {
        detach();
        if (!isContentError(rc)) {
            reason = message;
            return Outcome::Failed;
        }
        reason = "cannot be read (" + message + ")";
        return Outcome::Unusable;
    }

    // `raced`: another process made the schema between our check and our write lock; the caller
    // checks the file again instead of creating it twice.
    Outcome createSchema(bool& raced, std::string& reason) {
        raced = false;
        int64_t tables = 0;
        int rc = single("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = single("SELECT count(*) FROM sqlite_schema", nullptr, &tables);
        if (rc == SQLITE_OK && tables > 0) {
            single("ROLLBACK");
            raced = true;
            return Outcome::Ok;
        }
        if (rc == SQLITE_OK)
            rc = single("CREATE TABLE preferences("
                        "key TEXT PRIMARY KEY NOT NULL, "
                        "kind INTEGER NOT NULL CHECK (kind IN (1, 2)), "
                        "value INTEGER NOT NULL) WITHOUT ROWID");
        // Pragma arguments cannot be bound; these are our own constants.
        if (rc == SQLITE_OK) rc = single("PRAGMA application_id = 1111704144");  // kApplicationId
        if (rc == SQLITE_OK) rc = single("PRAGMA user_version = 1");              // kSchemaVersion
        if (rc == SQLITE_OK) rc = single("COMMIT");
        if (rc != SQLITE_OK) {
            // The reason is read before the rollback, which would replace it with "not an error".
            std::string message = sqlite3_errmsg(db);
            if (!sqlite3_get_autocommit(db)) single("ROLLBACK");
            return fail(rc, std::move(message), reason);
        }
        return Outcome::Ok;
    }

    // Checks that the attached file is one of our stores and says why not.
    // `fresh`: an empty database, ready for createSchema.
    Outcome checkSchema(bool& fresh, std::string& reason) {
        int64_t appId = 0, version = 0, tables = 0;
        // One statement, so one snapshot: another process creating the store between two
        // reads would otherwise show a table without our id, and the store would be moved aside.
        {
            Stmt s;
            int rc = prepare("SELECT (SELECT application_id FROM pragma_application_id), "
                             "(SELECT user_version FROM pragma_user_version), "
                             "(SELECT count(*) FROM sqlite_schema)",
                             s);
            if (rc != SQLITE_OK) return fail(rc, reason);
            rc = sqlite3_step(s.get());
            if (rc != SQLITE_ROW) return fail(rc, reason);
            appId = sqlite3_column_int64(s.get(), 0);
            version = sqlite3_column_int64(s.get(), 1);
            tables = sqlite3_column_int64(s.get(), 2);
        }
        int rc = SQLITE_OK;

        fresh = tables == 0 && appId == 0 && version == 0;
        if (fresh) return Outcome::Ok;

        if (appId != kApplicationId) {
            reason = "holds another schema (not a preference store";
            std::string names;
            Stmt s;
            if (prepare("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name LIMIT 5", s) ==
                SQLITE_OK) {
                while (sqlite3_step(s.get()) == SQLITE_ROW) {
                    const unsigned char* t = sqlite3_column_text(s.get(), 0);
                    names += (names.empty() ? "" : ", ") + std::string(t ? reinterpret_cast<const char*>(t) : "");
                }
            }
            reason += names.empty() ? ")" : "; tables: " + names + ")";
            detach();
            return Outcome::Unusable;
        }
        if (version > kSchemaVersion) {
            // A newer build wrote it (the player went back to an older one): its values are the
            // player's progress, so it is kept as it is and only read.
            reason = "has schema version " + std::to_string(version) + ", newer than the version " +
                     std::to_string(kSchemaVersion) + " this build writes";
            detach();
            return Outcome::Newer;
        }
        if (version != kSchemaVersion) {
            reason = "has schema version " + std::to_string(version) + "; this build reads version " +
                     std::to_string(kSchemaVersion);
            detach();
            return Outcome::Unusable;
        }
        std::vector<std::string> columns;
        {
            Stmt s;
            rc = prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid", s);
            if (rc != SQLITE_OK) return fail(rc, reason);
            sqlite3_bind_text(s.get(), 1, "preferences", -1, SQLITE_STATIC);
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(s.get(), 0);
                columns.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            if (rc != SQLITE_DONE) return fail(rc, reason);
        }
        if (columns != std::vector<std::string>{"key", "kind", "value"}) {
            reason = "lacks the table 'preferences' with the columns key, kind, value";
            detach();
            return Outcome::Unusable;
        }
        return Outcome::Ok;
    }

    Outcome load(KeyMap<Value>& out, int& skipped, std::string& firstSkipped, std::string& reason) {
        Stmt s;
        int rc = prepare("SELECT key, kind, value FROM preferences", s);
        if (rc != SQLITE_OK) return fail(rc, reason);
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), 0)));
            int64_t kind = sqlite3_column_int64(s.get(), 1);
            int64_t value = sqlite3_column_int64(s.get(), 2);
            bool ok = sqlite3_column_type(s.get(), 0) == SQLITE_TEXT &&
                      sqlite3_column_type(s.get(), 2) == SQLITE_INTEGER &&
                      (kind == static_cast<int>(Kind::Int) || kind == static_cast<int>(Kind::Float)) &&
                      value >= INT32_MIN && value <= INT32_MAX;
            if (!ok) {
                if (skipped++ == 0) firstSkipped = key;
                continue;
            }
            out.insert_or_assign(std::move(key), Value{static_cast<Kind>(kind), static_cast<int32_t>(value)});
        }
        if (rc != SQLITE_DONE) return fail(rc, reason);
        return Outcome::Ok;
    }

    // Opens `path` and loads it into the table. Unusable: the content is bad (move it aside);
    // Failed: the file cannot be used for another reason (permissions, locks, I/O).
    Outcome attach(const std::filesystem::path& path, std::string& reason) {
        std::error_code ec;
        auto st = std::filesystem::status(path, ec);
        if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
            reason = "is not a regular file";
            return Outcome::Unusable;
        }
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail(rc, reason);
        sqlite3_extended_result_codes(db, 1);
        // Opening may wait longer than a flush: another copy of the game may be opening (and
        // creating) the same store at this moment.
        sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
        // Until the file has proved good, closing must leave it and its WAL exactly as found
        // (by default the last connection folds the WAL into the file and deletes it).
        keepFilesOnClose(true);
        if (sqlite3_db_readonly(db, "main") == 1) {
            reason = "can only be opened read-only";
            detach();
            return Outcome::ReadOnly;
        }

        // Nothing is written before the file has proved to be ours: a foreign file moved aside
        // must keep its bytes.
        {
            Stmt s;
            rc = prepare("PRAGMA quick_check", s);
            if (rc != SQLITE_OK) return fail(rc, reason);
            rc = sqlite3_step(s.get());
            if (rc != SQLITE_ROW) return fail(rc, reason);
            const unsigned char* t = sqlite3_column_text(s.get(), 0);
            std::string first = t ? reinterpret_cast<const char*>(t) : "";
            if (first != "ok") {
                // The report lists every damaged page; its start is enough for one line.
                for (char& ch : first)
                    if (ch == '\n') ch = ' ';
                if (first.size() > 160) first = first.substr(0, 160) + "...";
                reason = "failed its integrity check (" + first + ")";
                s.reset();
                detach();
                return Outcome::Unusable;
            }
        }

        bool fresh = false;
        Outcome o = checkSchema(fresh, reason);
        if (o != Outcome::Ok) return o;

        std::string mode;
        // Switching the journal needs the file to itself, and SQLite refuses at once (without
        // waiting) when another opener holds a read lock on it too: retry for a while.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenBusyTimeoutMs);
        while (((rc = single("PRAGMA journal_mode = WAL", &mode)) & 0xff) == SQLITE_BUSY &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (rc != SQLITE_OK) return fail(rc, reason);
        rc = single("PRAGMA synchronous = NORMAL");
        if (rc != SQLITE_OK) return fail(rc, reason);
        if (fresh) {
            bool raced = false;
            if ((o = createSchema(raced, reason)) != Outcome::Ok) return o;
            if (raced && (o = checkSchema(fresh, reason)) != Outcome::Ok) return o;
        }

        KeyMap<Value> loaded;
        int skipped = 0;
        std::string firstSkipped;
        o = load(loaded, skipped, firstSkipped, reason);
        if (o != Outcome::Ok) return o;

        if ((rc = prepare("INSERT INTO preferences(key, kind, value) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                          upsert)) != SQLITE_OK ||
            (rc = prepare("DELETE FROM preferences WHERE key = ?1", erase)) != SQLITE_OK ||
            (rc = prepare("DELETE FROM preferences", eraseAll)) != SQLITE_OK ||
            (rc = prepare("BEGIN IMMEDIATE", begin)) != SQLITE_OK ||
            (rc = prepare("COMMIT", commit)) != SQLITE_OK ||
            (rc = prepare("ROLLBACK", rollback)) != SQLITE_OK)
            return fail(rc, reason);

        if (mode != "wal")
            Diag::Warning("PreferenceStore: " + quoted(path) + " runs in journal mode '" + mode +
                          "' because this file system refuses WAL; saving still works");
        if (skipped > 0)
            Diag::Warning("PreferenceStore: " + quoted(path) + ": ignored " + std::to_string(skipped) +
                          " row(s) with an unknown kind or value (first key '" + firstSkipped + "')");
        keepFilesOnClose(false);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        table = std::move(loaded);
        file = path;
        return Outcome::Ok;
    }

    // Opens `path` for reading only, never writing a byte of it or beside it when the folder
    // cannot be written either (then as immutable: nothing else may change it meanwhile).
    int openForReading(const std::filesystem::path& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            keepFilesOnClose(true);
            rc = single("SELECT count(*) FROM sqlite_schema");
            if (rc == SQLITE_OK) return rc;
        }
        detach();
        // A WAL store in a read-only folder has no shared-memory file to open; a URI with
        // immutable=1 reads it without one. The path is percent-encoded whole, so no part of
        // it can read as a URI parameter.
        std::string uri = "file:";
        for (unsigned char c : path.string()) {
            if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
                uri += static_cast<char>(c);
            } else {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                uri += buf;
            }
        }
        uri += "?immutable=1";
        rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            rc = single("SELECT count(*) FROM sqlite_schema");
            if (rc == SQLITE_OK) return rc;
        }
        detach();
        return rc;
    }

    // True when the attached file is ours and holds the table this build reads.
    bool readableSchema() {
        int64_t appId = 0;
        if (single("PRAGMA application_id", nullptr, &appId) != SQLITE_OK || appId != kApplicationId) return false;
        std::vector<std::string> columns;
        Stmt s;
        if (prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid", s) != SQLITE_OK) return false;
        sqlite3_bind_text(s.get(), 1, "preferences", -1, SQLITE_STATIC);
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s.get(), 0);
            columns.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        // A newer schema may add columns; the three this build knows must lead.
        return columns.size() >= 3 && columns[0] == "key" && columns[1] == "kind" && columns[2] == "value";
    }

    // Reads rows in key order from the first key >= `from` (all when null), stopping at a key
    // >= `to` (when given) or at the first row that cannot be read. Returns the last key read
    // and whether the range ended cleanly.
    struct ScanResult {
        std::optional<std::string> last;
        bool clean = false;
    };
    ScanResult scanRange(const std::string* from, const std::string* to, KeyMap<Value>& out, int& kept) {
        ScanResult r;
        Stmt s;
        const char* sql = from ? "SELECT key, kind, value FROM preferences WHERE key >= ?1 ORDER BY key"
                               : "SELECT key, kind, value FROM preferences ORDER BY key";
        if (prepare(sql, s) != SQLITE_OK) return r;
        if (from) sqlite3_bind_text(s.get(), 1, from->data(), static_cast<int>(from->size()), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), 0)));
            if (to && key >= *to) {
                r.clean = true;
                return r;
            }
            r.last = key;
            int64_t kind = sqlite3_column_int64(s.get(), 1);
            int64_t value = sqlite3_column_int64(s.get(), 2);
            bool ok = sqlite3_column_type(s.get(), 0) == SQLITE_TEXT &&
                      sqlite3_column_type(s.get(), 2) == SQLITE_INTEGER &&
                      (kind == static_cast<int>(Kind::Int) || kind == static_cast<int>(Kind::Float)) &&
                      value >= INT32_MIN && value <= INT32_MAX;
            if (ok && out.insert_or_assign(std::move(key), Value{static_cast<Kind>(kind), static_cast<int32_t>(value)}).second)
                ++kept;
        }
        r.clean = rc == SQLITE_DONE;
        return r;
    }

    // A key strictly between a and b (a < b) in byte order, if there is room for one.
    static std::optional<std::string> between(const std::string& a, const std::string& b) {
        size_t n = std::max(a.size(), b.size()) + 1;
        std::string x = a, y = b;
        x.resize(n, '\0');
        y.resize(n, '\0');
        std::string mid(n, '\0');
        unsigned carry = 0;  // (x + y) / 2, most significant byte first
        for (size_t i = 0; i < n; ++i) {
            unsigned sum = carry * 256 + static_cast<unsigned char>(x[i]) + static_cast<unsigned char>(y[i]);
            mid[i] = static_cast<char>(sum / 2);
            carry = sum % 2;
        }
        while (!mid.empty() && mid.back() == '\0') mid.pop_back();
        if (mid <= a || mid >= b) return std::nullopt;
        return mid;
    }

    // Reads every row that reads back. A damaged page stops a scan, so the scan restarts past
    // it: from the far end backwards first, then from keys probed between the last rows read on
    // either side, so rows on pages between damaged ones are found too. Only the rows on the
    // damaged pages themselves (or below a damaged interior page) are lost.
    int readRows(KeyMap<Value>& out, bool& complete) {
        int kept = 0;
        ScanResult head = scanRange(nullptr, nullptr, out, kept);
        complete = head.clean;
        if (complete) return kept;
        std::optional<std::string> tailFirst;  // smallest key the backward scan reached
        {
            Stmt s;
            if (prepare("SELECT key, kind, value FROM preferences ORDER BY key DESC", s) == SQLITE_OK) {
                while (sqlite3_step(s.get()) == SQLITE_ROW) {
                    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
                    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), 0)));
                    tailFirst = key;
                    int64_t kind = sqlite3_column_int64(s.get(), 1);
                    int64_t value = sqlite3_column_int64(s.get(), 2);
                    bool ok = sqlite3_column_type(s.get(), 0) == SQLITE_TEXT &&
                              sqlite3_column_type(s.get(), 2) == SQLITE_INTEGER &&
                              (kind == static_cast<int>(Kind::Int) || kind == static_cast<int>(Kind::Float)) &&
                              value >= INT32_MIN && value <= INT32_MAX;
                    if (ok && out.insert_or_assign(std::move(key), Value{static_cast<Kind>(kind), static_cast<int32_t>(value)}).second)
                        ++kept;
                }
            }
        }
        if (!head.last || !tailFirst || *head.last >= *tailFirst) return kept;
        // Gaps of unread keys, each open at both ends, split breadth-first by probes; a gap
        // split many times over lies within damage, and the probes are bounded in all.
        struct Gap {
            std::string lo, hi;
            int depth;
        };
        std::deque<Gap> gaps{{*head.last, *tailFirst, 0}};
        for (int probes = 0; probes < 4096 && !gaps.empty(); ++probes) {
            Gap g = std::move(gaps.front());
            gaps.pop_front();
            if (g.depth > 40) continue;
            auto mid = between(g.lo, g.hi);
            if (!mid) continue;
            ScanResult r = scanRange(&*mid, &g.hi, out, kept);
            gaps.push_back({g.lo, *mid, g.depth + 1});
            if (!r.last && !r.clean) gaps.push_back({*mid, g.hi, g.depth + 1});  // the probe landed on damage
            else if (r.last && !r.clean) gaps.push_back({*r.last, g.hi, g.depth + 1});
        }
        return kept;
    }

    // The values of a store this run must not write. False (with the reason) when none can be read.
    bool loadReadOnly(const std::filesystem::path& path, KeyMap<Value>& out, std::string& reason) {
        int rc = openForReading(path);
        if (rc != SQLITE_OK) {
            reason = sqlite3_errstr(rc);
            return false;
        }
        if (!readableSchema()) {
            reason = "it holds no table of preferences this build can read";
            detach();
            return false;
        }
        bool complete = false;
        readRows(out, complete);
        detach();
        if (!complete) reason = "some of its rows could not be read";
        return true;
    }

    // Rows of a damaged store of ours (already moved aside to `path`) that still read back.
    int salvage(const std::filesystem::path& path, KeyMap<Value>& out) {
        if (openForReading(path) != SQLITE_OK) return 0;
        bool complete = false;
        int kept = readableSchema() ? readRows(out, complete) : 0;
        detach();
        return kept;
    }

    // Renames the file and its side files to <file>.corrupt-<UTC time>[-n]. A side file that
    // cannot be moved is removed: a stale WAL next to a fresh database would be replayed into it.
    bool moveAside(const std::filesystem::path& path, std::filesystem::path& target, std::string& error) {
        std::error_code ec;
        std::string base = path.string() + ".corrupt-" + utcStamp();
        target = base;
        for (int n = 2; std::filesystem::exists(target, ec) || std::filesystem::exists(target.string() + "-wal", ec);
             ++n)
            target = base + "-" + std::to_string(n);
        std::filesystem::rename(path, target, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        for (const char* side : kSideFiles) {
            std::filesystem::path from = path.string() + side;
            if (!std::filesystem::exists(from, ec)) continue;
            std::filesystem::rename(from, target.string() + side, ec);
            if (ec) std::filesystem::remove(from, ec);
            if (ec) {
                error = "cannot move or remove " + quoted(from) + ": " + ec.message();
                return false;
            }
        }
        return true;
    }

    bool stepAll(std::string& error) {
        auto run = [&](sqlite3_stmt* s) {
            int rc = sqlite3_step(s);
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            return rc == SQLITE_DONE || rc == SQLITE_ROW;
        };
        if (!run(begin.get())) return error = sqlite3_errmsg(db), false;
        if (committed.clearAll && !run(eraseAll.get())) return error = sqlite3_errmsg(db), false;
        for (auto& [key, v] : committed.keys) {
            sqlite3_stmt* s = v ? upsert.get() : erase.get();
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (v) {
                sqlite3_bind_int(s, 2, static_cast<int>(v->kind));
                sqlite3_bind_int(s, 3, v->bits);
            }
            if (!run(s)) return error = sqlite3_errmsg(db), false;
        }
        if (!run(commit.get())) return error = sqlite3_errmsg(db), false;
        return true;
    }

    bool flush() {
        if (!db || committed.empty()) return true;
        std::string error;
        if (!stepAll(error)) {
            if (!sqlite3_get_autocommit(db)) {
                sqlite3_step(rollback.get());
                sqlite3_reset(rollback.get());
            }
            if (!flushFailing)
                Diag::Error("PreferenceStore: could not save " + std::to_string(committed.size()) +
                            " change(s) to " + quoted(file) + " (" + error +
                            "); keeping them in memory and retrying at the next flush");
            flushFailing = true;
            return false;
        }
        committed.reset();
        if (flushFailing) Diag::Info("PreferenceStore: saving to " + quoted(file) + " works again");
        flushFailing = false;
        return true;
    }
};

PreferenceDatabase::PreferenceDatabase() : impl_(std::make_unique<Impl>()) {}

PreferenceDatabase::~PreferenceDatabase() { Close(); }

bool PreferenceDatabase::Open(const std::filesystem::path& directory) {
    Impl& m = *impl_;
    if (m.groupDepth > 0) {
        Diag::Error("PreferenceStore: Open(" + quoted(directory) + ") refused while a group of writes is open");
        return false;
    }
    if (m.db) Close();
    if (m.unbackedChanges > 0)
        Diag::Warning("PreferenceStore: Open(" + quoted(directory) + ") drops " + std::to_string(m.unbackedChanges) +
                      " change(s) made while no store file was open");
    m.table.clear();
    m.committed.reset();
    m.unbackedChanges = 0;
    m.flushFailing = false;
    m.readOnly = false;
    m.file.clear();

    if (directory.empty()) {
        Diag::Error("PreferenceStore: Open() needs a directory; preferences will not be saved this run");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        Diag::Error("PreferenceStore: cannot create the folder " + quoted(directory) + " (" + ec.message() +
                    "); preferences will not be saved this run");
        return false;
    }

    // Absolute, so the name can never read as an SQLite URI ("file:...?mode=...", which this
    // SQLite build honours in plain file names).
    std::filesystem::path path = std::filesystem::absolute(directory, ec) / kFileName;
    if (ec) {
        Diag::Error("PreferenceStore: cannot resolve the folder " + quoted(directory) + " (" + ec.message() +
                    "); preferences will not be saved this run");
        return false;
    }
    std::string reason;
    Impl::Outcome o = m.attach(path, reason);
    bool exists = std::filesystem::is_regular_file(path, ec);
    if (o == Impl::Outcome::Newer || o == Impl::Outcome::ReadOnly || (o == Impl::Outcome::Failed && exists)) {
        // Never discard what the player has: use the values read-only for this run.
        KeyMap<Value> loaded;
        std::string why;
        if (m.loadReadOnly(path, loaded, why)) {
            m.table = std::move(loaded);
            m.readOnly = true;
            m.file = path;
            Diag::Warning("PreferenceStore: " + quoted(path) + " " + reason + "; loaded its " +
                          std::to_string(m.table.size()) + " value(s) read-only" + (why.empty() ? "" : " (" + why + ")") +
                          ": changes will not be saved this run");
            return false;
        }
        if (o == Impl::Outcome::Newer) {
            Diag::Error("PreferenceStore: " + quoted(path) + " " + reason + " and cannot be read (" + why +
                        "); it is kept as it is; preferences will not be saved this run");
            return false;
        }
    }
    if (o == Impl::Outcome::Unusable) {
        std::filesystem::path target;
        std::string error;
        if (!m.moveAside(path, target, error)) {
            Diag::Error("PreferenceStore: " + quoted(path) + " " + reason + " and cannot be moved aside (" + error +
                        "); preferences will not be saved this run");
            return false;
        }
        KeyMap<Value> salvaged;
        int kept = m.salvage(target, salvaged);
        std::string why = reason;
        o = m.attach(path, reason);
        if (o == Impl::Outcome::Ok && kept > 0) {
            for (auto& [key, v] : salvaged) m.write(key, v);
            m.flush();
            Diag::Error("PreferenceStore: " + quoted(path) + " " + why + "; moved it to " + quoted(target) +
                        " and started a fresh store with the " + std::to_string(kept) + " row(s) that could still be read");
        } else {
            Diag::Error("PreferenceStore: " + quoted(path) + " " + why + "; moved it to " + quoted(target) +
                        " and started a fresh store");
        }
    }
    if (o != Impl::Outcome::Ok) {
        Diag::Error("PreferenceStore: cannot use " + quoted(path) + " (" + reason +
                    "); preferences will not be saved this run");
        m.table.clear();
        return false;
    }
    return true;
}

void PreferenceDatabase::Close() {
    Impl& m = *impl_;
    if (m.groupDepth > 0) {
        Diag::Error("PreferenceStore: Close() while a group of writes is open; its " +
                    std::to_string(m.group.size()) + " change(s) are not saved");
        m.group.reset();
        m.groupDepth = 0;
    }
    if (m.readOnly) {
        m.readOnly = false;
        m.file.clear();
    }
    if (!m.db) return;
    if (!m.flush())
        Diag::Error("PreferenceStore: closed " + quoted(m.file) + " with " + std::to_string(m.committed.size()) +
                    " change(s) that could not be saved");
    m.committed.reset();
    m.detach();
    m.file.clear();
    m.unbackedChanges = 0;
    m.flushFailing = false;
}

bool PreferenceDatabase::IsOpen() const { return impl_->db != nullptr; }

bool PreferenceDatabase::IsReadOnly() const { return impl_->readOnly; }

std::filesystem::path PreferenceDatabase::FilePath() const { return impl_->file; }

int32_t PreferenceDatabase::GetInt(std::string_view key) const {
    const Value* v = impl_->find(key);
    return v && v->kind == Kind::Int ? v->bits : 0;
}

float PreferenceDatabase::GetFloat(std::string_view key) const {
    const Value* v = impl_->find(key);
    return v && v->kind == Kind::Float ? std::bit_cast<float>(v->bits) : 0.0f;
}

void PreferenceDatabase::SetInt(std::string_view key, int32_t value) { impl_->write(key, Value{Kind::Int, value}); }

void PreferenceDatabase::SetFloat(std::string_view key, float value) {
    impl_->write(key, Value{Kind::Float, std::bit_cast<int32_t>(value)});
}

bool PreferenceDatabase::HasKey(std::string_view key) const { return impl_->find(key) != nullptr; }

void PreferenceDatabase::DeleteKey(std::string_view key) {
    Impl& m = *impl_;
    auto it = m.table.find(key);
    if (it == m.table.end()) return;  // nothing in memory means nothing on disk either
    m.table.erase(it);
    m.record(key, std::nullopt);
}

void PreferenceDatabase::DeleteAll() {
    Impl& m = *impl_;
    m.table.clear();
    if (!m.db) {
        ++m.unbackedChanges;
        return;
    }
    (m.groupDepth > 0 ? m.group : m.committed).wipe();
}

int PreferenceDatabase::KeyCount() const { return static_cast<int>(impl_->table.size()); }

bool PreferenceDatabase::Flush() { return impl_->flush(); }

bool PreferenceDatabase::HasUnsavedChanges() const { return !impl_->committed.empty() || !impl_->group.empty(); }

bool PreferenceDatabase::LastFlushFailed() const { return impl_->flushFailing; }

void PreferenceDatabase::BeginGroup() { ++impl_->groupDepth; }

void PreferenceDatabase::CommitGroup() {
    Impl& m = *impl_;
    if (m.groupDepth == 0) {
        Diag::Error("PreferenceStore: CommitGroup() without a matching BeginGroup(); ignored");
        return;
    }
    if (--m.groupDepth == 0) m.committed.absorb(std::move(m.group));
}

int PreferenceDatabase::GroupDepth() const { return impl_->groupDepth; }

}  // namespace engine
