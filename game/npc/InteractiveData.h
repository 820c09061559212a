#pragma once
// The main attacker under fire, one per level that has one. Every player bullet that meets a
// "Main SH" object counts a hit (any of them: the bullets report to this one component) and
// lowers the health bar by a 36th; the 36th hit stuns the attacker: a writhing stunned copy takes
// its place, the hurt camera shows it for 3 s, the celebration camera the happy player for 3 s,
// and the level is cleared. Hits during the cut-scene are ignored.
#include "engine/scene/SceneModule.h"
#include "engine/ui/Image.h"

class InteractiveData : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    engine::PrefabRef disabledSH;                        // the stunned attacker (carries DisabledSH)
    engine::Ref<engine::GameObject> brugHurtCam;         // camera object on the stunned attacker
    engine::Ref<engine::GameObject> hapyPlyrCam;         // camera object on the celebrating player
    engine::Ref<engine::GameObject> hapyPlyr;            // the celebrating player figure
    engine::Ref<engine::Transform> hapyPlyrCamLookPoint; // where hapyPlyrCam looks
    engine::Ref<engine::Image> BrugtHealth;              // the attacker's health bar, fill 0..1

    static constexpr int kHitsToStun = 36;
    static constexpr float kHitDamage = 0.02778f;  // fill per hit
    static constexpr float kShotLength = 3.f;      // s per cut-scene camera
    static constexpr float kCameraTurnRate = 3.f;  // per second

    // Class-wide.
    static inline engine::Ref<engine::GameObject> getDisabledBrugt;  // the stunned copy spawned last
    static inline int shootDelayControlr = 1;   // 1 while hits count
    static inline int isBrugHurtShowdown = 0;   // 1 while the cut-scene cameras turn to their points
    static inline int audioSourceIndex = 1;     // written by the indoor areas; nothing reads it
    static inline int howManySootsToFreez = 0;  // hits toward the stun

    engine::Ref<engine::Component> cmnActions;  // the objective controller (start)

    void Start() override;
    void Update() override;

    void CallShootRifle();
    engine::Routine ShootRifle();

private:
    void Warn(const std::string& what);
};
