// The shipped level1's street population, loaded and run as the game runs it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/render/Display.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/npc/RandomlyMove.h"
#include "game/npc/SHFollows.h"
#include "game/npc/TrafficSystem.h"
#include "support/SceneFixture.h"
#include "support/ShippedGame.h"

using namespace engine;

namespace {

// Installs the shipped game headless, loads level1 and runs six seconds of frames to see whether
// the street population behaves. Cars, wanderers and giants are collected by component type from
// the active scene, their start places are noted, and the same objects are measured again after
// the run. Cars are judged against their own patrol loops, wanderers by how many moved, and giants
// by still existing above the ground.
class Level1StreetsTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        const char* root = std::getenv("BRAWLER_TEST_TMP");
        tmp_ = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) / "level1-streets";
        EngineConfig config;
        config.headless = true;
        config.dataDir = (tmp_ / "data").string();
        config.options["ads"] = "nofill";
        test::InstallShippedGame(config);
        // A fatal assertion inside a helper returns only from that helper, so the failure is
        // tested here before a scene is loaded on a half-installed game.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SceneManager::LoadSceneNow(std::string_view("level1"))) << SceneManager::lastError();
        scene = SceneManager::GetActiveScene();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the game is uninstalled while the base fixture still stands.
        test::UninstallShippedGame(tmp_);
        SceneFixture::TearDown();
    }
    // Yields one component of type T per object, in depth-first scene order. The pointers are raw
    // and do not keep track of destroyed objects.
    template <class T>
    std::vector<T*> All() {
        std::vector<T*> out;
        scene->VisitDepthFirst([&](GameObject* go) {
            if (auto* c = go->GetComponent<T>()) out.push_back(c);
        });
        return out;
    }
    // Horizontal distance from p to the closed loop of points.
    static float ToLoop(const Vector3& p, const std::vector<Ref<Transform>>& loop) {
        // Takes the nearest point on each segment, with the modulo closing the last point back to
        // the first. For a segment from (0,0) to (10,0) and p at (4,3), t is 40/100 = 0.4 and the
        // distance 3; for p at (13,4), t is clamped from 1.3 to 1 and the distance is 5. The 1e-6
        // floor avoids dividing by zero when two points coincide. An empty loop returns 1e9.
        float best = 1e9f;
        for (size_t i = 0; i < loop.size(); ++i) {
            Vector3 a = loop[i]->position(), b = loop[(i + 1) % loop.size()]->position();
            a.y = b.y = 0;
            const Vector3 q(p.x, 0, p.z), ab = b - a;
            const float t = std::clamp(Vector3::Dot(q - a, ab) / std::max(ab.sqrMagnitude(), 1e-6f), 0.f, 1.f);
            best = std::min(best, Vector3::Distance(q, a + ab * t));
        }
        return best;
    }
    std::filesystem::path tmp_;
};

TEST_F(Level1StreetsTest, TrafficDrivesItsLoopsWanderersWalkAndTheGiantsCome) {
    std::vector<TrafficSystem*> cars = All<TrafficSystem>();
    ASSERT_GE(cars.size(), 8u);
    std::vector<Vector3> carStart;
    for (TrafficSystem* car : cars) {
        ASSERT_FALSE(car->patrolPoints.empty()) << car->transform()->Path();
        carStart.push_back(car->transform()->position());
    }
    std::vector<RandomlyMove*> wanderers = All<RandomlyMove>();
    ASSERT_GE(wanderers.size(), 8u);
    std::vector<Vector3> walkerStart;
    for (RandomlyMove* w : wanderers) walkerStart.push_back(w->transform()->position());
    std::vector<SHFollows*> giants = All<SHFollows>();
    ASSERT_EQ(giants.size(), 3u);
    // Held as Refs so that a giant destroyed during the run fails the check below instead of being
    // read through a dead pointer.
    std::vector<Ref<GameObject>> giantObjects;
    for (SHFollows* g : giants) giantObjects.emplace_back(g->gameObject());

    for (int i = 0; i < 6 * 60; ++i) FrameLoop::RunFrame(1.0 / 60.0);

    for (size_t i = 0; i < cars.size(); ++i) {
        const Vector3 now = cars[i]->transform()->position();
        // Straight-line distance from the start, not the length driven, so a car that had come
        // back near its start would fail too.
        EXPECT_GT(Vector3::Distance(now, carStart[i]), 10.0f) << cars[i]->transform()->Path() << " is stuck";
        EXPECT_LT(ToLoop(now, cars[i]->patrolPoints), 2.5f) << cars[i]->transform()->Path() << " left its loop";
        EXPECT_LT(now.y, 0.5f) << cars[i]->transform()->Path() << " drives above the road";
    }
    int walked = 0;
    for (size_t i = 0; i < wanderers.size(); ++i)
        if (Vector3::Distance(wanderers[i]->transform()->position(), walkerStart[i]) > 3.0f) ++walked;
    // Multiplies before dividing, since 3 / 4 alone would be 0 in integers. The result rounds
    // down: 8 wanderers need 6 to have walked, and 9 also need 6.
    EXPECT_GE(walked, int(wanderers.size()) * 3 / 4);
    ASSERT_TRUE(GameManagerAndUI::mainPlayer);
    for (auto& g : giantObjects) {
        ASSERT_TRUE(g);
        // A giant that fell through the ground would be well below this height.
        EXPECT_GT(g->transform()->position().y, -1.0f);
    }
    EXPECT_EQ(SHFollows::shakeControler, 0) << "the giants start within 130 m: the ground shakes";
    EXPECT_FALSE(log.HasDiagnosticContaining("TrafficSystem"));
    EXPECT_FALSE(log.HasDiagnosticContaining("WheelSpin"));
    EXPECT_FALSE(log.HasDiagnosticContaining("VehicleDetection"));
    EXPECT_FALSE(log.HasDiagnosticContaining("RandomlyMove"));
}

}  // namespace
