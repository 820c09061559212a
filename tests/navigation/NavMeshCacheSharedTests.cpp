// Copies of the game started together (or the test runner's side-by-side runs) bake the same
// scene at once and all write its cache file: every one must write it without a word, and the
// file left behind must load.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "navigation/NavTestSupport.h"

using namespace engine;

namespace {

TEST(NavMeshCacheShared, ProcessesBakingOneSceneTogetherAllWriteItsCache) {
    constexpr int kProcesses = 8;
    LogRouter::SetEchoToStderr(false);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string dir = navtest::FreshCacheDir("shared-" + std::to_string(round));
        int gate[2], report[2];
        ASSERT_EQ(pipe(gate), 0);
        ASSERT_EQ(pipe(report), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(gate[1]);
                close(report[0]);
                char go = 0;
                // Every child waits at the gate so the bakes, and so the writes, overlap.
                if (::read(gate[0], &go, 1) != 0) _exit(3);
                LogCapture cap;
                navtest::BlockCity city;
                NavMeshBuilder b;
                b.name = "city";
                city.AddTo(b);
                std::string said;
                if (!b.Bake(dir)) said += "child " + std::to_string(i) + ": no mesh\n";
                for (const std::string& line : cap.Diagnostics()) said += "child " + std::to_string(i) + ": " + line + "\n";
                if (!said.empty() && ::write(report[1], said.data(), said.size()) < 0) _exit(4);
                _exit(0);
            }
            children.push_back(pid);
        }
        close(gate[0]);
        close(report[1]);
        close(gate[1]);  // opens the gate for all at once
        std::string text;
        char buf[512];
        for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        close(report[0]);
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        EXPECT_EQ(text, "");

        // One whole cache file and no temporary left beside it; it loads.
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
        ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(files);
        LogCapture cap;
        navtest::BlockCity city;
        NavMeshBuilder b;
        b.name = "city";
        city.AddTo(b);
        auto loaded = b.Bake(dir);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->loadedFromCache());
        EXPECT_TRUE(cap.Diagnostics().empty()) << ::testing::PrintToString(cap.Diagnostics());
    }
    NavMesh::RemoveAllNavMeshData();
    LogRouter::SetEchoToStderr(true);
}

}  // namespace
