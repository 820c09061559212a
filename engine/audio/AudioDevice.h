#pragma once
// The sound device in use. Headless runs (and runs where no device opens) use the null device:
// nothing is heard, but every source keeps its time and state exactly as with a sound card.
//
// Choice, from EngineConfig: option "audio" = "null" | "openal"; without it, headless runs take
// the null device and windowed runs OpenAL (falling back to null with a warning). A headless
// run that asks for "openal" gets OpenAL Soft's own null driver (ALSOFT_DRIVERS=null is set
// before the first OpenAL call), which exercises the real backend with no sound card.
#include <cstdint>
#include <string>

#include "engine/scene/Application.h"

namespace engine {

class AudioBackend;
class AudioClip;

class AudioDevice {
public:
    static bool Open(const EngineConfig& config);
    static void Close();
    static bool isOpen();
    static const char* backendName();
    // The backend in use; the null device if none was opened.
    static AudioBackend& backend();

    // Device buffer of a clip, made on first use; 0 when the device refuses it.
    static uint32_t BufferFor(AudioClip& clip);
    static void ForgetBuffer(AudioClip& clip);
    static int activeVoices();
};

}  // namespace engine
