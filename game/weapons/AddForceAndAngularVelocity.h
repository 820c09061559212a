#pragma once
// One kick and spin for a spawned physical object (casings) when it starts.
#include "engine/core/Vector3.h"
#include "engine/scene/SceneModule.h"

class AddForceAndAngularVelocity : public engine::Component {
public:
    // Scene data.
    engine::Vector3 Force;                       // N s, impulse in the object's own axes
    engine::Vector3 AngularVelocity;             // rad/s, world axes
    bool GenerateRandomForce = false;            // replace Force by a random vector at start
    float RandomForceRange = 0.f;                // N s, bound of each random force component
    bool GenerateRandomAngularVelocity = false;  // replace AngularVelocity by a random vector at start
    float RandomAngularVelocityRange = 0.f;      // rad/s, bound of each random spin component

    void Start() override;
};
