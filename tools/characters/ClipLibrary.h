#pragma once
// The clip set of one rig, authored in code: procedural gait cycles whose stance feet stay put
// in the world (two-bone leg IK against planted foot targets, root travel on the hips), and
// keyframed actions (punches, roll, reload, get-ups) built from poses with arm and leg IK.
// Each clip is a function from time to pose, sampled into keyframes when written.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "tools/characters/HumanoidRig.h"

namespace characters {

class ClipLibrary {
public:
    struct Pose {
        std::vector<engine::Quaternion> local;  // per skeleton bone, local rotation
        engine::Vector3 hips;                   // m, hips position in character space
    };
    struct Event {
        float time = 0.0f;         // s
        std::string function;      // operation called by the clip
    };
    struct Clip {
        std::string name;          // state machines and game code name clips by this
        std::string file;          // file stem under the rig's clip folder
        float length = 1.0f;       // s
        bool loop = false;
        bool rootMotion = false;   // the hips' horizontal travel and yaw are the clip's root motion
        std::vector<Event> events;
        std::function<void(float, Pose&)> sample;
    };

    explicit ClipLibrary(const HumanoidRig& rig);

    std::vector<Clip> PlayerClips() const;     // the playable brawlers' full set
    std::vector<Clip> EnemyClips() const;      // gunmen, police and citizens
    std::vector<Clip> AttackerClips() const;   // the giant
    std::vector<Clip> Common() const;          // idle, walk, run

    Pose BindPose() const;
    // Character-space positions of every bone for a pose (forward kinematics).
    void WorldPositions(const Pose& pose, std::vector<engine::Vector3>& out,
                        std::vector<engine::Quaternion>* rotations = nullptr) const;
    nlohmann::json ToJson(const Clip& clip, float sampleRate = 30.0f) const;
    std::string ContentPath(const Clip& clip) const;  // "anim/<rig>/<file>.json"

    const HumanoidRig& rig() const { return rig_; }

private:
    const HumanoidRig& rig_;
};

}  // namespace characters
