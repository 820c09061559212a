// Sphere casts asked together must answer exactly as each asked alone: the batch gathers the
// colliders once and sweeps against just those, so any collider it leaves out or any candidate
// it visits in another order would show here as a different hit.
#include <random>
#include <sstream>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

// Uneven ground of every shape the level uses, close together: the ground, a 0.3 m step, a
// 20-degree ramp, a kerb turned 30 degrees, a ball, a post (capsule), a mesh plate, a wall on
// "Walls", a trigger volume and a kinematic body with two parts on different layers.
class BatchScene : public test::PhysicsFixture {
protected:
    // Builds the scene that each test here casts into, after the fixture's own set-up. Positions
    // are chosen so that the casts can be worked out by hand: the step, for example, covers x from
    // -4 to 0 and z from 1 to 5, with its top at 0.3. Moving a piece can turn a cast meant for an
    // edge into a plain hit or a miss, so the rows below have to move with it.
    void SetUp() override {
        PhysicsFixture::SetUp();
        walls = LayerMask::NameToLayer("Walls");
        Ground(30);
        Box("Step", {-2, 0.15f, 3}, {4, 0.3f, 4});
        GameObject* ramp = Box("Ramp", {3, 0.2f, 3}, {3, 0.4f, 4});
        ramp->transform()->SetRotation(Quaternion::Euler(20, 0, 0));
        GameObject* kerb = Box("Kerb", {0, 0.075f, -3}, {6, 0.15f, 0.3f});
        kerb->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
        Sphere("Ball", {-3, 0.4f, -1}, 0.4f);
        GameObject* post = Make("Post");
        post->transform()->SetPosition({2, 0, -1});
        auto* capsule = post->AddComponent<CapsuleCollider>();
        capsule->radius = 0.25f;
        capsule->height = 1.6f;
        // Half the height of 1.6, so the capsule stands on its transform's origin and reaches from
        // y 0 to 1.6.
        capsule->center = {0, 0.8f, 0};
        auto mesh = std::make_shared<PhysicsMesh>();
        mesh->name = "plate";
        mesh->positions = {{-1, 0, -1}, {1, 0, -1}, {1, 0.3f, 1}, {-1, 0.3f, 1}};
        // Two triangles make one sloping quad, both wound so that they face upward. With the
        // object at y 0.1 the surface rises from 0.1 to 0.4 along z.
        mesh->indices = {0, 2, 1, 0, 3, 2};
        GameObject* plate = Make("Plate");
        plate->transform()->SetPosition({-6, 0.1f, 3});
        plate->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
        Box("Wall", {6, 1, 0}, {0.5f, 2, 6})->SetLayer(walls);
        Box("Zone", {0, 0.5f, 0}, {1.5f, 1, 1.5f})->GetComponent<Collider>()->isTrigger = true;
        GameObject* cart = Make("Cart");
        cart->transform()->SetPosition({-1, 0.5f, -6});
        cart->AddComponent<Rigidbody>()->isKinematic = true;
        Box("Bed", {-1, 0.5f, -6}, {1.5f, 0.4f, 1}, 0, cart->transform());
        Sphere("Wheel", {0.2f, 0.3f, -6}, 0.3f)->transform()->SetParent(cart->transform());
        // The wheel goes on "Walls" while the bed keeps its layer, so a mask can accept one part
        // of the body and refuse the other.
        cart->transform()->Find("Wheel")->gameObject()->SetLayer(walls);
        StepPhysics(1);
    }

    // Every cast of the group, batched and alone, hit for hit.
    void ExpectSameAsAlone(const std::vector<SphereCastQuery>& casts, LayerMask mask, QueryTriggerInteraction triggers,
                           const std::string& label) {
        // One slot for each cast: the answer to cast i is expected in slot i, hit or miss.
        std::vector<RaycastHit> batched(casts.size());
        const int found = Physics::SphereCastBatch(casts, batched, mask, triggers);
        int alone = 0;
        for (size_t i = 0; i < casts.size(); ++i) {
            const SphereCastQuery& q = casts[i];
            RaycastHit hit;
            const bool got = Physics::SphereCast(q.origin, q.radius, q.direction, hit, q.maxDistance, mask, triggers);
            alone += got;
            // Put together before the checks so that each failure inside this pass of the loop
            // carries the full cast. The name is read only on a hit, as a miss has no object to
            // name.
            std::ostringstream where;
            where << label << ", cast " << i << " from (" << q.origin.x << ", " << q.origin.y << ", " << q.origin.z
                  << ") r " << q.radius << " dir (" << q.direction.x << ", " << q.direction.y << ", " << q.direction.z
                  << ") len " << q.maxDistance << ": alone " << (got ? hit.gameObject->name() : "nothing");
            SCOPED_TRACE(where.str());
            // Whether there was a hit at all is settled first, because the fields below mean
            // little if the two disagree. A failure here leaves this helper, skipping the rest of
            // the group, but the calling test goes on with its next group.
            ASSERT_EQ(static_cast<bool>(batched[i]), got);
            EXPECT_EQ(batched[i].collider, hit.collider);
            EXPECT_EQ(batched[i].rigidbody, hit.rigidbody);
            EXPECT_EQ(batched[i].gameObject, hit.gameObject);
            // EXPECT_FLOAT_EQ allows a few units in the last place, while the collider, body and
            // object above must be the very same pointers.
            EXPECT_FLOAT_EQ(batched[i].distance, hit.distance);
            EXPECT_FLOAT_EQ(batched[i].point.x, hit.point.x);
            EXPECT_FLOAT_EQ(batched[i].point.y, hit.point.y);
            EXPECT_FLOAT_EQ(batched[i].point.z, hit.point.z);
            EXPECT_TRUE(batched[i].normal == hit.normal);
        }
        EXPECT_EQ(found, alone) << label;
    }

    int walls = 0;
};

// The length is how far the centre travels, so the lowest point reached is height minus length
// minus radius. From y 2 with length 1.5 and radius 0.1 that is 0.4, which stays clear of ground
// at 0.
SphereCastQuery Down(Vector3 from, float length = 2.f, float radius = 0.1f) {
    return {from, radius, Vector3::down(), length};
}

TEST_F(BatchScene, EachCastOfAGroupHitsWhatItHitsAlone) {
    const LayerMask all = LayerMask::Everything();
    const auto solid = QueryTriggerInteraction::Ignore;
    struct Row {
        const char* what;
        std::vector<SphereCastQuery> casts;
        LayerMask mask;
        QueryTriggerInteraction triggers;
    };
    // Each row is one batch, and its text becomes the label in failures. Many casts sit close to a
    // border on purpose: the step ends at x 0, so a sphere of radius 0.1 coming down at x 0.05
    // still catches the edge, and at x 0.1 it just grazes it. The trigger casts appear twice,
    // differing only in how triggers are treated.
    const std::vector<Row> rows = {
        {"two feet across the step's edge and the body between",
         {Down({-0.05f, 1.3f, 3}), Down({0.05f, 1.3f, 3.3f}), Down({0.1f, 1.2f, 3}, 1.4f)}, all, solid},
        {"feet on the ramp and on the turned kerb",
         {Down({3, 1.5f, 2}), Down({3.3f, 1.5f, 4.5f}), Down({0.4f, 1, -3}), Down({2.7f, 1, -1.5f})}, all, solid},
        {"the ball, the post and the mesh plate (Bullet's own casts)",
         {Down({-3.1f, 2, -1}), Down({-2.7f, 2, -0.7f}), Down({2.05f, 2.5f, -1}, 3), Down({-6, 1, 3.5f}),
          Down({-5.2f, 1, 2.2f})},
         all, solid},
        {"the kinematic body's two parts", {Down({-1.5f, 2, -6}), Down({0.25f, 2, -6}, 3)}, all, solid},
        {"only walls: the wheel and the wall, the ground unseen",
         {Down({0.2f, 2, -6}, 3), Down({-1.5f, 2, -6}, 3), {{0, 1, 0}, 0.2f, Vector3::right(), 10}},
         LayerMask::GetMask({"Walls"}), solid},
        {"the trigger seen", {Down({0.3f, 3, 0.2f}, 5), Down({-0.3f, 3, -0.2f}, 5)}, all, QueryTriggerInteraction::Collide},
        {"the trigger ignored", {Down({0.3f, 3, 0.2f}, 5), Down({-0.3f, 3, -0.2f}, 5)}, all, solid},
        {"misses: too short, upward, off the edge of the world",
         {Down({0, 2, 8}, 1.5f), {{0, 1, 8}, 0.1f, Vector3::up(), 5}, Down({45, 1, 45}, 3)}, all, solid},
        {"starting inside the step and inside the ball", {Down({-2, 0.2f, 3}), Down({-3, 0.4f, -1}, 1, 0.05f)}, all,
         solid},
        {"sideways into the wall, slanting onto a corner of the step",
         {{{2, 1, 0}, 0.3f, Vector3::right(), 10}, {{-4.6f, 1, 0.4f}, 0.15f, {1, -1, 1}, 3}}, all, solid},
        {"casts far apart in one group", {Down({-2, 1.3f, 3}), Down({20, 2, -20}, 3), Down({-25, 1, 25})}, all, solid},
        {"a wide sphere and a tiny one", {Down({0, 3, 3}, 5, 1.5f), Down({-2.01f, 1, 1.01f}, 2, 0.001f)}, all, solid},
    };
    for (const Row& row : rows) ExpectSameAsAlone(row.casts, row.mask, row.triggers, row.what);
}

TEST_F(BatchScene, ScatteredCastsAgreeInSmallGroupsAndInOneLargeOne) {
    // Groups larger than the batch's own chunk and casts from every side, seeded so that a
    // failure repeats.
    std::mt19937 rng(18);
    std::uniform_real_distribution<float> x(-8, 8), y(0.2f, 3), len(0.5f, 4), r(0.02f, 0.6f), d(-1, 1);
    std::vector<SphereCastQuery> all;
    for (int i = 0; i < 120; ++i) {
        // Every third cast goes in any direction and the others mostly downward. The directions
        // are not normalised, so both ways of asking must treat their length alike.
        Vector3 dir = i % 3 == 0 ? Vector3(d(rng), d(rng), d(rng)) : Vector3(d(rng) * 0.2f, -1, d(rng) * 0.2f);
        all.push_back({{x(rng), y(rng), x(rng)}, r(rng), dir, len(rng)});
    }
    // Steps by three, giving 40 groups with none left over from 120. Each group begins at a
    // multiple of three and so holds one cast of free direction and two downward ones.
    for (size_t i = 0; i + 3 <= all.size(); i += 3)
        ExpectSameAsAlone({all[i], all[i + 1], all[i + 2]}, LayerMask::Everything(), QueryTriggerInteraction::Collide,
                          "group of three at " + std::to_string(i));
    // The same casts again as a single batch, this time with triggers ignored.
    ExpectSameAsAlone(all, LayerMask::Everything(), QueryTriggerInteraction::Ignore, "all 120");
}

TEST_F(BatchScene, RefusedCastsComeBackEmptyAndTheRestAreAnswered) {
    // Casts 0 and 5 are good. The four between them have one fault each: a NaN origin, a negative
    // radius, a zero direction and a zero length.
    std::vector<SphereCastQuery> casts = {
        Down({-2, 1.3f, 3}),
        {{NAN, 1, 0}, 0.1f, Vector3::down(), 2},
        {{0, 1, 0}, -0.1f, Vector3::down(), 2},
        {{0, 1, 0}, 0.1f, Vector3::zero(), 2},
        {{0, 1, 0}, 0.1f, Vector3::down(), 0},
        Down({3, 1.5f, 2}),
    };
    std::vector<RaycastHit> hits(casts.size());
    hits[1].distance = 7;  // whatever was there before is cleared
    EXPECT_EQ(Physics::SphereCastBatch(casts, hits, LayerMask::Everything()), 2);
    EXPECT_EQ(hits[0].gameObject->name(), "Step");
    // The ramp is found in slot 5 and not in slot 1: refused casts keep their places, and later
    // answers do not move up.
    EXPECT_EQ(hits[5].gameObject->name(), "Ramp");
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(hits[i]) << i;
        EXPECT_EQ(hits[i].distance, 0.f) << i;
        EXPECT_EQ(hits[i].point, Vector3::zero()) << i;
    }
    EXPECT_TRUE(log.HasDiagnosticContaining("Physics.SphereCastBatch: refused a non-finite origin"));
    EXPECT_TRUE(log.HasDiagnosticContaining("Physics.SphereCastBatch: radius must be positive"));

    // Too little room for the answers: nothing is cast and the caller is told.
    std::vector<RaycastHit> few(2);
    EXPECT_EQ(Physics::SphereCastBatch(casts, few, LayerMask::Everything()), 0);
    EXPECT_FALSE(few[0]);
    EXPECT_TRUE(log.HasDiagnosticContaining("Physics.SphereCastBatch: room for 2 hits given for 6 casts"));
    // No casts at all give 0, even though there is room for hits.
    EXPECT_EQ(Physics::SphereCastBatch({}, few), 0);
}

}  // namespace
