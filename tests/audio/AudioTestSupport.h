#pragma once
// A scene with the audio module on the null device, and clips made in code.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scene/SceneModule.h"
#include "support/SceneFixture.h"

namespace test {

// A silent mono clip of exactly `seconds` at 8 kHz (the sample count divides evenly).
inline std::shared_ptr<engine::AudioClip> MakeClip(const std::string& name, double seconds, int channels = 1) {
    const int frequency = 8000;
    auto frames = static_cast<size_t>(seconds * frequency + 0.5) * static_cast<size_t>(channels);
    return engine::AudioClip::Create(name, std::vector<int16_t>(frames, 0), channels, frequency);
}

class AudioFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::EngineConfig config;
        config.headless = true;
        engine::ModuleRegistry::InstallAll(config);
        engine::AudioDevice::Open(config);
        engine::AudioListener::volume = 1;
        engine::AudioListener::pause = false;
        log.Clear();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::AudioListener::volume = 1;
        engine::AudioListener::pause = false;
    }

    // A source on a new active object, with its own clip set (not yet playing).
    engine::AudioSource* MakeSource(const std::string& objectName, std::shared_ptr<engine::AudioClip> clip = nullptr) {
        engine::GameObject* go = Make(objectName);
        auto* s = go->AddComponent<engine::AudioSource>();
        if (clip) s->SetClip(std::move(clip));
        return s;
    }
};

}  // namespace test
