#pragma once
// One preference store: an in-memory table of int/float keys, optionally backed by a file.
//
// PreferenceStore (the class-wide facade game code calls) owns one of these; tests and tools
// may create their own, e.g. to read a store file the way a fresh run would.
//
// Reads and writes touch memory only, so reading keys every frame costs a hash lookup. Changes
// reach the file when Flush() runs, all of them in one transaction. Writes made between
// BeginGroup() and the matching CommitGroup() join the pending changes only at the commit, so a
// Flush inside a group never writes part of it.
//
// Until Open() succeeds (and again after Close()) the store lives in memory only: everything
// works, nothing is saved. That is how game code runs in unit tests.
//
// Kinds: a key holds one int or one float. Writing either kind replaces whatever the key held.
// Reading the other kind behaves as if the key were absent for that kind (GetInt on a float key
// yields 0, GetFloat on an int key yields 0.0f); HasKey is true for either kind.
//
// Failures never reach the caller as crashes or exceptions, and never throw away what can be
// read: a store file that is damaged, is not a database or holds another schema is moved aside
// and replaced by a fresh one holding every row that still read back from it; a store written
// by a newer build, or one this run can only read (a read-only file or folder), is kept as it
// is and its values are used read-only (IsReadOnly(): changes live in memory only, not saved);
// a flush that fails keeps its changes in memory and tries again at the next flush. Each case
// writes one engine diagnostic naming the file.
//
// Not thread-safe: the game's main thread owns the store.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PreferenceDatabase {
public:
    // Name of the store file inside the directory given to Open().
    static constexpr const char* kFileName = "prefs.sqlite";

    PreferenceDatabase();
    ~PreferenceDatabase();  // Close()
    PreferenceDatabase(const PreferenceDatabase&) = delete;
    PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;

    // Attaches the store to <directory>/prefs.sqlite, creating folders and file as needed, and
    // loads its keys. Whatever the in-memory table held before is replaced (a warning names the
    // number of unsaved changes dropped). An already open file is flushed and closed first.
    // Returns false (after one diagnostic) when changes will not be saved: no file could be used
    // (the store then stays in memory, empty), or the file can only be read (its values are
    // loaded, IsReadOnly() is true). Refused while a group is open.
    bool Open(const std::filesystem::path& directory);
    // Flushes and detaches the file. The in-memory values stay readable; later writes are not
    // saved unless Open() is called again. A group still open is abandoned: its changes are not
    // written (a group is all or nothing), with one diagnostic.
    void Close();
    bool IsOpen() const;
    // The values came from a store file this run cannot write (a newer build's, or read-only).
    bool IsReadOnly() const;
    // The store file (also one read read-only); empty while the store lives in memory only.
    std::filesystem::path FilePath() const;

    int32_t GetInt(std::string_view key) const;  // absent (or a float key): 0
    float GetFloat(std::string_view key) const;  // absent (or an int key): 0.0f
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);  // any float, NaN and infinities included
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    int KeyCount() const;

    // Writes every committed change in one transaction. True when the file now holds every
    // committed change (also when there was nothing to do, or no file is open, in which case
    // there is nothing to save). False after a failure: the changes stay pending for the next
    // call. Only the first failure of a run of failures writes a diagnostic.
    bool Flush();
    // Committed changes not yet on disk, or an open group with changes.
    bool HasUnsavedChanges() const;
    // True from a failed flush until the next successful one.
    bool LastFlushFailed() const;

    // Groups nest; only the outermost CommitGroup hands the group's changes to the next flush.
    void BeginGroup();
    void CommitGroup();
    int GroupDepth() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
