// A city's worth of static colliders arrives in one batch; once it has settled into the tree of
// resting proxies that tree is built again, balanced, exactly once. Rays, sweeps and overlaps
// asked before and after meet the same colliders at the same points: the tree only decides
// which nodes a query visits.
#include <algorithm>
#include <random>
#include <sstream>

#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

class RestingTreeTest : public test::PhysicsFixture {
protected:
    // A block grid of boxes of mixed sizes, some touching, over a ground plane.
    void BuildCity() {
        Ground(120);
        std::mt19937 rng(17);
        std::uniform_real_distribution<float> size(0.4f, 6.f), jitter(-1.5f, 1.5f), height(0.5f, 12.f);
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 20; ++j) {
                const Vector3 s(size(rng), height(rng), size(rng));
                Box("B" + std::to_string(i) + "_" + std::to_string(j),
                    {i * 7.f - 100.f + jitter(rng), s.y * 0.5f, j * 9.f - 90.f + jitter(rng)}, s);
            }
    }

    // Every query kind, from a fixed set of origins and directions, written down whole.
    std::string Survey() const {
        std::ostringstream out;
        out.precision(9);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> x(-110.f, 110.f), y(0.3f, 14.f), d(-1.f, 1.f);
        auto name = [](const Collider* c) { return c ? c->gameObject()->name() : std::string("-"); };
        for (int q = 0; q < 300; ++q) {
            const Vector3 from(x(rng), y(rng), x(rng));
            Vector3 dir(d(rng), d(rng) * 0.3f, d(rng));
            if (dir.sqrMagnitude() < 1e-4f) dir = Vector3(1, 0, 0);
            dir = dir.normalized();
            RaycastHit hit;
            if (Physics::Raycast(from, dir, hit, 80.f))
                out << "ray " << q << " " << name(hit.collider) << " " << hit.distance << "\n";
            std::vector<RaycastHit> all = Physics::RaycastAll(from, dir, 80.f);
            std::vector<std::string> names;
            for (const RaycastHit& h : all) names.push_back(name(h.collider));
            std::sort(names.begin(), names.end());
            out << "all " << q;
            for (const std::string& n : names) out << " " << n;
            out << "\n";
            if (Physics::SphereCast(from, 0.4f, dir, hit, 60.f))
                out << "sweep " << q << " " << name(hit.collider) << " " << hit.distance << "\n";
            std::vector<std::string> near;
            for (Collider* c : Physics::OverlapSphere(from, 4.f)) near.push_back(name(c));
            std::sort(near.begin(), near.end());
            out << "overlap " << q;
            for (const std::string& n : near) out << " " << n;
            out << "\n";
        }
        return out.str();
    }
};

TEST_F(RestingTreeTest, TheSettledBatchIsRebuiltOnceAndEveryQueryMeetsTheSameColliders) {
    BuildCity();
    StepPhysics(1);  // in the world, not yet moved to the resting tree
    ASSERT_EQ(Physics::stats().restingTreeBuilds, 0u);
    const std::string before = Survey();
    StepPhysics(3);
    EXPECT_EQ(Physics::stats().restingTreeBuilds, 1u) << "rebuilt once the batch has come to rest";
    const std::string after = Survey();
    // Not an empty comparison: most rays meet a building.
    EXPECT_GT(std::count(before.begin(), before.end(), '\n'), 800);
    EXPECT_EQ(before, after);

    // A few more statics do not cost another whole rebuild; a second city's worth does.
    for (int i = 0; i < 10; ++i) Box("Late" + std::to_string(i), {i * 3.f, 0.5f, 100.f}, {1, 1, 1});
    StepPhysics(3);
    EXPECT_EQ(Physics::stats().restingTreeBuilds, 1u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({6.f, 0.5f, 95.f}, {0, 0, 1}, hit, 10.f));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Late2") << "a late static is found all the same";
}

TEST_F(RestingTreeTest, AFewStaticsAreLeftAsBulletInsertsThem) {
    Ground();
    for (int i = 0; i < 20; ++i) Box("Crate" + std::to_string(i), {i * 2.f, 0.5f, 0}, {1, 1, 1});
    StepPhysics(4);
    EXPECT_EQ(Physics::stats().restingTreeBuilds, 0u);
}

}  // namespace
