// A store file from anywhere (a copied save, a disk that tore a write) must be opened, repaired
// or set aside cleanly: never a crash, and never a store that takes a write and then loses it.
// The input is the bytes of prefs.sqlite; its write-ahead log, if any, is left out, since a
// torn log is SQLite's own business and our recovery starts from the main file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/storage/PreferenceDatabase.h"
#include "fuzz/FuzzTargets.h"

namespace {

const std::filesystem::path& storeDir() {
    static const std::filesystem::path dir = [] {
        const char* base = std::getenv("BRAWLER_TEST_TMP");
        return std::filesystem::path(base ? base : "/tmp") / ("brawler-fuzz-store-" + std::to_string(getpid()));
    }();
    return dir;
}

}  // namespace

int FuzzStore(const uint8_t* data, size_t size) {
    static bool ready = [] {
        engine::LogRouter::SetEchoToStderr(false);
        return true;
    }();
    (void)ready;
    std::error_code ec;
    std::filesystem::remove_all(storeDir(), ec);
    std::filesystem::create_directories(storeDir());
    {
        std::ofstream out(storeDir() / engine::PreferenceDatabase::kFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    bool writable = false;
    {
        engine::PreferenceDatabase db;
        writable = db.Open(storeDir()) && !db.IsReadOnly();
        // Whatever rows survived are read as the game reads them.
        (void)db.GetInt("Sikka");
        (void)db.GetFloat("MusicVolume");
        (void)db.KeyCount();
        db.SetInt("fuzz.int", 1234567);
        db.SetFloat("fuzz.float", -0.5f);
        db.DeleteKey("fuzz.gone");
        if (writable && !db.Flush()) std::abort();  // an open, writable store that cannot take a write
        db.Close();
    }
    if (writable) {
        engine::PreferenceDatabase again;
        again.Open(storeDir());
        // A write the store said it kept must be there for the next run.
        if (again.GetInt("fuzz.int") != 1234567 || again.GetFloat("fuzz.float") != -0.5f) std::abort();
        again.Close();
    }
    std::filesystem::remove_all(storeDir(), ec);
    return 0;
}

#ifdef BRAWLER_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzStore(data, size); }
#endif
