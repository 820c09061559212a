// The clip player: play, stop, cross-fade, per-clip speed (negative too), time and weight.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AnimationTestRig.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace animtest;

namespace {

// Gives each test a fresh object with three clips, each moving along its own axis, so the position
// shows which clip is acting. Slide and Rise stop at their end, while Spin loops every 0.5 s along
// z.
class ClipPlayerTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        go = Make("Pointer");
        player = go->AddComponent<Animation>();
        // "Slide" moves the object 0 -> 1 m along x in 1 s; "Rise" 0 -> 2 m along y.
        player->AddClip(MoveClip("Slide", "", {0, 0, 0}, {1, 0, 0}, 1.0f, WrapMode::Once));
        player->AddClip(MoveClip("Rise", "", {0, 0, 0}, {0, 2, 0}, 1.0f, WrapMode::Once));
        player->AddClip(MoveClip("Spin", "", {0, 0, 0}, {0, 0, 1}, 0.5f, WrapMode::Loop));
    }
    // Only Slide moves along x, so this reads its progress directly: its 1 m in 1 s makes metres,
    // seconds and normalized time the same number.
    float X() { return go->transform()->localPosition().x; }
    GameObject* go = nullptr;
    Animation* player = nullptr;
};

TEST_F(ClipPlayerTest, SpeedScalesPlaybackAndNegativeSpeedPlaysBackward) {
    struct Row { float speed; };
    for (Row r : {Row{1.0f}, Row{2.0f}, Row{0.5f}, Row{-1.0f}, Row{-2.0f}}) {
        // The player and its states are shared by all rows, so each run is stopped before the next
        // speed is tried.
        player->Stop();
        player->operator[]("Slide").speed = r.speed;
        ASSERT_TRUE(player->Play("Slide"));
        // Short enough that even speed 2 or -2 is only half-way through the clip, so it must still
        // be playing.
        const int frames = 15;  // 0.25 s
        Step(frames);
        float elapsed = frames / 60.0f * std::abs(r.speed);
        // Backward playback starts from the clip's end. At speed -2, 0.25 s covers 0.5 s of clip
        // and leaves x at 1 - 0.5 = 0.5; at 0.5 it has only reached 0.125.
        float expected = r.speed > 0 ? elapsed : 1.0f - elapsed;
        SCOPED_TRACE(::testing::Message() << "speed " << r.speed);
        EXPECT_NEAR(X(), expected, 1e-4f);
        EXPECT_NEAR((*player)["Slide"].normalizedTime(), expected, 1e-4f);
        EXPECT_TRUE(player->IsPlaying("Slide"));
        // It ends at the far end, stops, and the last pose stays.
        Step(static_cast<int>(std::ceil(60.0f / std::abs(r.speed))));
        // The frames just stepped cover a whole clip on their own (30 at speed 2, 120 at 0.5), so
        // with the first 15 the end has surely been passed.
        EXPECT_FALSE(player->IsPlaying("Slide"));
        EXPECT_FALSE(player->isPlaying());
        EXPECT_NEAR(X(), r.speed > 0 ? 1.0f : 0.0f, 1e-5f);
    }
}

TEST_F(ClipPlayerTest, TimeAndNormalizedTimeCanBeSetWhilePlaying) {
    player->Play("Slide");
    (*player)["Slide"].SetNormalizedTime(0.5f);
    (*player)["Slide"].speed = 0.0f;
    // With speed 0 the clock stands still, so the pose can only come from the time that was set.
    // The state still has to be sampled while frozen.
    Step(3);
    EXPECT_NEAR(X(), 0.5f, 1e-5f);
    (*player)["Slide"].time = 0.8f;
    Step(1);
    EXPECT_NEAR(X(), 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ((*player)["Slide"].length(), 1.0f);
}

TEST_F(ClipPlayerTest, PlayStopsTheOthersAndCrossFadeBlends) {
    player->Play("Slide");
    Step(6);
    player->Play("Rise");
    // Checked before any Step: Play stops the other clip at once instead of on the next frame.
    EXPECT_FALSE(player->IsPlaying("Slide"));
    EXPECT_TRUE(player->IsPlaying("Rise"));

    player->Stop();
    go->transform()->SetLocalPosition(Vector3::zero());
    (*player)["Spin"].speed = 0.0f;
    // Spin and Slide are both held at speed 0, so only the weights change during the fade and
    // neither clip can end by itself.
    player->Play("Spin");
    (*player)["Slide"].speed = 0.0f;
    Step(1);
    player->CrossFade("Slide");  // default fade
    ASSERT_TRUE(player->IsPlaying("Spin"));
    const int frames = 9;  // half of the 0.3 s fade
    Step(frames);
    // 9 frames are 0.15 s, which over a 0.3 s fade gives a weight of 0.5. The two weights are
    // expected to add up to 1 throughout.
    float w = frames / 60.0f / Animation::kDefaultFade;
    EXPECT_NEAR((*player)["Slide"].weight, w, 1e-4f);
    EXPECT_NEAR((*player)["Spin"].weight, 1.0f - w, 1e-4f);
    EXPECT_TRUE(player->IsPlaying("Spin"));
    // Brings the total to 29 frames, about 0.48 s, well past the end of the fade.
    Step(20);
    EXPECT_FALSE(player->IsPlaying("Spin"));  // faded out, stopped
    EXPECT_TRUE(player->IsPlaying("Slide"));
    EXPECT_NEAR((*player)["Slide"].weight, 1.0f, 1e-6f);
}

TEST_F(ClipPlayerTest, LoopingClipKeepsPlayingAndWraps) {
    player->Play("Spin");
    Step(45);  // 0.75 s = 1.5 loops of 0.5 s
    EXPECT_TRUE(player->IsPlaying("Spin"));
    // One and a half loops leave the clip at half its path, so z is 0.5; the travel of the
    // finished loop is not added on.
    EXPECT_NEAR(go->transform()->localPosition().z, 0.5f, 1e-3f);
}

TEST_F(ClipPlayerTest, UnknownNamesAreReportedAndHarmless) {
    EXPECT_FALSE(player->Play("Nope"));
    (*player)["Nope"].speed = 3.0f;  // a detached scratch state
    player->CrossFade("Nope", 0.2f);
    EXPECT_TRUE(log.HasDiagnosticContaining("no clip named 'Nope'"));
    // Neither the failed Play nor the failed CrossFade may have started anything.
    EXPECT_FALSE(player->isPlaying());
    // Indexing an unknown name must not register a clip, so the count stays at the three added in
    // SetUp.
    EXPECT_EQ(player->GetClipCount(), 3);
}

TEST_F(ClipPlayerTest, SceneDataNamesClipsAndPlaysTheDefaultAutomatically) {
    // Clips written to a content root, referenced by path as scene data does.
    const char* tmp = std::getenv("BRAWLER_TEST_TMP");
    // Falls back to the test framework's temporary directory when the variable is unset. The text
    // is copied into the string within this expression, before the temporary it points into is
    // destroyed.
    std::string dir = std::string(tmp ? tmp : ::testing::TempDir().c_str()) + "/anim_content";
    std::filesystem::create_directories(dir + "/clips");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the scene loads it.
    std::ofstream(dir + "/clips/fade.json")
        << R"({"name": "Desc FadeIn", "length": 0.5, "curves": [{"component": "Transform", "field": "localScale.y", "keys": [[0, 0], [0.5, 1]], "interpolation": "Linear"}]})";
    Content::AddRoot(dir);
    // Keeps anything cached earlier from being used in place of the file just written.
    Assets::ClearCache();
    bool ok = Load(R"({"objects": [{"name": "Panel", "components": [
        {"type": "Animation", "fields": {"clip": "clips/fade.json", "clips": ["clips/fade.json"], "playAutomatically": true}}]}]})");
    ASSERT_TRUE(ok) << engine::SceneManager::lastError();
    GameObject* panel = scene->Find("Panel");
    ASSERT_TRUE(panel);
    // One second is twice the clip's length. No Play call is made, so reaching scale 1 proves that
    // the clip started by itself.
    Step(60);
    EXPECT_NEAR(panel->transform()->localScale().y, 1.0f, 1e-5f);
    EXPECT_FALSE(panel->GetComponent<Animation>()->isPlaying());
    // The lookup uses the name inside the clip's JSON, not the path by which the scene refers to
    // it.
    EXPECT_TRUE(panel->GetComponent<Animation>()->GetClip("Desc FadeIn"));

    // The same clip only listed: nothing can play by itself, and the scene is told so by name.
    ok = Load(R"({"objects": [{"name": "Black Screen", "components": [
        {"type": "Animation", "fields": {"clips": ["clips/fade.json"], "playAutomatically": true}}]}]})");
    ASSERT_TRUE(ok) << engine::SceneManager::lastError();
    Step(2);
    // The report must include the object's name, so the faulty entry can be found in the scene
    // data.
    EXPECT_TRUE(log.HasDiagnosticContaining("Black Screen"));
    EXPECT_TRUE(log.HasDiagnosticContaining("names no default clip"));
    EXPECT_FALSE(scene->Find("Black Screen")->GetComponent<Animation>()->isPlaying());
}

}  // namespace
