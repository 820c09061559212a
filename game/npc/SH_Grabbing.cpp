/*
 * Update turns the pivot first and then reads its child, so the camera aims at where the look
 * point is in the same frame. This code writes the camera's rotation and leaves its position
 * alone.
 */
#include "game/npc/SH_Grabbing.h"

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(SH_Grabbing, Component) {
    r.Field("cam", &SH_Grabbing::cam);
    r.Field("lookAtHeadu", &SH_Grabbing::lookAtHeadu);
    r.Field("playersCaught", &SH_Grabbing::playersCaught);
    r.Field("vorhumSahb", &SH_Grabbing::vorhumSahb);
}

void SH_Grabbing::Start() {
    if (!playersCaught.empty() && playersCaught[0]) playersCaught[0]->SetActive(true);
    if (vorhumSahb && vorhumSahb->GetClip("Action")) (*vorhumSahb)["Action"].speed = kActionSpeed;
}

void SH_Grabbing::Update() {
    if (!cam || !lookAtHeadu || lookAtHeadu->childCount() == 0) {
        if (!warned_) {
            warned_ = true;
            Diag::Warning(transform()->Path() +
                          ": SH_Grabbing needs cam and lookAtHeadu with a look point as its first child; the camera stays still");
        }
        return;
    }
    lookAtHeadu->Rotate(Vector3::up(), kPivotTurn, Space::Self);
    const Vector3 toLook = lookAtHeadu->GetChild(0)->position() - cam->position();
    // With the look point on the camera there is no direction to face; 1e-10 is the square of
    // 0.00001.
    if (toLook.sqrMagnitude() < 1e-10f) return;
    // The frame time serves as the blend factor: a 0.02 s frame closes 2 percent of the remaining
    // angle, so the gaze trails the moving point.
    cam->SetRotation(Quaternion::Slerp(cam->rotation(), Quaternion::LookRotation(toLook), Time::deltaTime()));
}
