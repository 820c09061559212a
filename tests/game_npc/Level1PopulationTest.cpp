// The shipped level1's hostiles, police, citizens and breakable props, loaded as the game loads
// them: one on each spot of its kind in the city layout, each with every part its brain or break
// needs, and a first few seconds without a diagnostic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/Display.h"
#include "engine/storage/PreferenceStore.h"
#include "game/npc/AdvanceEnemyAttack.h"
#include "game/weapons/DestructibleObject.h"
#include "support/SceneFixture.h"
#include "support/ShippedGame.h"

using namespace engine;

namespace {

// SetUp fills `scene` and `layout`, and the test then compares the characters and props found in
// the one with the spots listed in the other.
class Level1PopulationTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        const char* root = std::getenv("BRAWLER_TEST_TMP");
        // With the variable unset this falls back to the system's temporary directory. TearDown
        // passes the same path on, so it has to be settled before anything is installed.
        tmp_ = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) / "level1-population";
        EngineConfig config;
        config.headless = true;
        config.dataDir = (tmp_ / "data").string();
        config.options["ads"] = "nofill";
        test::InstallShippedGame(config);
        // A fatal assertion returns only from the function it stands in, so a failed install has
        // to be noticed here or the load below would run regardless.
        if (HasFatalFailure()) return;
        // These three are static and outlive any scene. They go back to zero before the load, so
        // that the brains of this level don't start from values left by an earlier one.
        AdvanceEnemyAttack::walknIdleCntrol = 0;
        AdvanceEnemyAttack::isObstacle = 0;
        AdvanceEnemyAttack::atkStyDstBkp = 0;
        ASSERT_TRUE(SceneManager::LoadSceneNow(std::string_view("level1"))) << SceneManager::lastError();
        scene = SceneManager::GetActiveScene();
        auto file = Content::Resolve("city/layout.json");
        ASSERT_TRUE(file);
        std::ifstream in(*file);
        // A missing key gives a null value here, not an error. SpotsTaken walks null as an empty
        // list and returns 0, so a missing kind shows up as a wrong count.
        layout = nlohmann::json::parse(in)["spots"];
    }
    void TearDown() override {
        test::UninstallShippedGame(tmp_);
        SceneFixture::TearDown();
    }
    template <class T>
    std::vector<T*> All() {
        // An object adds at most one entry, even if it carries several components of the type.
        std::vector<T*> out;
        scene->VisitDepthFirst([&](GameObject* go) {
            if (auto* c = go->GetComponent<T>()) out.push_back(c);
        });
        return out;
    }
    // The layout spots of a kind that some object of `objects` stands on (within 0.5 m across
    // the ground), each taken once.
    static int SpotsTaken(const nlohmann::json& spots, std::vector<Vector3> objects) {
        // `objects` comes in by value, so the erasing below leaves the caller's list whole.
        int taken = 0;
        for (const auto& s : spots) {
            // Height is set to zero on both sides. A spot at x 10, z 20 and an object at x 10.3, z
            // 20.3 are about 0.42 m apart and match at any height.
            const Vector3 p(s["position"][0].get<float>(), 0, s["position"][2].get<float>());
            for (auto it = objects.begin(); it != objects.end(); ++it) {
                const Vector3 q(it->x, 0, it->z);
                if (Vector3::Distance(p, q) < 0.5f) {
                    ++taken;
                    // Erasing invalidates `it`, so the loop must be left at once. It also keeps
                    // one object from filling two spots.
                    objects.erase(it);
                    break;
                }
            }
        }
        return taken;
    }
    std::filesystem::path tmp_;
    nlohmann::json layout;
};

TEST_F(Level1PopulationTest, EveryLayoutSpotHasItsCharacterOrPropWithAllItsParts) {
    std::vector<Vector3> hostiles, police, citizens;
    for (AdvanceEnemyAttack* b : All<AdvanceEnemyAttack>()) {
        GameObject* go = b->gameObject();
        SCOPED_TRACE(go->transform()->Path());
        EXPECT_TRUE(go->CompareTag("Enemy"));
        EXPECT_EQ(go->layer(), LayerMask::NameToLayer("Enemy"));
        EXPECT_TRUE(b->raycastPoint);
        // This one is an ASSERT because the next line dereferences it.
        ASSERT_TRUE(b->enmyHealth);
        EXPECT_FLOAT_EQ(b->enmyHealth->fillAmount(), 1.f);
        EXPECT_TRUE(b->enemyRagDol);
        EXPECT_FLOAT_EQ(b->atckStayDist, 12.f) << "one attack distance, whichever brain starts last";
        const Vector3 at = go->transform()->position();
        // Citizens leave the loop here, before the checks for gun parts and activation distance.
        if (b->isCitizen == 1) {
            citizens.push_back(at);
            EXPECT_EQ(go->transform()->parent()->gameObject()->name(), "Wanderers");
            continue;
        }
        EXPECT_EQ(go->transform()->parent()->gameObject()->name(), "Enemies");
        EXPECT_TRUE(b->firePoint);
        EXPECT_TRUE(b->bulletPrefab);
        EXPECT_TRUE(b->weapon);
        EXPECT_GT(b->ActivationDistance, 0.f);
        (b->isCop == 1 ? police : hostiles).push_back(at);
    }
    // The sizes and the spot counts work together: 7 hostiles with 7 spots taken means that each
    // has a spot to itself and none stands elsewhere.
    EXPECT_EQ(hostiles.size(), 7u);
    EXPECT_EQ(police.size(), 5u);
    EXPECT_EQ(citizens.size(), 28u);
    EXPECT_EQ(SpotsTaken(layout["spawn_hostile"], hostiles), 7);
    EXPECT_EQ(SpotsTaken(layout["spawn_police"], police), 5);
    EXPECT_EQ(SpotsTaken(layout["spawn_citizen"], citizens), 28);

    std::vector<Vector3> props;
    for (DestructibleObject* d : All<DestructibleObject>()) {
        SCOPED_TRACE(d->transform()->Path());
        EXPECT_TRUE(d->FracturedObject);
        EXPECT_FALSE(d->IsFractured);
        props.push_back(d->transform()->position());
    }
    EXPECT_EQ(props.size(), 16u);
    EXPECT_EQ(SpotsTaken(layout["destructible"], props), 16);
    // The city's own unbreakable copies of the props stay out of the way.
    GameObject* plain = scene->FindByPath("City/Destructibles");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->activeInHierarchy());

    // Five seconds of the opening: everyone relaxes into its stroll, nobody complains.
    for (int i = 0; i < 300; ++i) FrameLoop::RunFrame(1.0 / 60.0);
    for (const std::string& d : log.Diagnostics()) ADD_FAILURE() << d;
    int strolling = 0;
    for (AdvanceEnemyAttack* b : All<AdvanceEnemyAttack>())
        if (b->relaxingConter == 0 || b->isCitizenFright == 1) ++strolling;
    // 7 hostiles, 5 police and 28 citizens make 40, so every brain has to be strolling or
    // frightened.
    EXPECT_EQ(strolling, 40);
}

}  // namespace
