#pragma once
// The parameters that make one character out of a body class: bulk, shape, clothes, colours.
#include <string>

#include "engine/core/Color.h"

namespace characters {

struct HumanoidStyle {
    std::string name;               // file stem: "brawler0", "gunman"
    std::string rig = "human";      // "brawler", "human", "giant"
    float bulk = 1.0f;              // 0.7..1.5: thickness of torso and limbs
    float shoulders = 1.0f;         // 0.7..1.6: width and mass of chest and shoulders
    float belly = 0.0f;             // 0..1: round belly
    float arms = 1.0f;              // 0.7..1.6: limb thickness (forearms and fists most)
    float legs = 1.0f;              // 0.7..1.4: thigh and calf thickness
    float head = 1.0f;              // 0.8..1.2: head size
    int hair = 1;                   // 0 bald, 1 short, 2 crest, 3 cap, 4 long, 5 topknot
    int sleeves = 1;                // 0 bare arms, 1 short sleeves, 2 long sleeves
    bool beard = false;
    bool gloves = false;
    bool vest = false;              // a vest panel over the shirt (police, gunman)
    bool jacket = false;            // an open jacket in the shirt colour over a shirt in inner
    bool badge = false;             // a police badge on the chest and patches on the sleeves
    bool menace = false;            // the giant's face: slanted heavy brows, burning eyes, tusks
    engine::Color skin{0.86f, 0.64f, 0.5f};
    engine::Color shirt{0.8f, 0.2f, 0.2f};
    engine::Color pants{0.2f, 0.25f, 0.4f};
    engine::Color shoes{0.12f, 0.1f, 0.1f};
    engine::Color hairColor{0.2f, 0.13f, 0.08f};
    engine::Color accent{0.95f, 0.8f, 0.2f};   // belt buckle, cap, vest
    engine::Color glove{0.55f, 0.12f, 0.1f};   // fist wraps or gloves when gloves is set
    engine::Color belt{0.16f, 0.11f, 0.07f};
    engine::Color inner{0.85f, 0.85f, 0.82f};  // the shirt under an open jacket
};

}  // namespace characters
