/*
 * Forwards class-wide preference calls to a single PreferenceDatabase built on first use, and
 * works out the per-user folder for it. The forwarding functions add no checks or state of their
 * own, so rules and return values are those of the database. Computing the default folder neither
 * creates it nor opens the store; a caller passes the result to Open.
 */
#include "engine/storage/PreferenceStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kAppFolder = "BigCityBrawler";

PreferenceDatabase& store() {
    // The store flushes from its destructor at exit and may write a diagnostic then. Touching
    // the log first makes its state outlive this object (statics die in reverse order).
    static const int touchLog = Diag::ErrorCount();
    (void)touchLog;
    // Built on the first call of this function; it must stay below the log touch for the exit
    // order to hold.
    static PreferenceDatabase db;
    return db;
}

}  // namespace

// With XDG_DATA_HOME=/data the result is /data/BigCityBrawler; with only HOME=/home/u it is
// /home/u/.local/share/BigCityBrawler.
std::filesystem::path PreferenceStore::DefaultDirectory() {
    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / kAppFolder;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] != '\0') {
        // An empty HOME counts as unset, so the password database is asked next.
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        // Copied at once, because getpwuid returns storage that a later call may overwrite.
        home = pw->pw_dir;
    }
    if (home.empty()) {
        Diag::Warning("PreferenceStore: neither XDG_DATA_HOME nor HOME is set; using the folder "
                      "'" + std::string(kAppFolder) + "' under the working directory");
        return std::filesystem::current_path() / kAppFolder;
    }
    return std::filesystem::path(home) / ".local" / "share" / kAppFolder;
}

bool PreferenceStore::Open(const std::filesystem::path& directory) { return store().Open(directory); }
void PreferenceStore::Close() { store().Close(); }
bool PreferenceStore::IsOpen() { return store().IsOpen(); }
std::filesystem::path PreferenceStore::FilePath() { return store().FilePath(); }

int32_t PreferenceStore::GetInt(std::string_view key) { return store().GetInt(key); }
float PreferenceStore::GetFloat(std::string_view key) { return store().GetFloat(key); }
void PreferenceStore::SetInt(std::string_view key, int32_t value) { store().SetInt(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { store().SetFloat(key, value); }
bool PreferenceStore::HasKey(std::string_view key) { return store().HasKey(key); }
void PreferenceStore::DeleteKey(std::string_view key) { store().DeleteKey(key); }
void PreferenceStore::DeleteAll() { store().DeleteAll(); }

bool PreferenceStore::Flush() { return store().Flush(); }
bool PreferenceStore::HasUnsavedChanges() { return store().HasUnsavedChanges(); }

void PreferenceStore::BeginGroup() { store().BeginGroup(); }
void PreferenceStore::CommitGroup() { store().CommitGroup(); }

PreferenceDatabase& PreferenceStore::Database() { return store(); }

}  // namespace engine
