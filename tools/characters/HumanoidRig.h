#pragma once
// The humanoid skeleton of one body class, from a height and proportions. Every character of a
// class shares the bone positions exactly, so one clip set animates all of them without sliding.
#include <string>

#include "tools/meshkit/Skeleton.h"

namespace characters {

class HumanoidRig {
public:
    // Proportions, as fractions of the height unless a unit is given.
    struct Proportions {
        float height = 1.8f;        // m, crown to sole
        float hips = 0.52f;
        float spine = 0.58f;
        float chest = 0.65f;
        float upperChest = 0.72f;
        float neck = 0.82f;
        float head = 0.87f;
        float shoulderY = 0.80f;    // height of the upper-arm joints
        float shoulderHalf = 0.11f; // half the distance between the upper-arm joints
        float upperArm = 0.17f;
        float lowerArm = 0.15f;
        float hand = 0.09f;
        float armDrop = 40.0f;      // deg below horizontal in the bind pose
        float legHalf = 0.055f;     // half the distance between the hip joints
        float knee = 0.27f;
        float ankle = 0.045f;
        float foot = 0.09f;         // ankle to toe joint, forward
    };

    std::string name;               // "brawler", "human", "giant": the clip folder
    Proportions p;
    meshkit::Skeleton skeleton;

    static HumanoidRig Make(const std::string& name, const Proportions& p);
    static HumanoidRig Brawler();   // 2.4 m, heavy and broad
    static HumanoidRig Human();     // 1.8 m
    static HumanoidRig Giant();     // 5 m attacker

    int Bone(const std::string& boneName) const;  // -1 when absent
    engine::Vector3 At(const std::string& boneName) const;  // bind position, character space
    float H() const { return p.height; }
};

}  // namespace characters
