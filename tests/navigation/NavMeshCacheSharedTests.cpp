// Copies of the game started together (or the test runner's side-by-side runs) bake the same
// scene at once and all write its cache file: every one must write it without a word, and the
// file left behind must load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "navigation/NavTestSupport.h"
#include "support/RunTogether.h"

using namespace engine;

namespace {

NavMeshBuilder CityBuilder() {
    navtest::BlockCity city;
    NavMeshBuilder b;
    b.name = "city";
    city.AddTo(b);
    return b;
}

TEST(NavMeshCacheShared, ProcessesBakingOneSceneTogetherAllWriteItsCache) {
    LogRouter::SetEchoToStderr(false);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string dir = navtest::FreshCacheDir("shared-" + std::to_string(round));
        const std::string said = test::RunTogether(8, [&](int i) {
            const std::string who = "child " + std::to_string(i) + ": ";
            std::string problems;
            LogCapture cap;
            if (!CityBuilder().Bake(dir)) problems += who + "no mesh\n";
            for (const std::string& line : cap.Diagnostics()) problems += who + line + "\n";
            return problems;
        });
        EXPECT_EQ(said, "");

        // One whole cache file and no temporary left beside it; it loads.
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
        ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(files);
        LogCapture cap;
        auto loaded = CityBuilder().Bake(dir);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->loadedFromCache());
        EXPECT_TRUE(cap.Diagnostics().empty()) << ::testing::PrintToString(cap.Diagnostics());
    }
    NavMesh::RemoveAllNavMeshData();
    LogRouter::SetEchoToStderr(true);
}

}  // namespace
