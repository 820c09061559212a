#pragma once
// Every live AudioSource, in creation order, for the audio module's frame update and for
// releasing device voices when the device closes. Audio module only.
#include <vector>

namespace engine {

class AudioSource;

class AudioSourceRegistry {
public:
    static void Add(AudioSource* s);
    static void Remove(AudioSource* s);
    static const std::vector<AudioSource*>& sources();
    static void ReleaseVoices(AudioSource& s);
};

}  // namespace engine
