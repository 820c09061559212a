// Footsteps: a clip from every table row whose tag matches the ground under the feet.
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "game/player/ThirdPersonController.h"

using namespace engine;

void ThirdPersonController::FootstepsTimer() {
    if (!IsGrounded || IsRolling || IsDriving || !CanMove || FootstepAudioClips.empty()) return;
    if (Mathf::Abs(HorizontalX) <= 0.02f && Mathf::Abs(VerticalY) <= 0.02f) {
        currentFootstepTime = 0.f;
        return;
    }
    currentFootstepTime += Time::deltaTime() * Mathf::Clamp01(VelocityMultiplier);
    if (currentFootstepTime < MaxFootstepTime) return;

    Transform* body = transform();
    RaycastHit hit;
    // No ground under the feet: the timer stays above its limit and the ray is cast again next frame.
    if (!Physics::Raycast(body->position() + body->up() * 0.5f, -body->up(), hit, 1.f, WhatIsGround)) return;
    const std::string& ground = hit.gameObject ? hit.gameObject->tag() : std::string();
    // Every matching row sounds, not just the first.
    for (const FootstepAudios& row : FootstepAudioClips) {
        if (row.SurfaceTag != ground) continue;
        if (!row.AudioClips.empty() && AudioS) {
            const auto& clip = row.AudioClips[Random::Range(0, static_cast<int>(row.AudioClips.size()))];
            if (clip) AudioS->PlayOneShot(clip);
        }
        currentFootstepTime = 0.f;
    }
}
