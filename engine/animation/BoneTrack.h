#pragma once
// The local pose curves of one transform below the animated object, by path ("" = the object itself).
#include <string>

#include "engine/animation/KeyTrack.h"

namespace engine {

struct BoneTrack {
    std::string path;      // "Hips/Spine", relative to the animated object
    KeyTrack<3> position;  // local position, m
    KeyTrack<4> rotation;  // local rotation quaternion (x, y, z, w), kept on one hemisphere
    KeyTrack<3> scale;     // local scale
};

}  // namespace engine
