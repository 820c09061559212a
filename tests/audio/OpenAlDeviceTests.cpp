// The real backend on OpenAL Soft's null driver: no sound card needed, every OpenAL call made.
#include <gtest/gtest.h>

#include "audio/AudioTestSupport.h"

namespace {

class OpenAlDevice : public test::AudioFixture {
protected:
    void TearDown() override {
        test::AudioFixture::TearDown();
        engine::EngineConfig config;
        config.headless = true;
        engine::AudioDevice::Open(config);  // back to the null device for the other tests
    }
};

TEST_F(OpenAlDevice, HeadlessOpenAlPicksTheNullDriverAndPlays) {
    engine::EngineConfig config;
    config.headless = true;
    config.options["audio"] = "openal";
    engine::AudioDevice::Open(config);
    ASSERT_STREQ(engine::AudioDevice::backendName(), "openal");

    engine::AudioSource* s = MakeSource("s", test::MakeClip("tone", 0.25));
    auto stereo = test::MakeClip("stereo", 0.1, 2);
    s->Play();
    s->PlayOneShot(stereo);
    EXPECT_EQ(engine::AudioDevice::activeVoices(), 2);
    Step(6);
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_EQ(engine::AudioDevice::activeVoices(), 1);
    Step(9);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(engine::AudioDevice::activeVoices(), 0);
    s->loop = true;
    s->Play();
    // Closing the device under a playing source leaves it consistent.
    engine::AudioDevice::Close();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(log.Diagnostics().empty() || !log.HasDiagnosticContaining("refused"));
}

TEST_F(OpenAlDevice, AnUnknownChoiceFallsBackToNull) {
    engine::EngineConfig config;
    config.headless = true;
    config.options["audio"] = "dsp";
    engine::AudioDevice::Open(config);
    EXPECT_STREQ(engine::AudioDevice::backendName(), "null");
    EXPECT_TRUE(log.HasDiagnosticContaining("unknown option audio='dsp'"));
}

}  // namespace
