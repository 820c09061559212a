// The store as the frame loop drives it: a value set during a frame is on disk once that frame
// ends, and pausing flushes too.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "engine/scene/Reflect.h"
#include "storage/StorageTestSupport.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class CoinCounter : public Component {
public:
    int Add = 0;  // coins added in the next frame
    void Update() override {
        if (Add == 0) return;
        PreferenceStore::SetInt("Sikka", PreferenceStore::GetInt("Sikka") + Add);
        Add = 0;
    }
};

// Writes a key from its pause and close handlers, as the advert hooks and the menu do.
class LeaveMarker : public Component {
public:
    void OnApplicationPause(bool paused) override {
        if (paused) PreferenceStore::SetInt("AppOpenAdSetting", 7);
    }
    void OnApplicationQuit() override { PreferenceStore::SetFloat("SoundVolume", 0.25f); }
};

}  // namespace

BRAWLER_COMPONENT(CoinCounter, Component) { r.Field("Add", &CoinCounter::Add); }
BRAWLER_COMPONENT(LeaveMarker, Component) {}

namespace {

class PreferenceFrameTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_TRUE(PreferenceStore::Open(dir.path()));
        FrameLoop::AddSystem(&PreferenceFlushSystem::Instance());
    }
    void TearDown() override {
        FrameLoop::RemoveSystem(&PreferenceFlushSystem::Instance());
        PreferenceStore::Close();
        SceneFixture::TearDown();
    }
    // What a second reader of the same file sees: what reached disk.
    int32_t OnDisk(const char* key) {
        PreferenceDatabase reader;
        EXPECT_TRUE(reader.Open(dir.path()));
        return reader.GetInt(key);
    }
    // Runs `leave` in a child process that is then killed outright: no end of frame, no
    // destructors, no close of the store. True when the child died of the kill.
    static bool KilledAfter(const std::function<void()>& leave) {
        pid_t pid = fork();
        if (pid == 0) {
            leave();
            raise(SIGKILL);
            _exit(2);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    float OnDiskFloat(const char* key) {
        PreferenceDatabase reader;
        EXPECT_TRUE(reader.Open(dir.path()));
        return reader.GetFloat(key);
    }
    storage_test::ScratchDir dir;
};

TEST_F(PreferenceFrameTest, ValuesReachDiskAtTheEndOfTheFrameThatChangedThem) {
    auto* counter = Make("Menu")->AddComponent<CoinCounter>();
    Step();
    counter->Add = 50;
    Step();
    EXPECT_EQ(OnDisk("Sikka"), 50);
    EXPECT_FALSE(PreferenceStore::HasUnsavedChanges());
    counter->Add = 30;
    Step();
    EXPECT_EQ(OnDisk("Sikka"), 80);
}

TEST_F(PreferenceFrameTest, PauseFlushesWithinTheFrame) {
    PreferenceStore::SetInt("AppOpenAdSetting", 1);
    EXPECT_EQ(OnDisk("AppOpenAdSetting"), 0);
    FrameLoop::ApplicationPause(true);
    EXPECT_EQ(OnDisk("AppOpenAdSetting"), 1);
}

TEST_F(PreferenceFrameTest, KeysWrittenInPauseAndCloseHandlersSurviveAKillRightAfter) {
    Make("Ads")->AddComponent<LeaveMarker>();
    Step();
    ASSERT_TRUE(KilledAfter([] { FrameLoop::ApplicationPause(true); }));
    EXPECT_EQ(OnDisk("AppOpenAdSetting"), 7);
    ASSERT_TRUE(KilledAfter([] { FrameLoop::ApplicationQuit(); }));
    EXPECT_EQ(OnDiskFloat("SoundVolume"), 0.25f);
    // Only this process's own copy was written in the children; nothing here is pending.
    EXPECT_FALSE(PreferenceStore::HasUnsavedChanges());
}

}  // namespace
