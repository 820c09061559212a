/*
 * Each time the object is enabled, it takes up a pose relative to the player or the stunned
 * attacker. OnEnable chooses the anchor and PlaceAt does the geometry, which needs no component
 * state. Without an anchor the object keeps its pose, and the warning is given once.
 */
#include "game/npc/CutSceneAnchor.h"

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/npc/InteractiveData.h"

using namespace engine;

BRAWLER_COMPONENT(CutSceneAnchor, Component) {
    r.Field("onPlayer", &CutSceneAnchor::onPlayer);
    r.Field("offset", &CutSceneAnchor::offset);
    r.Field("rotation", &CutSceneAnchor::rotation);
}

void CutSceneAnchor::PlaceAt(Transform* self, const Vector3& at, const Quaternion& facing, const Vector3& offset,
                             const Vector3& rotation) {
    // Only the anchor's heading counts: a stunned copy or a player tipped by physics must not
    // tilt the shot.
    Vector3 ahead = facing * Vector3::forward();
    ahead.y = 0;
    // An anchor facing straight up or down leaves almost no horizontal direction to look along, so
    // the world axes serve instead. Otherwise an anchor facing +x turns an offset of (0, 0, 3)
    // into 3 m along +x.
    const Quaternion heading = ahead.sqrMagnitude() > 1e-10f ? Quaternion::LookRotation(ahead) : Quaternion::identity();
    self->SetPosition(at + heading * offset);
    self->SetRotation(heading * Quaternion::Euler(rotation.x, rotation.y, rotation.z));
}

void CutSceneAnchor::OnEnable() {
    // The stunned copy must exist before this object is enabled; InteractiveData::ShootRifle
    // spawns it before activating its cameras.
    GameObject* anchor = onPlayer ? GameManagerAndUI::mainPlayer.get() : InteractiveData::getDisabledBrugt.get();
    if (!anchor) {
        if (!warned_)
            Diag::Warning(transform()->Path() + ": CutSceneAnchor finds no " +
                          (onPlayer ? "player" : "stunned attacker") + "; it stays where it was placed");
        warned_ = true;
        return;
    }
    PlaceAt(transform(), anchor->transform()->position(), anchor->transform()->rotation(), offset, rotation);
}
