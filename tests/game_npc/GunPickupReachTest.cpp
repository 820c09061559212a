// The guns lying in the shipped levels stand where a player can walk up to them: each has a piece
// of the navigation mesh under it within an arm's reach, and that piece joins the street the
// player starts on. A pickup inside a building's footprint or on a roof would show on the screen
// and never be picked up.
#include <cmath>
#include <string>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshHit.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Collider.h"
#include "game_story/ChainRouteFixture.h"

namespace test {
namespace {

using engine::Vector3;

class GunPickupReach : public ChainRouteFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(GunPickupReach, EveryGunPickupStandsOnTheMeshTheStartJoins) {
    ASSERT_TRUE(LoadLevel(GetParam()));
    engine::GameObject* group = Find("Weapons");
    ASSERT_NE(group, nullptr);
    const Vector3 start = At();
    int guns = 0;
    for (engine::Transform* child : group->transform()->children()) {
        // Bought guns only are shown, but any of them can be: all are checked.
        engine::GameObject* gun = child->gameObject();
        ++guns;
        const Vector3 at = child->position();
        engine::NavMeshHit hit;
        // Straight down first: a mesh piece under the gun, within the capsule's radius and an arm.
        ASSERT_TRUE(engine::NavMesh::SamplePosition(at, hit, 2.f, engine::NavMesh::AllAreas))
            << gun->name() << " at (" << at.x << ", " << at.z << ") has no walkable ground near it";
        const float off = std::hypot(hit.position.x - at.x, hit.position.z - at.z);
        EXPECT_LT(off, 0.9f) << gun->name() << " at (" << at.x << ", " << at.z << "): the nearest walkable point ("
                             << hit.position.x << ", " << hit.position.z << ") is out of reach";
        EXPECT_LT(at.y - hit.position.y, 1.5f) << gun->name() << " floats above the ground it stands on";
        // Nothing but the gun between a hand reaching from there and the gun: not in a wall.
        const Vector3 hand(hit.position.x, at.y, hit.position.z);
        engine::RaycastHit wall;
        if (off > 0.01f && engine::Physics::Raycast(hand, (at - hand).normalized(), wall, off)) {
            const engine::GameObject* what = wall.collider ? wall.collider->gameObject() : nullptr;
            EXPECT_TRUE(what && what->transform()->IsChildOf(child))
                << gun->name() << " stands behind " << (what ? what->transform()->Path() : std::string("a collider"));
        }
        engine::NavMeshPath path;
        ASSERT_TRUE(engine::NavMesh::CalculatePath(start, hit.position, engine::NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete)
            << gun->name() << " cannot be walked to from the start";
    }
    EXPECT_EQ(guns, 5) << "one pickup for each gun the brawler can hold";
}

INSTANTIATE_TEST_SUITE_P(Shipped, GunPickupReach, ::testing::Values("level1", "level2"),
                         [](const ::testing::TestParamInfo<const char*>& row) { return std::string(row.param); });

}  // namespace
}  // namespace test
