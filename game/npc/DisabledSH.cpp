/*
 * Start launches one endless coroutine that plays a single clip forward and then in reverse, so
 * each round ends in the pose the next one starts from.
 */
#include "game/npc/DisabledSH.h"

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(DisabledSH, Component) { r.Field("brugHurtCamLookPoint", &DisabledSH::brugHurtCamLookPoint); }

void DisabledSH::Start() {
    dAnim = GetComponent<Animation>();
    if (!dAnim || !dAnim->GetClip("Hurts")) {
        Diag::Warning(transform()->Path() + ": DisabledSH needs an Animation with the clip \"Hurts\"; it lies still");
        return;
    }
    StartCoroutine(HurtLoop());
}

Routine DisabledSH::HurtLoop() {
    // One round takes 1.57 + 4.033 + 4.033 = 9.636 s. The Animation is tested again after the
    // waits that precede its use, since it may be gone by then.
    for (;;) {
        co_await WaitForSeconds(kPause);
        if (!dAnim) co_return;
        (*dAnim)["Hurts"].speed = 1.f;
        dAnim->CrossFade("Hurts");
        co_await WaitForSeconds(kHurtLength);
        if (!dAnim) co_return;
        AnimationState& back = (*dAnim)["Hurts"];
        back.speed = -1.f;
        // Reverse playback has to begin at the clip's end; from time 0 there would be nothing left
        // to play.
        back.time = kHurtLength;
        dAnim->CrossFade("Hurts");
        co_await WaitForSeconds(kHurtLength);
    }
}
