#pragma once
// A doorway to another scene: the player walking in loads it by name.
#include <string>

#include "engine/scene/SceneModule.h"

class SimpleLevelTransition : public engine::Component {
public:
    std::string DesiredLevelName = "Hub";  // scene name or path to load

    void OnTriggerEnter(engine::Collider* other) override;
};
