// What the bot knows of the giants: only what the view camera shows, remembered and moved on as
// a player would expect while out of view, and forgotten after a while.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/SceneModule.h"
#include "game/bot/GiantSight.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class GiantSightTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        GameObject* eye = Make("View");
        view = eye->AddComponent<Camera>();
        view->fieldOfView = 60.f;
        Face(0);
    }
    // The camera at the player's place, looking along the ground at `yaw` degrees (0: +z).
    void Face(float yaw) { view->transform()->SetPositionAndRotation(Vector3(0, 1.7f, 0), Quaternion::Euler(0, yaw, 0)); }
    GameObject* Giant(const std::string& name, const Vector3& at) {
        GameObject* g = Make(name);
        g->SetTag("Main SH");
        g->transform()->SetPosition(at);
        return g;
    }
    const GiantSight::Known* Of(GameObject* g) const {
        for (const GiantSight::Known& k : sight.known())
            if (k.giant.get() == g) return &k;
        return nullptr;
    }

    Camera* view = nullptr;
    GiantSight sight;
    const Vector3 player{0, 0, 0};
};

TEST_F(GiantSightTest, SeesOnlyGiantsInTheFrustumByAnyPartOfTheirHeight) {
    struct Case {
        const char* what;
        Vector3 feet;
        bool seen;
    } cases[] = {
        {"ahead", {0, 0, 40}, true},
        {"behind", {0, 0, -40}, false},
        {"off to the side, past the picture's edge", {60, 0, 20}, false},
        // The camera looks level: at 30 m the bottom edge of the picture is some 15 m down, so
        // only the head of one standing in a pit that deep shows.
        {"feet below the picture, head in it", {0, -22, 30}, true},
        {"all of it below the picture", {0, -40, 30}, false},
        {"beyond the far plane", {0, 0, 1200}, false},
    };
    std::vector<GameObject*> giants;
    for (const Case& c : cases) giants.push_back(Giant(c.what, c.feet));
    sight.Look(view, player, false, 0);
    for (size_t i = 0; i < giants.size(); ++i)
        EXPECT_EQ(Of(giants[i]) != nullptr, cases[i].seen) << cases[i].what;
    EXPECT_TRUE(sight.met());

    // Nothing is seen through no camera, and an inactive giant is not there to see.
    GiantSight blind;
    blind.Look(nullptr, player, false, 0);
    EXPECT_TRUE(blind.known().empty());
    for (GameObject* g : giants) g->SetActive(false);
    GiantSight fresh;
    fresh.Look(view, player, false, 0);
    EXPECT_TRUE(fresh.known().empty());
}

TEST_F(GiantSightTest, RemembersAGiantOutOfViewAndMovesItOnTowardThePlayerAtAWalk) {
    GameObject* g = Giant("Giant", Vector3(0, 0, 40));
    sight.Look(view, player, false, 0);
    ASSERT_NE(Of(g), nullptr);

    // The view turns away; the giant really goes off sideways, which the bot cannot know.
    Face(180);
    g->transform()->SetPosition(Vector3(30, 0, 40));
    sight.Look(view, player, false, 1.0);
    const GiantSight::Known* k = Of(g);
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->inView);
    EXPECT_NEAR(k->position.x, 0.f, 1e-3f);
    EXPECT_NEAR(k->position.z, 40.f - GiantSight::kPace, 1e-3f);
    EXPECT_DOUBLE_EQ(k->seenAt, 0.0);

    // On toward where the player is now, and no nearer than a giant's reach.
    const Vector3 moved(-20, 0, 0);
    sight.Look(view, moved, false, 2.0);
    k = Of(g);
    ASSERT_NE(k, nullptr);
    EXPECT_LT(Vector3::Distance(k->position, moved), Vector3::Distance(Vector3(0, 0, 40 - GiantSight::kPace), moved) - 2.f);
    // Long out of view, but the ground shakes: still remembered.
    for (double t = 3; t < 30; t += 1) sight.Look(view, moved, true, t);
    ASSERT_NE(Of(g), nullptr);
    EXPECT_NEAR(Vector3::Distance(Of(g)->position, moved), GiantSight::kReach, 0.05f);

    // Seen again: where it really is.
    Face(0);
    sight.Look(view, moved, false, 30.5);
    ASSERT_NE(Of(g), nullptr);
    EXPECT_TRUE(Of(g)->inView);
    EXPECT_NEAR(Of(g)->position.x, 30.f, 1e-3f);
}

TEST_F(GiantSightTest, ForgetsAfterItsTimeUnlessTheGroundShakes) {
    GameObject* g = Giant("Giant", Vector3(0, 0, 200));
    sight.Look(view, player, false, 0);
    ASSERT_NE(Of(g), nullptr);
    Face(180);
    const double gone = GiantSight::kForgetAfter + 1;
    sight.Look(view, player, true, gone);
    EXPECT_NE(Of(g), nullptr) << "the ground still shakes: one is near";
    sight.Look(view, player, false, gone + 0.1);
    EXPECT_EQ(Of(g), nullptr);
    sight.Look(view, player, false, gone + 0.2);
    EXPECT_TRUE(sight.known().empty());
}

TEST_F(GiantSightTest, DropsARememberedSpotLookedAtWithNoGiantThere) {
    GameObject* g = Giant("Giant", Vector3(0, 0, 60));
    sight.Look(view, player, false, 0);
    // It walks off out of the picture while the view is still on the spot: kept for a moment
    // (it may just have left by an edge), then dropped once the spot stays empty.
    g->transform()->SetPosition(Vector3(300, 0, 60));
    sight.Look(view, player, false, 0.5);
    ASSERT_NE(Of(g), nullptr);
    sight.Look(view, player, false, 0.5 + GiantSight::kMissingAfter);
    EXPECT_EQ(Of(g), nullptr);

    // One that left by the picture's edge is not dropped while the model moves it in from there.
    Vector3 edgeAt = view->ViewportToWorldPoint(Vector3(0.95f, 0.5f, 40.f));
    edgeAt.y = 0;
    GameObject* h = Giant("Edge", edgeAt);
    GiantSight edge;
    edge.Look(view, player, false, 0);
    ASSERT_EQ(edge.known().size(), 1u);
    h->transform()->SetPosition(Vector3(200, 0, 40));
    edge.Look(view, player, false, 2.0);
    EXPECT_EQ(edge.known().size(), 1u) << "a spot at the edge of the picture is not one looked at";
}

}  // namespace
