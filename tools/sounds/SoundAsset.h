#pragma once
// One generated sound: where it goes, how it is levelled and its finished samples.
#include <string>
#include <vector>

namespace tools {

class SoundAsset {
public:
    std::string Name;            // content name without extension, "footsteps/asphalt_1"
    std::string Group;           // takes of one sound share a group, "footsteps/asphalt"
    std::string Category;        // level class: "footstep", "gun", "music", ...
    int Channels = 1;            // 1 or 2
    bool Loop = false;           // wraps seamlessly (no fades; the ends continue each other)
    std::vector<float> Samples;  // interleaved, -1..1, 44.1 kHz

    std::string Path() const { return "sounds/" + Name + ".wav"; }
    int Frames() const { return Channels > 0 ? static_cast<int>(Samples.size()) / Channels : 0; }
};

}  // namespace tools
