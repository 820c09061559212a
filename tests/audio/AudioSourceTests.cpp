/*
 * Exercises audio sources and listeners frame by frame, using silent clips made in code. A typical
 * test builds a source through MakeSource, starts it, moves time on with Step at 60 frames a
 * second, then compares playback state, clip time, gain or the device's voice count with values
 * worked out by hand. Listener volume, listener pause and the voice count are static state shared
 * by the whole process, so the fixture puts the first two back to their defaults around each test.
 * Since nothing plays out in real time, the frame counts are exact and decide whether a check
 * lands before or after a clip's end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/AudioTestSupport.h"

namespace {

using engine::AudioListener;
using engine::AudioSource;

class Sources : public test::AudioFixture {};

TEST_F(Sources, AClipPlaysForItsLengthAtItsPitch) {
    // 0.5 s clip at 60 fps: frames until isPlaying turns false = ceil(0.5 / pitch * 60).
    struct Row {
        float pitch;
        int frames;
    } rows[] = {{1, 30}, {2, 15}, {0.5f, 60}, {1.5f, 20}};
    // Sources from earlier rows stay in the scene, so the zero voice count at the end of a row
    // also covers the rows before it.
    for (const Row& r : rows) {
        AudioSource* s = MakeSource("radio", test::MakeClip("half", 0.5));
        s->pitch = r.pitch;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        // Stops one frame short of the end. At pitch 2 that is 14 frames, which puts the clip at
        // 14 / 60 * 2 = 0.467 s of its 0.5 s.
        Step(r.frames - 1);
        EXPECT_TRUE(s->isPlaying()) << "pitch " << r.pitch;
        // time() is a position within the clip, not time elapsed, hence the factor of pitch.
        EXPECT_NEAR(s->time(), (r.frames - 1) / 60.0 * r.pitch, 1e-4) << "pitch " << r.pitch;
        Step();
        EXPECT_FALSE(s->isPlaying()) << "pitch " << r.pitch;
        EXPECT_EQ(s->time(), 0.f);
        EXPECT_EQ(engine::AudioDevice::activeVoices(), 0) << "voice freed at the end";
    }
}

TEST_F(Sources, LoopKeepsPlayingAndWraps) {
    AudioSource* s = MakeSource("engine", test::MakeClip("hum", 0.5));
    s->loop = true;
    s->Play();
    // 40 frames are 0.667 s, so the 0.5 s clip has wrapped once and stands at 0.167 s.
    Step(40);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 40 / 60.0 - 0.5, 1e-4);
}

TEST_F(Sources, StopPauseAndRestart) {
    AudioSource* s = MakeSource("radio", test::MakeClip("song", 1.0));
    s->Play();
    Step(12);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // Long enough to add 0.5 s if the pause did not hold. The position must stay at the 0.2 s
    // reached by the first 12 frames.
    Step(30);
    EXPECT_NEAR(s->time(), 0.2, 1e-4) << "paused time holds";
    s->UnPause();
    Step(6);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.3, 1e-4);
    s->Play();  // from the start again
    EXPECT_EQ(s->time(), 0.f);
    // Moves the position off zero again, so that the zero after Stop comes from Stop and not from
    // the Play before it.
    Step(3);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
    EXPECT_EQ(engine::AudioDevice::activeVoices(), 0);
}

TEST_F(Sources, OneShotsOverlapAndEndOnTheirOwn) {
    // Created ahead of the first shot so that events()[0] is that shot.
    engine::AudioPlayLog played;
    AudioSource* gun = MakeSource("Gun");
    auto shot = test::MakeClip("shot", 0.25);
    auto reload = test::MakeClip("reload", 0.5);
    gun->volume = 0.8f;
    // The scale passed here multiplies the source's volume: 0.8 * 0.5 gives the 0.4 expected in
    // the log. The next shot passes no scale and logs the full 0.8.
    gun->PlayOneShot(shot, 0.5f);
    Step(6);
    gun->PlayOneShot(shot);
    gun->PlayOneShot(reload);
    EXPECT_EQ(gun->oneShotsPlaying(), 3);
    EXPECT_FALSE(gun->isPlaying()) << "one-shots are not the own clip";
    Step(9);  // first shot: 15 frames = 0.25 s
    EXPECT_EQ(gun->oneShotsPlaying(), 2);
    Step(6);  // second shot ends at frame 21
    EXPECT_EQ(gun->oneShotsPlaying(), 1);
    // The reload began at frame 6 and lasts 30 frames, so it ends at frame 36. This step reaches
    // frame 45.
    Step(24);
    EXPECT_EQ(gun->oneShotsPlaying(), 0);
    EXPECT_EQ(engine::AudioDevice::activeVoices(), 0);

    // An assertion that ends the test, because the checks below index into the list.
    ASSERT_EQ(played.events().size(), 3u);
    EXPECT_EQ(played.Clips(), (std::vector<std::string>{"shot", "shot", "reload"}));
    EXPECT_EQ(played.events()[0].sourcePath, "Gun");
    EXPECT_TRUE(played.events()[0].oneShot);
    EXPECT_FLOAT_EQ(played.events()[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(played.events()[1].volume, 0.8f);
    EXPECT_EQ(played.events()[1].frame, played.events()[0].frame + 6);
    EXPECT_EQ(played.ClipsFrom(gun->gameObject()).size(), 3u);
}

TEST_F(Sources, StopEndsOneShotsToo) {
    AudioSource* s = MakeSource("s", test::MakeClip("own", 1));
    s->Play();
    s->PlayOneShot(test::MakeClip("extra", 1));
    // A single Stop has to release both voices, the one for the source's own clip and the one for
    // the one-shot.
    s->Stop();
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_EQ(engine::AudioDevice::activeVoices(), 0);
}

TEST_F(Sources, GainCombinesVolumeMuteListenerAndDistance) {
    engine::GameObject* cam = Make("Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, 0});
    AudioSource* s = MakeSource("emitter", test::MakeClip("loop", 1));
    // The listening point is the origin, where the camera stands, so a row's z is also its
    // distance.
    s->transform()->SetPosition({0, 0, 4});
    s->minDistance = 1;
    s->maxDistance = 10;

    // Expected gain is volume * listener * mix, where mix goes from 1 at blend 0 to minDistance /
    // distance at blend 1. The distance is held between 1 and 10, which gives 1 at z 0.5 and 1 /
    // 10 at z 40. Half blend at 4 m is 0.5 * 1 + 0.5 * 0.25 = 0.625. Mute brings the result to 0.
    struct Row {
        const char* label;
        float volume, listener, blend;
        bool mute;
        float z;  // distance along the camera's forward
        float gain;
    } rows[] = {
        {"2D ignores distance", 0.5f, 1, 0, false, 4, 0.5f},
        {"listener volume scales", 0.5f, 0.5f, 0, false, 4, 0.25f},
        {"mute", 1, 1, 0, true, 4, 0},
        {"3D inverse distance", 1, 1, 1, false, 4, 0.25f},
        {"inside min distance", 1, 1, 1, false, 0.5f, 1},
        {"beyond max distance", 1, 1, 1, false, 40, 0.1f},
        {"half blend", 1, 1, 0.5f, false, 4, 0.625f},
        {"listener at zero", 1, 0, 1, false, 4, 0},
    };
    for (const Row& r : rows) {
        s->volume = r.volume;
        s->mute = r.mute;
        s->spatialBlend = r.blend;
        s->transform()->SetPosition({0, 0, r.z});
        // A static, so the last row leaves it at 0 until the fixture's TearDown sets it back to 1.
        AudioListener::volume = r.listener;
        s->Play();
        Step();
        EXPECT_NEAR(s->effectiveGain(), r.gain, 1e-5f) << r.label;
        EXPECT_TRUE(s->isPlaying()) << r.label << ": muted and silent sources keep playing";
    }
}

TEST_F(Sources, AnAudioListenerComponentWinsOverTheMainCamera) {
    engine::GameObject* cam = Make("Camera");
    cam->SetTag("MainCamera");
    engine::GameObject* ears = Make("Ears");
    ears->transform()->SetPosition({0, 0, 2});
    AudioSource* s = MakeSource("emitter", test::MakeClip("c", 1));
    s->spatialBlend = 1;
    s->transform()->SetPosition({0, 0, 4});
    s->Play();
    Step();
    EXPECT_NEAR(s->effectiveGain(), 0.25f, 1e-5f) << "heard from the camera, 4 m away";
    // Added while the source is already playing: the next frame must take up the new listening
    // point without another Play. The gain goes from 1 / 4 to 1 / 2.
    ears->AddComponent<AudioListener>();
    Step();
    EXPECT_NEAR(s->effectiveGain(), 0.5f, 1e-5f) << "heard from the listener, 2 m away";
    EXPECT_EQ(AudioListener::CurrentPose().position.z, 2.f);
}

TEST_F(Sources, PlayOnAwakeEnableAndDisable) {
    engine::AudioPlayLog played;
    engine::GameObject* go = Make("ambience");
    // The object is inactive before the component is added, so the clip and loop flag can be set
    // before the source wakes. MakeSource would not do here, as its object is active from the
    // start.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(test::MakeClip("wind", 1));
    s->loop = true;
    EXPECT_FALSE(s->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    // Takes the clip off zero, without which the later check that it starts over would prove
    // nothing.
    Step(10);
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying()) << "disabling stops";
    s->SetEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f) << "enabled again, it starts over";
    // One entry from activating the object and one from enabling the component again.
    EXPECT_EQ(played.Clips(), (std::vector<std::string>{"wind", "wind"}));

    // The flag counts at every enabling, not just the first, so clearing it now keeps the source
    // silent below.
    s->playOnAwake = false;
    s->SetEnabled(false);
    s->SetEnabled(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sources, MisuseIsADiagnosticAndNothingPlays) {
    AudioSource* s = MakeSource("quiet", test::MakeClip("x", 1));
    s->SetEnabled(false);
    s->Play();
    s->PlayOneShot(test::MakeClip("y", 1));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_TRUE(log.HasDiagnosticContaining("AudioSource on 'quiet': Play ignored"));
    EXPECT_TRUE(log.HasDiagnosticContaining("AudioSource on 'quiet': PlayOneShot ignored"));
    s->SetEnabled(true);
    s->PlayOneShot(std::shared_ptr<engine::AudioClip>());
    EXPECT_TRUE(log.HasDiagnosticContaining("AudioSource on 'quiet': PlayOneShot with no clip"));
    // The clip is 1 s long, so 5 lies beyond its end.
    s->SetTime(5);
    EXPECT_TRUE(log.HasDiagnosticContaining("time 5.000000 is outside the clip"));
    // No clip at all: silent, no complaint (scene data leaves clips empty).
    log.Clear();
    AudioSource* empty = MakeSource("empty");
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_TRUE(log.Diagnostics().empty());
}

TEST_F(Sources, OutOfRangeSceneValuesAreNamedAndClamped) {
    ASSERT_TRUE(Load(R"({"name": "s", "objects": [{"name": "Loud", "components": [
        {"type": "AudioSource", "fields": {"volume": 3, "pitch": -1, "spatialBlend": 2}}]}]})"))
        << engine::SceneManager::lastError();
    auto* s = scene->FindByPath("Loud")->GetComponent<AudioSource>();
    // Each value lands on the nearest end of its range: volume 3 becomes 1, pitch -1 becomes 0 and
    // blend 2 becomes 1.
    EXPECT_EQ(s->volume, 1.f);
    EXPECT_EQ(s->pitch, 0.f);
    EXPECT_EQ(s->spatialBlend, 1.f);
    EXPECT_TRUE(log.HasDiagnosticContaining("AudioSource on 'Loud': volume 3.000000 is outside"));
    EXPECT_TRUE(log.HasDiagnosticContaining("AudioSource on 'Loud': pitch -1.000000 is outside"));
}

TEST_F(Sources, TimeRunsOnRealTimeAndStopsForPauses) {
    AudioSource* s = MakeSource("s", test::MakeClip("c", 2));
    s->Play();
    engine::Time::SetTimeScale(0);  // the game stands still; sound does not
    Step(6);
    EXPECT_NEAR(s->time(), 0.1, 1e-4);
    engine::Time::SetTimeScale(1);
    // From here three separate things hold the clip in turn: the listener's pause, the
    // application's pause and a pitch of 0. Each lasts 6 frames and must leave the position at 0.1
    // s.
    AudioListener::pause = true;
    Step(6);
    EXPECT_NEAR(s->time(), 0.1, 1e-4);
    AudioListener::pause = false;
    engine::FrameLoop::ApplicationPause(true);
    Step(6);
    EXPECT_NEAR(s->time(), 0.1, 1e-4);
    engine::FrameLoop::ApplicationPause(false);
    s->pitch = 0;  // held still
    Step(6);
    EXPECT_NEAR(s->time(), 0.1, 1e-4);
    s->pitch = 1;
    // The 18 held frames are not made up afterwards: 6 running frames add 0.1 s and give 0.2 s,
    // not 0.5 s.
    Step(6);
    EXPECT_NEAR(s->time(), 0.2, 1e-4);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(Sources, ANewClipStopsTheOldOneAndDestroyFreesVoices) {
    AudioSource* s = MakeSource("s", test::MakeClip("a", 1));
    s->Play();
    s->clip.asset = test::MakeClip("b", 1);  // scene code assigns the field directly
    // The direct assignment bypasses SetClip, so it takes a frame for the source to notice the
    // different clip and stop.
    Step();
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    s->PlayOneShot(test::MakeClip("c", 1));
    EXPECT_EQ(engine::AudioDevice::activeVoices(), 2);
    engine::Lifecycle::ScheduleDestroy(s->gameObject(), 0);
    // Carries out the destroy scheduled with no delay. After this only the device's count is read,
    // not the source.
    Step();
    EXPECT_EQ(engine::AudioDevice::activeVoices(), 0);
}

TEST_F(Sources, SetTimeSeeksWhilePlaying) {
    AudioSource* s = MakeSource("s", test::MakeClip("c", 1));
    s->Play();
    s->SetTime(0.75f);
    // 15 frames are exactly the 0.25 s left after the seek.
    Step(15);
    EXPECT_FALSE(s->isPlaying()) << "0.25 s were left";
}

}  // namespace

namespace {

TEST_F(Sources, TheFirstEnabledListenerHearsUntilItIsDisabled) {
    engine::GameObject* a = Make("A");
    a->transform()->SetPosition({1, 0, 0});
    auto* la = a->AddComponent<AudioListener>();
    engine::GameObject* b = Make("B");
    b->transform()->SetPosition({2, 0, 0});
    b->AddComponent<AudioListener>();
    // CurrentPose is read with no Step in between, here and below, so the choice of listener must
    // follow enabling and disabling at once. The x values 1, 2 and 0 tell which listener, or none,
    // was picked.
    EXPECT_EQ(AudioListener::CurrentPose().position.x, 1.f);
    la->SetEnabled(false);
    EXPECT_EQ(AudioListener::CurrentPose().position.x, 2.f);
    b->SetActive(false);
    EXPECT_EQ(AudioListener::CurrentPose().position.x, 0.f) << "none left, no camera: the origin";
}

}  // namespace
