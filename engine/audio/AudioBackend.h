#pragma once
// What a sound device does for the audio module: hold clip buffers and play voices with a gain,
// pitch and listener-relative direction the module has already worked out. The module keeps
// all state and time itself; a backend only renders, so the null backend and OpenAL behave
// the same to game code. Implementations live in engine/audio/backend/.
#include <cstdint>
#include <memory>

#include "engine/core/Vector3.h"

namespace engine {

class AudioClip;

struct VoiceParams {
    float gain = 1;     // 0..1, listener volume not included
    float pitch = 1;    // 0..3; 0 holds the voice still
    Vector3 direction;  // listener space (x right, y up, z forward); zero = straight ahead, no pan
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    virtual uint32_t CreateBuffer(const AudioClip& clip) = 0;  // 0 when the device refuses
    virtual void DestroyBuffer(uint32_t buffer) = 0;
    // 0 when no voice is free (the sound is then silent; its time still runs).
    virtual uint32_t StartVoice(uint32_t buffer, const VoiceParams& p, float offsetSeconds) = 0;
    virtual void UpdateVoice(uint32_t voice, const VoiceParams& p) = 0;
    virtual void PauseVoice(uint32_t voice, bool paused) = 0;
    virtual void StopVoice(uint32_t voice) = 0;  // and free it
    virtual void SetListenerGain(float gain) = 0;
    virtual int ActiveVoices() const = 0;
};

std::unique_ptr<AudioBackend> MakeNullAudioBackend();
// Null when no OpenAL device opens.
std::unique_ptr<AudioBackend> MakeOpenAlBackend();

}  // namespace engine
