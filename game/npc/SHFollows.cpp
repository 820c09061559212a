/*
 * Follows the player, shakes the ground when near and starts the punch cut-scene when close
 * enough. Update measures the distance once per frame into d_, which both the movement choice and
 * the shake logic use. CallIsShakng starts the ShakeDelay coroutine, and Update ends it through
 * isShaking once the player is far enough away. Punch is final: it stops the distance checks,
 * hands over to the objective controller and destroys this object.
 */
#include "game/npc/SHFollows.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "game/mission/GameManagerAndUI.h"

using namespace engine;

BRAWLER_COMPONENT(SHFollows, Component) {
    r.Field("punchDist", &SHFollows::punchDist);
    r.Method("CallIsShakng", &SHFollows::CallIsShakng);
}

// Each kind of warning has its own flag, because Update and the shake loop would otherwise repeat
// the message on every pass.
void SHFollows::WarnOnce(bool& flag, const std::string& what) {
    if (flag) return;
    flag = true;
    Diag::Warning(transform()->Path() + ": SHFollows " + what);
}

void SHFollows::Start() {
    cmnActions = CommonActionsLink::FindFirst();
    sh_playrDistContrlr = 1;
    rfx_Shake = FindObjectOfType<CameraShake>();
    // 1 means a shake may start, 0 that one has been started; Update sets it back to 1 when the
    // player leaves the shake distance.
    shakeControler = 1;
    isShaking = 1;
    agent_ = GetComponent<NavMeshAgent>();
    Transform* t = transform();
    Animation* walk = t->childCount() > 1 ? t->GetChild(1)->gameObject()->GetComponent<Animation>() : nullptr;
    if (walk && walk->GetClip("Walk")) (*walk)["Walk"].speed = kWalkSpeed;
    else WarnOnce(warnedWalk_, "has no clip \"Walk\" on an Animation of child 1; the walk keeps its speed");
}

float SHFollows::DistanceToPlayer() const {
    return Vector3::Distance(transform()->position(), GameManagerAndUI::mainPlayer->transform()->position());
}

void SHFollows::Update() {
    if (!GameManagerAndUI::mainPlayer || sh_playrDistContrlr != 1) return;
    d_ = DistanceToPlayer();
    // The chase test comes first, so a punch needs a distance below both limits. Between punchDist
    // and kChaseDistance no new destination is set, and the agent keeps the one it has.
    if (d_ >= kChaseDistance) {
        if (agent_ && agent_->isOnNavMesh()) agent_->SetDestination(GameManagerAndUI::mainPlayer->transform()->position());
        else if (!agent_) WarnOnce(warnedAgent_, "needs a NavMeshAgent to follow the player; it stands still");
    } else if (d_ < punchDist) {
        Punch();
    }

    // While armed, the call is repeated every frame and returns at once until the player is within
    // kShakeDistance.
    if (shakeControler == 1) {
        CallIsShakng();
    } else if (d_ > kShakeDistance) {
        CommonActionsLink objectives(cmnActions.get());
        if (AudioSource* ambience = objectives.audioSource(0)) ambience->volume = 1.f;
        shakeControler = 1;
        // ShakeDelay tests this flag only between waits, so its loop can linger for up to
        // kShakeInterval.
        isShaking = 0;
        if (GameManagerAndUI::mainCam)
            if (auto* shake = GameManagerAndUI::mainCam->GetComponent<CameraShake>()) shake->SetEnabled(false);
    }
}

void SHFollows::Punch() {
    // Cleared first: Update returns on this flag, so the punch cannot start twice.
    sh_playrDistContrlr = 0;
    CommonActionsLink objectives(cmnActions.get());
    if (!objectives) WarnOnce(warnedObjectives_, "found no objective controller; the punch cut-scene is skipped");
    // Call returns false on an empty link, so it needs no guard. The spawn below does, because its
    // warning reads the controller's path.
    objectives.Call("Description", MethodArg(-1));
    if (GameManagerAndUI::mainCam) GameManagerAndUI::mainCam->gameObject()->SetActive(false);
    Transform* t = transform();
    if (objectives && !objectives.SpawnPunch(t->position(), t->rotation()))
        Diag::Warning(objectives.get()->transform()->Path() + ": CommonActions.sh_Punch is not set; no punch is shown");
    if (AudioSource* s = objectives.audioSource(3)) s->volume = 0.f;
    objectives.Call("CallSH_HitsPunch");
    if (GameManagerAndUI* level = GameManagerAndUI::Instance()) {
        level->SetPlayerMeshesON_OFF(0);
        level->DirectSetCanvasPages(0);
    }
    Destroy(gameObject());
}

void SHFollows::CallIsShakng() {
    // Uses the distance from the last Update instead of measuring. Exactly kShakeDistance still
    // counts as near, matching the strict comparison that ends the shake.
    if (d_ > kShakeDistance) return;
    CommonActionsLink objectives(cmnActions.get());
    if (AudioSource* ambience = objectives.audioSource(0)) ambience->volume = 0.f;
    shakeControler = 0;
    isShaking = 1;
    if (GameManagerAndUI::mainCam)
        if (auto* shake = GameManagerAndUI::mainCam->GetComponent<CameraShake>()) shake->SetEnabled(true);
    // Started after isShaking is set, since the loop tests it on entry and would end at once on 0.
    StartCoroutine(ShakeDelay());
}

Routine SHFollows::ShakeDelay() {
    while (isShaking == 1) {
        if (rfx_Shake) rfx_Shake->Shake();
        else WarnOnce(warnedShake_, "found no CameraShake in the scene; the ground shakes without the camera");
        // The link is rebuilt on each round, so a controller lost during a wait silences the sound
        // while the shaking goes on.
        CommonActionsLink objectives(cmnActions.get());
        if (auto clip = objectives.audioClip(1))
            if (auto* own = GetComponent<AudioSource>()) own->PlayOneShot(clip);
        co_await WaitForSeconds(kShakeInterval);
    }
}
