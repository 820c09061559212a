#pragma once
// Where sound is heard from. The pose is taken, each frame, from the enabled AudioListener that
// was enabled first, or else from the object tagged "MainCamera", or else the world origin.
// The class-wide volume and pause apply to every source.
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    static inline float volume = 1;    // 0..1, the global volume (the menu's sound slider)
    static inline bool pause = false;  // true holds every source where it is

    struct Pose {
        Vector3 position;
        Quaternion rotation = Quaternion::identity();
    };
    // The pose sound is heard from this frame (see the rule above).
    static Pose CurrentPose();

    void OnEnable() override;
    void OnDisable() override;
    ~AudioListener() override;
};

}  // namespace engine
