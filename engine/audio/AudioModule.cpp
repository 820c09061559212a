// Starts the sound device and puts the audio update into the frame, after the late step so the
// listener follows the camera where it was placed this frame.
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSourceRegistry.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

// Built on first call, so a caller running during static initialisation still finds a constructed
// list. The pointers are not owned.
std::vector<AudioSource*>& registry() {
    static std::vector<AudioSource*> r;
    return r;
}

class AudioSystem final : public EngineSystem {
public:
    const char* SystemName() const override { return "audio"; }
    void AfterLateUpdate() override { Update(Time::unscaledDeltaTime()); }
    // Updates with zero seconds, so the new hold reaches the voices at once and no playback time
    // passes.
    void ApplicationPause(bool paused) override {
        appPaused_ = paused;
        Update(0);
    }

private:
    void Update(double realSeconds) {
        float listenerVolume = std::isfinite(AudioListener::volume) ? std::clamp(AudioListener::volume, 0.f, 1.f) : 1.f;
        // Sources leave this factor out of the gain they give their voices, so it is applied here
        // and counts once.
        AudioDevice::backend().SetListenerGain(listenerVolume);
        AudioListener::Pose pose = AudioListener::CurrentPose();
        // Lifting one pause does not resume sound while the other still holds.
        const bool hold = AudioListener::pause || appPaused_;
        // Updates never call game code, so the list cannot change underneath.
        for (AudioSource* s : registry()) s->AudioUpdate(realSeconds, hold, pose);
    }
    bool appPaused_ = false;
};

class AudioModule final : public EngineModule {
public:
    const char* ModuleName() const override { return "audio"; }
    int InstallOrder() const override { return 70; }
    bool Install(const EngineConfig& config) override {
        // The system's Update uses the backend, so the device opens before the system joins the
        // loop, and Shutdown goes in reverse.
        AudioDevice::Open(config);
        FrameLoop::AddSystem(&system_);
        return true;
    }
    void Shutdown() override {
        FrameLoop::RemoveSystem(&system_);
        AudioDevice::Close();
    }

private:
    AudioSystem system_;
};

AudioModule g_module;
// Initialising this constant is what registers the module; g_module stands above it so that it is
// constructed first.
[[maybe_unused]] const bool g_registered = ModuleRegistry::Register(&g_module);

}  // namespace

void AudioSourceRegistry::Add(AudioSource* s) {
    auto& r = registry();
    // A source listed twice would advance its time twice per frame.
    if (std::find(r.begin(), r.end(), s) == r.end()) r.push_back(s);
}
void AudioSourceRegistry::Remove(AudioSource* s) { std::erase(registry(), s); }
const std::vector<AudioSource*>& AudioSourceRegistry::sources() { return registry(); }
void AudioSourceRegistry::ReleaseVoices(AudioSource& s) { s.ReleaseVoices(); }

}  // namespace engine
