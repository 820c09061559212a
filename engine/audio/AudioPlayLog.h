#pragma once
// What played: every Play and PlayOneShot that started a sound, for tests and headless checks.
// A capture collects the events while it lives (RAII), like LogCapture does for log lines.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"

namespace engine {

struct AudioPlayEvent {
    std::string clip;          // the clip's name (its content path when loaded from content)
    std::string sourcePath;    // the source object's path in the scene
    Ref<GameObject> source;    // the source object, while it lives
    bool oneShot = false;
    float volume = 1;          // source volume x volume scale at the start, 0..1
    float pitch = 1;
    double time = 0;           // game time when it started
    uint64_t frame = 0;
};

class AudioPlayLog {
public:
    AudioPlayLog();
    ~AudioPlayLog();
    AudioPlayLog(const AudioPlayLog&) = delete;
    AudioPlayLog& operator=(const AudioPlayLog&) = delete;

    const std::vector<AudioPlayEvent>& events() const { return events_; }
    // Clip names in play order, or just those played from one object.
    std::vector<std::string> Clips() const;
    std::vector<std::string> ClipsFrom(const GameObject* source) const;
    void Clear() { events_.clear(); }

    // Audio module: hands an event to every live capture.
    static void Record(const AudioPlayEvent& e);

private:
    std::vector<AudioPlayEvent> events_;
};

}  // namespace engine
