#pragma once
// Holds two bodies (or a body and the world) in the pose they had when the joint was enabled.
#include "engine/physics/Joint.h"

namespace engine {

class FixedJoint : public Joint {};

}  // namespace engine
