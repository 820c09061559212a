#pragma once
// An attacker tagged "Main SH": walks straight at the player on the navigation mesh, shakes the
// ground (camera shake and a heavy thud every 1.5 s) while it is within 130 m, and punches once
// it is within punchDist: the cut-scene punch plays, the player dies a few seconds later (the
// objective controller's side) and the attacker goes.
//
// The chase and shake flags are class-wide: every attacker stops once one has punched, and the
// last attacker to cross 130 m decides whether the ground shakes.
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/SceneModule.h"
#include "engine/services/CameraShake.h"
#include "game/npc/CommonActionsLink.h"

class SHFollows : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    float punchDist = 5.f;  // m, the attacker punches closer than this

    static constexpr float kChaseDistance = 15.f;   // m: beyond it the destination follows the player
    static constexpr float kShakeDistance = 130.f;  // m
    static constexpr float kShakeInterval = 1.5f;   // s
    static constexpr float kWalkSpeed = 0.5f;       // speed of the clip "Walk"

    // Class-wide.
    static inline int sh_playrDistContrlr = 1;  // 1 while the attackers chase; 0 once one has punched
    static inline int shakeControler = 1;       // 1: waiting to come within 130 m; 0: shaking
    static inline int isShaking = 1;            // 1 while the shake loop goes on
    static inline int shDefeatPonnCntrlr = 0;   // kept for scene data; nothing reads it

    engine::Ref<engine::Component> cmnActions;  // the objective controller (start)
    engine::Ref<engine::CameraShake> rfx_Shake;  // the shake asked for (start: the scene's first)

    void Start() override;
    void Update() override;

    void CallIsShakng();
    engine::Routine ShakeDelay();

private:
    void Punch();
    float DistanceToPlayer() const;
    void WarnOnce(bool& flag, const std::string& what);

    engine::Ref<engine::NavMeshAgent> agent_;
    float d_ = 0.f;  // m, this frame's distance to the player
    bool warnedAgent_ = false, warnedShake_ = false, warnedObjectives_ = false, warnedWalk_ = false;
};
