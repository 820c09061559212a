#pragma once
// A shipped level's objective chain walked leg by leg through the player's own input. The route
// of each leg comes from the navigation mesh (what a character can walk), so the check is that
// the target can be reached on foot from the one before, not that a hand-drawn line happens to
// clear the kerbs; a leg that leaves the mesh (over the mezzanine's edge) names the points it
// goes through. The motorcycle leg rides the motorcycle that the chain hands out.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshHit.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicles/Vehicle.h"
#include "game_story/LevelRouteFixture.h"

namespace test {

class ChainRouteFixture : public LevelRouteFixture {
protected:
    // Loads the level and waits out the opening: target 1 is current.
    bool StartChain(const std::string& level) {
        if (!LoadLevel(level)) return false;
        for (int f = 0; f < 12.f / kStep && CommonActions::objConter < 1; ++f) Frames(1);
        return CommonActions::objConter == 1;
    }

    // Completes targets in code up to target k (the chain's own operations, as a touch calls
    // them), tapping CONTINUE after each checkpoint clear, then puts the player where target k-1
    // stands: the leg to k starts where a player who just touched k-1 would be.
    void SkipTo(int k) {
        while (CommonActions::objConter < k) {
            story->NextObjective();
            story->CallNextDescription();
            Frames(1);
            const int c = CommonActions::objConter;
            if (c == 4 || c == 6 || c == 8) ContinueFromResults();
            if (HasFatalFailure()) return;
        }
        Frames(60);  // the description change settles
        if (k <= 1) return;
        engine::Vector3 from = story->allObjectives[k - 1]->transform()->position();
        const engine::Vector3 to = story->allObjectives[k]->transform()->position();
        engine::Vector3 away(to.x - from.x, 0, to.z - from.z);
        away = away.normalized() * 1.8f;
        PlacePlayer(from + away + engine::Vector3(0, 0.1f, 0));
    }

    void PlacePlayer(const engine::Vector3& at) {
        Player()->transform()->SetPosition(at);
        if (auto* body = Player()->GetComponent<engine::Rigidbody>()) {
            body->MovePosition(at);
            body->SetVelocity(engine::Vector3::zero());
        }
        Frames(30);
    }

    // The first corner of a route over the navigation mesh from `from` to `goal` that is not
    // underfoot; false when the mesh holds no route.
    bool NextCorner(const engine::Vector3& from, const engine::Vector3& goal, engine::Vector3& corner) {
        engine::NavMeshPath path;
        // A beacon stands in the hole its own collider cuts in the mesh: the route leads to the
        // hole's rim.
        engine::Vector3 to = goal;
        engine::NavMeshHit hit;
        if (engine::NavMesh::SamplePosition(goal, hit, 3.f, engine::NavMesh::AllAreas)) to = hit.position;
        if (!engine::NavMesh::CalculatePath(from, to, engine::NavMesh::AllAreas, path) || path.corners.size() < 2 ||
            path.status != engine::NavMeshPathStatus::PathComplete)
            return false;
        size_t i = 1;
        while (i + 1 < path.corners.size() && std::hypot(path.corners[i].x - from.x, path.corners[i].z - from.z) < 0.4f) ++i;
        corner = path.corners[i];
        return true;
    }

    // Runs to a point the way a player follows the street: toward the next corner of the mesh
    // route, asked again as the player goes, so a corner taken wide does not lead into the
    // planter behind it. A player that makes no headway steps aside and tries again.
    bool FollowRoute(const engine::Vector3& goal, float within = 0.6f, float seconds = 90.f) {
        engine::InputFeed::VirtualButtonDown("Run");
        engine::Vector3 corner = goal, lastAt = At();
        int side = 1, sidestep = 0;
        bool ok = false;
        for (int f = 0; f < seconds / kStep; ++f) {
            const engine::Vector3 at = At();
            if (std::hypot(goal.x - at.x, goal.z - at.z) < within) {
                ok = true;
                break;
            }
            if (f % 5 == 0 && !NextCorner(at, goal, corner)) {
                stuck << "no walkable route from (" << at.x << ", " << at.z << ") to (" << goal.x << ", " << goal.z << ")";
                break;
            }
            if (f > 0 && f % 75 == 0) {
                if (std::hypot(at.x - lastAt.x, at.z - lastAt.z) < 0.5f) sidestep = 25, side = -side;
                lastAt = at;
            }
            if (sidestep > 0) {
                --sidestep;
                const engine::Vector3 to = (corner - at).normalized();
                Push(at + engine::Vector3(-to.z, 0, to.x) * static_cast<float>(side) - to * 0.5f);
            } else {
                Push(corner);
            }
            Frames(1);
        }
        LetGo();
        engine::InputFeed::VirtualButtonUp("Run");
        if (!ok && stuck.str().empty())
            stuck << "the run to (" << goal.x << ", " << goal.z << ") ended at (" << At().x << ", " << At().z << ")";
        return ok;
    }

    bool WalkRoute(const std::vector<engine::Vector3>& through) {
        for (const engine::Vector3& p : through)
            if (!FollowRoute(p)) return false;
        return true;
    }

    // Straight lines, for the stretches the mesh does not hold (a jump off a raised floor).
    bool WalkStraight(const std::vector<engine::Vector3>& through, float secondsEach = 30.f) {
        std::vector<engine::Vector2> points;
        for (const engine::Vector3& c : through) points.push_back({c.x, c.z});
        return WalkTo(points, secondsEach);
    }

    // The motorcycle, ridden along the mesh route to a point: steer toward the next corner,
    // hold a moderate speed, brake near the end and get off.
    bool RideTo(Vehicle* bike, const engine::Vector3& goal, float stopShort, float seconds = 90.f) {
        engine::Rigidbody* body = bike->rb.get();
        if (!body) {
            stuck << "the motorcycle has no body";
            return false;
        }
        engine::NavMeshPath path;
        engine::Vector3 to = goal;
        engine::NavMeshHit hit;
        if (engine::NavMesh::SamplePosition(goal, hit, 3.f, engine::NavMesh::AllAreas)) to = hit.position;
        // The motorcycle stands where its cover cut the mesh.
        engine::Vector3 from = bike->transform()->position();
        if (engine::NavMesh::SamplePosition(from, hit, 3.f, engine::NavMesh::AllAreas)) from = hit.position;
        engine::NavMesh::CalculatePath(from, to, engine::NavMesh::AllAreas, path);
        if (path.corners.size() < 2 || path.status != engine::NavMeshPathStatus::PathComplete) {
            stuck << "no route for the motorcycle to (" << goal.x << ", " << goal.z << ")";
            return false;
        }
        size_t next = 1;
        for (int f = 0; f < seconds / kStep; ++f) {
            const engine::Vector3 at = bike->transform()->position();
            while (next < path.corners.size() && std::hypot(path.corners[next].x - at.x, path.corners[next].z - at.z) < 5.f)
                ++next;
            if (next >= path.corners.size() || std::hypot(goal.x - at.x, goal.z - at.z) < stopShort) {
                engine::InputFeed::VirtualAxis("Horizontal", 0);
                engine::InputFeed::VirtualAxis("Vertical", 0);
                engine::InputFeed::VirtualButtonDown("Next");
                for (int s = 0; s < 200 && body->speed() > 0.5f; ++s) Frames(1);
                engine::InputFeed::VirtualButtonUp("Next");
                Frames(5);
                TapButton("Interact");
                Frames(30);
                return !Player()->IsDriving;
            }
            const engine::Vector3 c = path.corners[next];
            const engine::Vector3 fwd = bike->transform()->forward();
            const float want = std::atan2(c.x - at.x, c.z - at.z) * engine::Mathf::Rad2Deg;
            const float have = std::atan2(fwd.x, fwd.z) * engine::Mathf::Rad2Deg;
            const float turn = engine::Mathf::DeltaAngle(have, want);
            engine::InputFeed::VirtualAxis("Horizontal", std::clamp(turn / 45.f, -1.f, 1.f));
            engine::InputFeed::VirtualAxis("Vertical", body->speed() < 6.f ? 0.5f : 0.f);
            Frames(1);
        }
        engine::InputFeed::VirtualAxis("Horizontal", 0);
        engine::InputFeed::VirtualAxis("Vertical", 0);
        const engine::Vector3 at = bike->transform()->position();
        stuck << "the ride to (" << goal.x << ", " << goal.z << ") stopped at (" << at.x << ", " << at.z << ")";
        return false;
    }

    void TapButton(const char* name) {
        engine::InputFeed::VirtualButtonDown(name);
        Frames(2);
        engine::InputFeed::VirtualButtonUp(name);
        Frames(2);
    }

    // Walks up to the motorcycle and gets on.
    bool MountBike(Vehicle* bike) {
        const engine::Vector3 at = bike->transform()->position();
        // Up to the motorcycle over the mesh, then straight at it into its area.
        if (!FollowRoute(at, 3.f)) return false;
        engine::InputFeed::VirtualButtonDown("Run");
        for (int tries = 0; tries < 150 && !Player()->ToEnterVehicle; ++tries) {
            Push(at);
            Frames(1);
        }
        LetGo();
        engine::InputFeed::VirtualButtonUp("Run");
        TapButton("Interact");
        Frames(20);
        if (!Player()->IsDriving) stuck << "could not get on the motorcycle at (" << At().x << ", " << At().z << ")";
        return Player()->IsDriving;
    }
};

}  // namespace test
