// The store as the frame loop drives it: a value set during a frame is on disk once that frame
// ends, and pausing flushes too.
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

}  // namespace

BRAWLER_COMPONENT(CoinCounter, Component) { r.Field("Add", &CoinCounter::Add); }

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

}  // namespace
