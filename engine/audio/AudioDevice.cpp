/*
 * Owns the single audio backend and the table of clips that hold buffers on it. Open picks the
 * backend from the config, BufferFor uploads a clip on first use, and Close tears everything down
 * and advances the generation, which marks buffer ids from an earlier device as stale.
 */
#include "engine/audio/AudioDevice.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceRegistry.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::unique_ptr<AudioBackend> g_backend;
bool g_open = false;
uint32_t g_generation = 1;
std::map<AudioClip*, uint32_t> g_buffers;  // clips holding a buffer of the current device

}  // namespace

bool AudioDevice::Open(const EngineConfig& config) {
    // Reopening starts clean: no voice or buffer of the previous device survives.
    Close();
    std::string choice;
    if (auto it = config.options.find("audio"); it != config.options.end()) choice = it->second;
    if (choice.empty()) choice = config.headless ? "null" : "openal";
    if (choice != "null" && choice != "openal") {
        Diag::Error("audio: unknown option audio='" + choice + "' (null or openal); using the null device");
        choice = "null";
    }
    if (choice == "openal") {
        // Must happen before OpenAL Soft first reads its configuration (its first call).
        if (config.headless) setenv("ALSOFT_DRIVERS", "null", 1);
        g_backend = MakeOpenAlBackend();
        if (!g_backend) Diag::Warning("audio: no sound device could be opened; sound is silent (null device)");
    }
    // Covers both an explicit "null" and a failed OpenAL open, so Open always ends with a backend.
    if (!g_backend) g_backend = MakeNullAudioBackend();
    g_open = true;
    return true;
}

void AudioDevice::Close() {
    if (!g_backend) return;
    // Voices go before the buffers they may be playing, and both while the backend still exists.
    for (AudioSource* s : AudioSourceRegistry::sources()) AudioSourceRegistry::ReleaseVoices(*s);
    for (auto& [clip, buffer] : g_buffers) {
        g_backend->DestroyBuffer(buffer);
        clip->deviceBuffer = 0;
    }
    g_buffers.clear();
    g_backend.reset();
    g_open = false;
    ++g_generation;
}

bool AudioDevice::isOpen() { return g_open; }

AudioBackend& AudioDevice::backend() {
    // Created on demand without setting g_open, so isOpen can be false while a backend is present.
    if (!g_backend) g_backend = MakeNullAudioBackend();
    return *g_backend;
}

const char* AudioDevice::backendName() { return backend().Name(); }

uint32_t AudioDevice::BufferFor(AudioClip& clip) {
    if (clip.deviceBuffer && clip.deviceGeneration == g_generation) return clip.deviceBuffer;
    uint32_t buffer = backend().CreateBuffer(clip);
    // A refusal is not remembered; the next call tries again.
    if (!buffer) return 0;
    clip.deviceBuffer = buffer;
    clip.deviceGeneration = g_generation;
    g_buffers[&clip] = buffer;
    return buffer;
}

void AudioDevice::ForgetBuffer(AudioClip& clip) {
    auto it = g_buffers.find(&clip);
    if (it == g_buffers.end()) return;
    // The table entry goes either way, but the buffer is destroyed only on the device that made
    // it.
    if (g_backend && clip.deviceGeneration == g_generation) g_backend->DestroyBuffer(it->second);
    g_buffers.erase(it);
    clip.deviceBuffer = 0;
}

int AudioDevice::activeVoices() { return g_backend ? g_backend->ActiveVoices() : 0; }

}  // namespace engine
