/*
 * Sends a recorded play event to every living capture: constructing an AudioPlayLog adds it to a
 * shared list, destroying it removes it, and Record appends a copy to the events_ of those listed.
 */
#include "engine/audio/AudioPlayLog.h"

#include <algorithm>

namespace engine {
namespace {
// Holds plain pointers and owns none.
std::vector<AudioPlayLog*>& captures() {
    static std::vector<AudioPlayLog*> c;
    return c;
}
}  // namespace

AudioPlayLog::AudioPlayLog() { captures().push_back(this); }
AudioPlayLog::~AudioPlayLog() { std::erase(captures(), this); }

void AudioPlayLog::Record(const AudioPlayEvent& e) {
    for (AudioPlayLog* c : captures()) c->events_.push_back(e);
}

std::vector<std::string> AudioPlayLog::Clips() const {
    std::vector<std::string> out;
    for (auto& e : events_) out.push_back(e.clip);
    return out;
}

std::vector<std::string> AudioPlayLog::ClipsFrom(const GameObject* source) const {
    std::vector<std::string> out;
    for (auto& e : events_)
        if (e.source.get() == source) out.push_back(e.clip);
    return out;
}

}  // namespace engine
