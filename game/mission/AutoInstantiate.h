#pragma once
// Spawns a copy of a template where it stands, once after a delay or over and over.
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneModule.h"

class AutoInstantiate : public engine::Component {
public:
    engine::PrefabRef Prefab;     // the template to copy
    float TimeToSpawn = 2.f;      // s after start to the first copy
    bool Repeat = false;          // keep spawning
    float RepeatingTime = 1.f;    // s between copies when repeating

    void Start() override;
    void Spawn();
};
