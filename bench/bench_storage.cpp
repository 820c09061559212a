// Preference store: the per-frame read game code does, and the end-of-frame flush.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/Storage.h"

namespace {

// A store file in a scratch folder holding 50 keys, named like the game's.
struct BenchStore {
    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-prefs-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
        for (int i = 0; i < 50; ++i) keys.push_back("Weapon Bought" + std::to_string(i));
        db.Open(dir);
        for (size_t i = 0; i < keys.size(); ++i) db.SetInt(keys[i], static_cast<int>(i));
        db.Flush();
    }
    ~BenchStore() {
        db.Close();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    std::vector<std::string> keys;
    engine::PreferenceDatabase db;
};

void BM_PreferenceGetInt_50Keys(benchmark::State& state) {
    BenchStore s;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.db.GetInt(s.keys[i]));
        if (++i == s.keys.size()) i = 0;
    }
}
BENCHMARK(BM_PreferenceGetInt_50Keys);

void BM_PreferenceFlush_OneChangedKey(benchmark::State& state) {
    BenchStore s;
    int value = 0;
    for (auto _ : state) {
        s.db.SetInt("Sikka", ++value);
        if (!s.db.Flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_PreferenceFlush_OneChangedKey);

// The end-of-frame call in the common case: nothing changed.
void BM_PreferenceFlush_NothingChanged(benchmark::State& state) {
    BenchStore s;
    for (auto _ : state) benchmark::DoNotOptimize(s.db.Flush());
}
BENCHMARK(BM_PreferenceFlush_NothingChanged);

}  // namespace
