#pragma once
// The shipped level1 fought through the player's own input: the stick steered each frame toward
// where the other character now is (over the navigation mesh while it is far), the fire button
// for fists, the look axes for the view, the pick-up button for a gun lying about.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshHit.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/npc/AdvanceEnemyAttack.h"
#include "game_story/ChainRouteFixture.h"

namespace test {

inline float Flat(const engine::Vector3& a, const engine::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class Level1Fight : public ChainRouteFixture {
protected:
    using Vector3 = engine::Vector3;

    void SetUp() override {
        ChainRouteFixture::SetUp();
        AdvanceEnemyAttack::walknIdleCntrol = 0;
        AdvanceEnemyAttack::isObstacle = 0;
        AdvanceEnemyAttack::atkStyDstBkp = 0;
    }
    void TearDown() override {
        LetGo();
        Look(0, 0);
        ChainRouteFixture::TearDown();
    }

    // Live objects named as a template's root (clones carry "(Clone)").
    int Live(const std::string& name) const {
        int n = 0;
        for (engine::GameObject* go : scene->ObjectsInOrder(true))
            if ((go->name() == name || go->name() == name + "(Clone)") && !go->markedForDestroy) ++n;
        return n;
    }
    static std::string RootName(const engine::PrefabRef& prefab) {
        return prefab && prefab->root() ? prefab->root()->name() : std::string();
    }

    // Metres of the walk over the navigation mesh from `from` to the mesh under `to`; a negative
    // value when no complete route joins them.
    static float RouteLength(const Vector3& from, const Vector3& to) {
        engine::NavMeshHit hit;
        if (!engine::NavMesh::SamplePosition(to, hit, 2.f, engine::NavMesh::AllAreas)) return -1.f;
        engine::NavMeshPath path;
        if (!engine::NavMesh::CalculatePath(from, hit.position, engine::NavMesh::AllAreas, path) ||
            path.status != engine::NavMeshPathStatus::PathComplete)
            return -1.f;
        float length = 0.f;
        for (size_t i = 1; i < path.corners.size(); ++i) length += Vector3::Distance(path.corners[i - 1], path.corners[i]);
        return length;
    }

    void Look(float x, float y) {
        engine::InputFeed::VirtualAxis("Mouse X", x);
        engine::InputFeed::VirtualAxis("Mouse Y", y);
    }

    // The view turned onto a point by the look axes, a little each frame as a thumb drags;
    // true once the view's centre line passes within `within` metres of it.
    bool LookAt(const Vector3& point, float within, float seconds = 6.f) {
        for (int f = 0; f < seconds / kStep; ++f) {
            engine::Camera* cam = GameManagerAndUI::mainCam.get();
            if (!cam) return false;
            const Vector3 eye = cam->transform()->position();
            const Vector3 fwd = cam->transform()->forward();
            const Vector3 to = point - eye;
            const float along = Vector3::Dot(to, fwd);
            const float off = (to - fwd * along).magnitude();
            if (along > 0 && off < within) {
                Look(0, 0);
                Frames(2);
                return true;
            }
            const float wantYaw = std::atan2(to.x, to.z) * engine::Mathf::Rad2Deg;
            const float haveYaw = std::atan2(fwd.x, fwd.z) * engine::Mathf::Rad2Deg;
            const float flat = std::hypot(to.x, to.z), flatFwd = std::hypot(fwd.x, fwd.z);
            const float wantPitch = -std::atan2(to.y, flat) * engine::Mathf::Rad2Deg;  // down is positive
            const float havePitch = -std::atan2(fwd.y, flatFwd) * engine::Mathf::Rad2Deg;
            const float yaw = engine::Mathf::DeltaAngle(haveYaw, wantYaw);
            const float pitch = wantPitch - havePitch;
            // Gently near the mark, so the view settles on a gun a hand's breadth wide.
            Look(std::clamp(yaw / 25.f, -1.f, 1.f), std::clamp(-pitch / 25.f, -1.f, 1.f));
            Frames(1);
        }
        Look(0, 0);
        stuck << "the view did not come onto (" << point.x << ", " << point.y << ", " << point.z << ")";
        return false;
    }

    // Where the view is put to take or shoot something: the centre of its box collider.
    static Vector3 BoxCentre(engine::GameObject* go) {
        if (auto* box = go->GetComponent<engine::BoxCollider>()) return go->transform()->TransformPoint(box->center);
        return go->transform()->position();
    }

    // A gun lying about taken up: to `standAt` beside it, the view onto the centre of its box,
    // the pick-up button once the view's line meets it. False with the reason in `stuck`.
    bool TakeUp(engine::GameObject* loose, const Vector3& standAt) {
        const Vector3 gunAt = BoxCentre(loose);
        if (!FollowRoute(standAt, 0.5f, 20.f)) return false;
        Frames(20);
        if (!LookAt(gunAt, 0.03f)) return false;
        for (int f = 0; f < 30 && !Player()->ToPickupWeapon; ++f) Frames(1);
        if (!Player()->ToPickupWeapon) {
            stuck << "the view's line does not meet " << loose->transform()->Path();
            return false;
        }
        TapButton("Interact");
        Frames(2);
        return true;
    }

    // Runs at a character and throws punches while it is within a fist's reach, following it
    // wherever it goes, until it is gone. False with where the chase ended otherwise.
    // `eachFrame` runs after every frame of the chase (what a test watches as the fight goes).
    //
    // A punch roots the brawler for its length while the other may walk on (a gunman within its
    // back-off distance walks backwards as it shoots, slower than the brawler runs): a blow at
    // one that moves is thrown only from close, so that the fist still reaches it when the blow
    // lands, and the next blow of the combo is chained only while it is that close; otherwise
    // the brawler runs on. One that stands takes the combo from a step further off.
    //
    // `awayFrom`, when given, names a point each frame that the fight is driven away from (the
    // giants): the brawler comes at the other a little from that side, so that it backs off
    // the other way.
    bool PunchDown(engine::Ref<AdvanceEnemyAttack> target, float seconds, int& punches,
                   const std::function<void()>& eachFrame = {},
                   const std::function<bool(Vector3&)>& awayFrom = {}) {
        constexpr float kMovingReach = 0.9f;    // m between the two
        constexpr float kStandingReach = 1.2f;  // m
        engine::InputFeed::VirtualButtonDown("Run");
        Vector3 corner, was = target ? target->transform()->position() : Vector3::zero();
        bool down = false;
        for (int f = 0; f < seconds / kStep; ++f) {
            if (!target || target->gameObject()->markedForDestroy) {
                down = true;
                break;
            }
            const Vector3 them = target->transform()->position();
            const Vector3 at = At();
            const float d = Flat(them, at);
            const bool stands = Flat(them, was) < 0.3f * kStep;  // under 0.3 m/s
            was = them;
            Vector3 keepOff;
            if (d > 3.f && NextCorner(at, them, corner)) {
                Push(corner);
            } else if (d > kMovingReach && awayFrom && awayFrom(keepOff) && Flat(keepOff, them) > 1.f) {
                const Vector3 side = Vector3(keepOff.x - them.x, 0, keepOff.z - them.z).normalized();
                Push(them + side * std::min(0.15f * d, 1.f));
            } else {
                Push(them);
            }
            // A fresh press every few frames while in reach: each one a punch once the last ends.
            const bool press = d < (stands ? kStandingReach : kMovingReach) && f % 10 == 0;
            if (press) {
                engine::InputFeed::VirtualButtonDown("Fire1");
                ++punches;
            } else {
                engine::InputFeed::VirtualButtonUp("Fire1");
            }
            Frames(1);
            if (eachFrame) eachFrame();
        }
        engine::InputFeed::VirtualButtonUp("Fire1");
        engine::InputFeed::VirtualButtonUp("Run");
        LetGo();
        if (!down) stuck << "the chase ended at (" << At().x << ", " << At().z << ") after " << punches << " punches";
        return down;
    }
};

}  // namespace test
