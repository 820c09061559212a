#pragma once
// Builds the signed distance body of a character around its rig: every body part is a few
// smoothly blended capsules and ellipsoids on its bone, with clothes and face painted on.
#include "tools/characters/HumanoidRig.h"
#include "tools/characters/HumanoidStyle.h"
#include "tools/meshkit/SdfShape.h"

namespace characters {

class HumanoidBody {
public:
    static meshkit::SdfShape Build(const HumanoidRig& rig, const HumanoidStyle& style);
};

}  // namespace characters
