#pragma once
// The game's whole sound set, synthesised in code: footsteps per surface, guns and their
// mechanics, fists, bullet impacts, engines, ambience, music beds, interface and objective cues.
// Every sound is finished the same way: short fades on one-shots, a closed loop on beds, and a
// level set by its category with peaks kept at or below -1 dBFS.
#include <string>
#include <vector>

#include "tools/sounds/SoundAsset.h"

namespace tools {

class SoundBank {
public:
    // Highest peak any generated sound may reach (dBFS).
    static constexpr double kMaxPeakDb = -1.0;

    // Every sound, finished, in a fixed order.
    static std::vector<SoundAsset> BuildAll();
    // sounds/index.json: every sound with its path, group, category, channels, loop flag, length
    // in frames and seconds, and measured peak and RMS levels.
    static std::string IndexJson(const std::vector<SoundAsset>& sounds);

    // Fades, loop check and levelling as the category asks (exposed for the checks).
    static void Finish(SoundAsset& sound);
};

}  // namespace tools
