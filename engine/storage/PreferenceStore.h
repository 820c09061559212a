#pragma once
// The persistent key-value store as game code calls it: class-wide, over one store that the
// application opens at start-up (PreferenceStore::Open(--data-dir or DefaultDirectory())).
//
// Before Open() the store lives in memory only, so game code under unit test needs no disk.
// Every rule of kinds, groups and failures is PreferenceDatabase's (see there); in short:
//  - GetInt/GetFloat of an absent key yield 0 / 0.0f; of a key that holds the other kind, too.
//  - Set* changes memory at once; Flush() writes every change since the last flush in one
//    transaction. The engine flushes at the end of each frame that changed something and on
//    application pause and close; game code never needs to.
//  - Writes that belong together (coins down, item owned) go inside a Group, so they reach the
//    file together or not at all.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "engine/storage/PreferenceDatabase.h"

namespace engine {

class PreferenceStore {
public:
    // $XDG_DATA_HOME/BigCityBrawler, else ~/.local/share/BigCityBrawler.
    static std::filesystem::path DefaultDirectory();

    static bool Open(const std::filesystem::path& directory);
    static void Close();
    static bool IsOpen();
    static std::filesystem::path FilePath();

    static int32_t GetInt(std::string_view key);
    static float GetFloat(std::string_view key);
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    static bool Flush();
    static bool HasUnsavedChanges();

    static void BeginGroup();
    static void CommitGroup();

    // BeginGroup for the lifetime of the object, CommitGroup when it ends.
    class Group {
    public:
        Group() { PreferenceStore::BeginGroup(); }
        ~Group() { PreferenceStore::CommitGroup(); }
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
    };

    // The store behind the facade (engine wiring, tools, tests).
    static PreferenceDatabase& Database();
};

}  // namespace engine
