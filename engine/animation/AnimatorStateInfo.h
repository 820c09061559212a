#pragma once
// What a layer of an Animator is playing: the state's name and tag (as hashes), its normalized
// time (0..1 per pass, growing past 1 as it loops or holds its end), length and speed.
#include <string_view>

#include "engine/animation/AnimatorHash.h"

namespace engine {

struct AnimatorStateInfo {
    int nameHash = 0;          // AnimatorStringToHash(state name)
    int fullPathHash = 0;      // AnimatorStringToHash("Layer Name.State Name")
    int tagHash = 0;
    float normalizedTime = 0;  // passes through the state; 1.5 = half-way through the second pass
    float length = 0;          // s of one pass at speed 1
    float speed = 1;           // the state's speed
    float speedMultiplier = 1; // the value of its speed parameter (1 without one)
    bool loop = false;

    // Matches the state name or "Layer Name.State Name".
    bool IsName(std::string_view name) const {
        int h = AnimatorStringToHash(name);
        return h == nameHash || h == fullPathHash;
    }
    bool IsTag(std::string_view tag) const { return AnimatorStringToHash(tag) == tagHash; }
};

}  // namespace engine
