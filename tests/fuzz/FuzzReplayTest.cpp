// Runs the fuzz entry points over seeded mutations of valid inputs, so every build exercises
// them; the libFuzzer binaries go much further.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/RandomStream.h"
#include "fuzz/FuzzTargets.h"

namespace {

// The libFuzzer corpus: scenes, some with a prefab of their own after "--prefab--".
std::vector<std::string> corpus() {
    std::vector<std::string> out;
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(std::string(BRAWLER_FUZZ_CORPUS_DIR) + "/scene_loader"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

std::string mutate(const std::string& in, engine::RandomStream& rng) {
    std::string s = in;
    static const char* kTokens[] = {"{", "}", "[", "]", ",", ":", "\"", "null", "1e39", "-1", "\"A/B/C\"",
                                    "\"../x\"", "true", "\\u0000", "\"components\"", "\"prefab\""};
    int edits = rng.Range(1, 3);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        int pos = rng.Range(0, static_cast<int>(s.size()));
        switch (rng.Range(0, 4)) {
            case 0: s.erase(static_cast<size_t>(pos), static_cast<size_t>(rng.Range(1, 8))); break;
            case 1: s.insert(static_cast<size_t>(pos), kTokens[rng.Range(0, 16)]); break;
            case 2: s[static_cast<size_t>(pos)] = static_cast<char>(rng.Range(0, 256)); break;
            default: {
                int from = rng.Range(0, static_cast<int>(s.size()));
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
    for (auto& seed : seeds) ASSERT_EQ(FuzzSceneLoader(reinterpret_cast<const uint8_t*>(seed.data()), seed.size()), 0);
    for (int i = 0; i < 3000; ++i) {
        const std::string& seed = seeds[static_cast<size_t>(i) % seeds.size()];
        std::string input = mutate(seed, rng);
        FuzzSceneLoader(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}

}  // namespace
