// Runs the fuzz entry points over seeded mutations of valid inputs, so every build exercises
// them; the libFuzzer binaries go much further.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/RandomStream.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputScript.h"
#include "fuzz/FuzzInputMap.h"
#include "fuzz/FuzzTargets.h"

namespace {

// One fuzzer's libFuzzer corpus (scene_loader: scenes, some with a prefab of their own after
// "--prefab--").
std::vector<std::string> corpus(const char* fuzzer = "scene_loader") {
    std::vector<std::string> out;
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(std::string(BRAWLER_FUZZ_CORPUS_DIR) + "/" + fuzzer))
        files.push_back(e.path());
    // Directory order is unspecified. Sorting keeps each seed at the same index, so a fixed random
    // seed yields the same mutations on every run.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// Structural characters unbalance the nesting, while 1e39 is a valid double too large for a float.
constexpr const char* kJsonTokens[] = {"{", "}", "[", "]", ",", ":", "\"", "null", "1e39", "-1", "\"A/B/C\"",
                                       "\"../x\"", "true", "\\u0000", "\"components\"", "\"prefab\""};

// Relies on Range leaving out its upper bound, or the token and character indexes could run past
// the end. That makes one or two edits per input, with default as the fourth kind.
template <size_t N>
std::string mutate(const std::string& in, engine::RandomStream& rng, const char* const (&kTokens)[N]) {
    std::string s = in;
    int edits = rng.Range(1, 3);
    // An erase can empty the string, and the next edit would then have no character to pick.
    for (int e = 0; e < edits && !s.empty(); ++e) {
        int pos = rng.Range(0, static_cast<int>(s.size()));
        switch (rng.Range(0, 4)) {
            // erase stops at the end of the string: at position 2 of "abc", a length of 7 removes
            // only the "c".
            case 0: s.erase(static_cast<size_t>(pos), static_cast<size_t>(rng.Range(1, 8))); break;
            case 1: s.insert(static_cast<size_t>(pos), kTokens[rng.Range(0, static_cast<int>(N))]); break;
            case 2: s[static_cast<size_t>(pos)] = static_cast<char>(rng.Range(0, 256)); break;
            default: {
                int from = rng.Range(0, static_cast<int>(s.size()));
                // Copies up to 12 bytes to another place: "abcdef" with from 4 and pos 1 becomes
                // "aefbcdef".
                s.insert(static_cast<size_t>(pos), s.substr(static_cast<size_t>(from), 12));
            }
        }
    }
    return s;
}

TEST(FuzzReplay, SceneLoaderSurvivesMutatedScenes) {
    engine::RandomStream rng(20261223u);
    auto seeds = corpus();
    ASSERT_GE(seeds.size(), 4u);
    // The seeds run unchanged first, so a failure here is not blamed on a mutation.
    for (auto& seed : seeds) ASSERT_EQ(FuzzSceneLoader(reinterpret_cast<const uint8_t*>(seed.data()), seed.size()), 0);
    // Results are ignored because a refusal is a valid outcome; a failure shows as a crash or a
    // hang. Seeds take turns, so four would get 750 mutations each.
    for (int i = 0; i < 3000; ++i) {
        const std::string& seed = seeds[static_cast<size_t>(i) % seeds.size()];
        std::string input = mutate(seed, rng, kJsonTokens);
        FuzzSceneLoader(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}

// Each entry point over its corpus as it is, then over seeded mutations of it.
template <size_t N>
void Replay(int (*entry)(const uint8_t*, size_t), const char* fuzzer, int mutations, uint32_t seed,
            const char* const (&tokens)[N]) {
    engine::RandomStream rng(seed);
    auto seeds = corpus(fuzzer);
    // Also guards the modulo below, which would divide by zero on an empty corpus.
    ASSERT_GE(seeds.size(), 2u) << fuzzer;
    for (auto& s : seeds) ASSERT_EQ(entry(reinterpret_cast<const uint8_t*>(s.data()), s.size()), 0) << fuzzer;
    for (int i = 0; i < mutations; ++i) {
        std::string input = mutate(seeds[static_cast<size_t>(i) % seeds.size()], rng, tokens);
        entry(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}

constexpr const char* kScriptTokens[] = {" ", "\n", "+", "s", "0.5s", "-1", "1e39", "nan", "inf", "#", "press",
                                         "tap", "hold", "touch down", "pad axis leftx", "Jump", "99999999999",
                                         "\t", "\r", "axis Horizontal"};
// Tokens are inserted as C strings and end at their first zero byte; zeros can come from the
// random byte edit instead.
constexpr const char* kStoreTokens[] = {"SQLite format 3", "preferences", "\xff\xff\xff\xff", "\x01\x02",
                                        "CREATE TABLE", "\x0d", "\x05", "\x0a"};

// Each store input costs a few synced writes, so fewer of them.
TEST(FuzzReplay, StoreSurvivesDamagedFiles) { Replay(FuzzStore, "store", 100, 20261225u, kStoreTokens); }

// The corpus must reach past the parsers, or the mutations only ever test refusals.
TEST(FuzzReplay, InputScriptSurvivesMutatedScripts) {
    Replay(FuzzInputScript, "input_script", 1500, 20261226u, kScriptTokens);
    // Sets the map explicitly, so that the check does not lean on state left by Replay.
    ASSERT_TRUE(engine::Input::LoadMapFromText(kFuzzInputMap, "fuzz-input.json"));
    for (auto& s : corpus("input_script")) {
        EXPECT_TRUE(engine::InputScript::LoadText(s, "corpus.txt")) << s;
        // A loaded script stays active until it ends or is stopped, so each is stopped before the
        // next is loaded.
        engine::InputScript::Stop();
    }
}
TEST(FuzzReplay, InputMapSurvivesMutatedMaps) {
    Replay(FuzzInputMap, "input_map", 1500, 20261227u, kJsonTokens);
    for (auto& s : corpus("input_map")) {
        // A new map for each file keeps entries of the previous one out of the result.
        engine::InputMap map;
        EXPECT_TRUE(engine::InputMap::Parse(s, "corpus.json", map)) << s;
    }
}

}  // namespace
