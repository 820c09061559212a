#pragma once
// The one brain of the walking non-player characters: armed hostiles, police officers and
// citizens, chosen by the switches isCop / isCitizen / isCitizenFright. A hostile or officer that
// sees the player runs at it on the navigation mesh, stops at attack distance, shoots, backs off
// when the player comes close, reloads after ten seconds of fighting and relaxes into an endless
// walk/idle cycle once it loses sight. A frightened citizen flees every frame; a calm one only
// walks and idles. Health is the fill amount of the enemy's own health-bar image.
//
// Movement goes through the object's NavMeshAgent and clips through its clip Animation component
// (cross-fades by clip name, not a state machine).
#include "engine/animation/Animation.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneEvent.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/Image.h"

class AdvanceEnemyAttack : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------------------
    engine::PrefabRef enemyRagDol;            // ragdoll spawned in the character's place at death
    engine::Ref<engine::Transform> raycastPoint;  // origin of the sight ray (the head)
    engine::PrefabRef weapon;                 // weapon dropped where the character dies
    engine::LayerMask obstacles;              // layers the sight ray can hit (player + obstacles)
    float ActivationDistance = 0.f;           // m, sight ray length; -20 once an officer has relaxed
    float atckStayDist = 0.f;                 // m, attack distance (overwritten by the sight test)
    float atckBckwrdDist = 0.f;               // m, back-off distance
    float runSpeed = 0.f;                     // m/s, agent speed chasing or fleeing
    float walkSpeed = 0.f;                    // m/s, agent speed in the walk/idle cycle
    float backWalkSpeed = 0.f;                // m/s, agent speed backing off
    float enmyRotSpeed = 0.f;                 // per second, turn step fraction = dt * this
    float navMshAngSped = 0.f;                // deg/s, agent angular speed running or walking
    float angleOfFOV = 0.f;                   // deg, 0..180 sight cone half-angle (>= 180: all round)
    engine::Ref<engine::Image> enmyHealth;    // health bar; fill amount 0..1 is the health
    engine::PrefabRef bulletPrefab;           // the bullet: a rigid body and BulletDetectsPlayer
    engine::Ref<engine::Transform> firePoint; // muzzle: pose and aim of each shot
    float bulletSpeed = 0.f;                  // m/s given to each bullet
    float bulletDelay = 0.f;                  // s between shots while attacking
    int isGhostMode = 0;                      // 0/1: while 1 only the relax step runs
    int isCop = 0;                            // 0/1: police officer
    int isCitizen = 0;                        // 0/1: citizen (no sight, no fighting)
    float bulletTimer = 0.f;                  // s gathered toward the next shot
    float isReloading = 0.f;                  // s, fight timer of the attack/reload cycle (0..12)
    engine::Ref<engine::NavMeshAgent> navMeshAgent;  // the object's own agent (at start)
    engine::Ref<engine::Animation> anim;      // the object's own clip player (at start)
    engine::RaycastHit playerDetectHit;       // last sight ray
    int isCopRunning = 0;                     // 0/1: forced chase while the player is 17 m or farther
    int relaxingConter = 1;                   // 0/1: 1 = the next relax step really relaxes
    int isCitizenFright = 0;                  // 0/1: a citizen that flees the player
    engine::SceneEvent onEnemyDead;           // run when a contact hit kills this character

    // Class-wide: every brain reads and writes the same three values, so one character's state
    // leaks into all the others (the last writer of a frame wins). This is how the level's
    // fights are tuned; do not make them per character.
    static inline int walknIdleCntrol = 0;   // 1: walk/idle chains may go on; 0: someone runs or fights
    static inline int isObstacle = 0;        // 1: someone has seen the player since the last relax
    static inline int atkStyDstBkp = 0;      // whole-metre attack distance of the last character to start

    // m: every collider of the player lies within this of its position (the brawler stands
    // 2.2 m tall), so a sight ray that has passed this far beyond it can no longer meet it.
    static constexpr float kPlayerReach = 4.f;

    void Start() override;
    void Update() override;

    void LetsMove(engine::Vector3 moveDir, int lookDirctn);
    void LookingAtPlayer(int getLookDirctn);
    void RunTowardsPlayerOrOppo(int isRunToPlayer);
    float DistanceFromEnemyToPlayer() const;
    void ShootingTheBulletBro();

    // Scheduled by name as the two halves of the walk/idle cycle.
    void PlayingWalkAnim();
    void PlayIdleAnim();

private:
    void CallNormalized();
    bool CanSeePlayer();
    bool SightRay(const engine::Vector3& origin, const engine::Vector3& direction);
    engine::Vector3 DirectionFromEnemyToPlayer() const;
    float AngleFromEnemyToPlayer() const;
    void Fight();
    void SetWanderer(bool on);
    void Fade(const char* clip);
    void SetAgentSpeed(float s);
    void SetAgentAngularSpeed(float s);
    // One warning per missing part, naming the object, then the step that needs it is skipped.
    void WarnOnce(unsigned bit, const char* field);

    engine::Ref<engine::Component> wandererRef_;
    unsigned warned_ = 0;
};
