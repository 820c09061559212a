// OpenAL Soft behind the audio module. Sources are placed relative to the listener with OpenAL's
// own distance model off: the module computes distance gain and the 2D/3D blend itself, so the
// null device and this one agree on every number.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kMaxVoices = 128;

class OpenAlBackend final : public AudioBackend {
public:
    bool Open() {
        device_ = alcOpenDevice(nullptr);
        if (!device_) return false;
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            if (context_) alcDestroyContext(context_);
            alcCloseDevice(device_);
            // Nulled because the destructor takes a null device_ to mean there is nothing to
            // release.
            context_ = nullptr;
            device_ = nullptr;
            return false;
        }
        alDistanceModel(AL_NONE);
        alListenerf(AL_GAIN, 1.f);
        const char* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        Diag::Info(std::string("audio: OpenAL device '") + (name ? name : "?") + "'");
        return true;
    }

    ~OpenAlBackend() override {
        if (!device_) return;
        for (auto& [voice, v] : voices_) alSourceStop(voice);
        // Idle sources in free_ are still OpenAL objects, so they are deleted along with the live
        // ones, while the context is still current.
        std::vector<ALuint> all = free_;
        for (auto& [voice, v] : voices_) all.push_back(voice);
        if (!all.empty()) alDeleteSources(static_cast<ALsizei>(all.size()), all.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    const char* Name() const override { return "openal"; }

    uint32_t CreateBuffer(const AudioClip& clip) override {
        // Two channels make stereo and any other count mono; 16 bits select the 16-bit format and
        // any other depth the 8-bit one. OpenAL positions only mono buffers, so direction does not
        // pan a stereo clip.
        ALenum format = clip.channels == 2 ? (clip.bitsPerSample == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                           : (clip.bitsPerSample == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
        // Clears an older error, so the check after alGenBuffers sees only its own.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return 0;
        alBufferData(buffer, format, clip.pcm.data(), static_cast<ALsizei>(clip.pcm.size()), clip.frequency);
        if (ALenum err = alGetError(); err != AL_NO_ERROR) {
            Diag::Error("audio: OpenAL refused the samples of '" + clip.name + "' (error " + std::to_string(err) + ")");
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        return buffer;
    }

    void DestroyBuffer(uint32_t buffer) override {
        ALuint b = buffer;
        alDeleteBuffers(1, &b);
        alGetError();
    }

    uint32_t StartVoice(uint32_t buffer, const VoiceParams& p, float offsetSeconds) override {
        ALuint src = 0;
        if (!free_.empty()) {
            src = free_.back();
            free_.pop_back();
        } else {
            // A new source is made only when none is idle, so voices_ then holds all sources made
            // and their total stays within kMaxVoices. With 128 live voices the next start returns
            // 0; after one StopVoice, that source is reused.
            if (static_cast<int>(voices_.size()) >= kMaxVoices) return 0;
            alGetError();
            alGenSources(1, &src);
            if (alGetError() != AL_NO_ERROR) return 0;
        }
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0.f);
        voices_[src] = Voice{};
        Apply(src, p);
        alSourcef(src, AL_SEC_OFFSET, std::max(0.f, offsetSeconds));
        alSourcePlay(src);
        // Pausing takes hold only on a playing source, so the voice is started first; a later
        // alSourcePlay resumes it from where it was held.
        if (p.pitch <= 0) alSourcePause(src);
        alGetError();
        return src;
    }

    void UpdateVoice(uint32_t voice, const VoiceParams& p) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        // Apply overwrites pitchHeld, so the old value is kept to spot the change. A pitch going
        // from 1 to 0 pauses the voice, and going back to 1 resumes it.
        bool wasHeld = it->second.pitchHeld;
        Apply(voice, p);
        // A voice paused by the caller stays so; PauseVoice looks at pitchHeld when the pause is
        // lifted.
        if (it->second.paused) return;
        if (it->second.pitchHeld && !wasHeld) alSourcePause(voice);
        else if (!it->second.pitchHeld && wasHeld) alSourcePlay(voice);
    }

    void PauseVoice(uint32_t voice, bool paused) override {
        auto it = voices_.find(voice);
        // AudioUpdate calls this on every update, and alSourcePlay on a playing source would start
        // it over, so an unchanged state must do nothing.
        if (it == voices_.end() || it->second.paused == paused) return;
        it->second.paused = paused;
        if (paused) alSourcePause(voice);
        else if (!it->second.pitchHeld) alSourcePlay(voice);
    }

    void StopVoice(uint32_t voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        alSourceStop(voice);
        // OpenAL will not delete a buffer still attached to a source, so it is detached before the
        // source goes idle.
        alSourcei(voice, AL_BUFFER, 0);
        voices_.erase(it);
        free_.push_back(voice);
        alGetError();
    }

    void SetListenerGain(float gain) override { alListenerf(AL_GAIN, gain); }
    int ActiveVoices() const override { return static_cast<int>(voices_.size()); }

private:
    struct Voice {
        bool paused = false;
        bool pitchHeld = false;  // pitch 0: OpenAL wants a positive pitch, so the voice pauses
    };

    // Only records pitchHeld; StartVoice and UpdateVoice do the actual pausing.
    void Apply(ALuint src, const VoiceParams& p) {
        Voice& v = voices_[src];
        v.pitchHeld = p.pitch <= 0;
        alSourcef(src, AL_GAIN, std::clamp(p.gain, 0.f, 1.f));
        // Pitch 0 becomes 0.01 for OpenAL, which goes unheard because the voice is paused
        // meanwhile.
        alSourcef(src, AL_PITCH, std::clamp(p.pitch, 0.01f, 3.f));
        alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        // OpenAL's listener looks down -z; ours down +z.
        alSource3f(src, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::map<ALuint, Voice> voices_;
    std::vector<ALuint> free_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeOpenAlBackend() {
    auto b = std::make_unique<OpenAlBackend>();
    if (!b->Open()) return nullptr;
    return b;
}

}  // namespace engine
