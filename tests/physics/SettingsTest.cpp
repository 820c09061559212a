/*
 * Checks how physics settings and component fields are read from JSON, and that the values then
 * act on simulated bodies. The tests look at the settings the fixture starts with, then load a
 * faulty text over them, then load a scene that sets fields by name. Stepping at the end of the
 * last two shows that the data reached the simulation.
 */
#include "PhysicsTestSupport.h"

using namespace engine;

namespace {

using SettingsTest = test::PhysicsFixture;

TEST_F(SettingsTest, TheProjectFileGivesLayerPairsTriggersAndTunings) {
    const PhysicsSettings& s = PhysicsSettings::Current();
    EXPECT_FALSE(s.LayersCollide(12, 13));
    // Asked in both orders, because an ignored pair must hold whichever layer is named first.
    EXPECT_FALSE(s.LayersCollide(13, 12));
    EXPECT_TRUE(s.LayersCollide(0, 0));
    EXPECT_TRUE(s.queriesHitTriggers);
    ASSERT_TRUE(s.wheelTunings.contains("car"));
    ASSERT_TRUE(s.wheelTunings.contains("motorcycle"));
    EXPECT_GT(s.wheelTunings.at("car").suspensionSpring.spring, 0.f);
}

TEST_F(SettingsTest, BadEntriesAreNamedAndSkippedTheRestApplies) {
    // The result is false as soon as entries are refused, yet the good ones still take effect. So
    // false does not mean that nothing changed.
    EXPECT_FALSE(PhysicsSettings::LoadFromJson(R"({
        "gravity": [0, -20, 0],
        "queriesHitTriggers": "yes",
        "ignoreLayerCollisions": [["Player", "Nowhere"], [3, 4], "x"],
        "wheelTunings": {"kart": {"radius": -1, "spring": 1000}, "bad": 3}
    })", "physics.json"));
    const PhysicsSettings& s = PhysicsSettings::Current();
    EXPECT_EQ(s.gravity, Vector3(0, -20, 0));
    // Still true from before, since the text "yes" is refused and not converted.
    EXPECT_TRUE(s.queriesHitTriggers);
    // The pair given by numbers applies although its neighbours at index 0 and 2 are refused.
    EXPECT_FALSE(s.LayersCollide(3, 4));
    EXPECT_TRUE(s.LayersCollide(10, 10));
    EXPECT_EQ(s.wheelTunings.at("kart").suspensionSpring.spring, 1000.f);
    // Only the negative radius is dropped, and the field holds 0.35 instead; the spring from the
    // same entry is kept.
    EXPECT_EQ(s.wheelTunings.at("kart").radius, 0.35f);
    EXPECT_FALSE(s.wheelTunings.contains("bad"));
    EXPECT_TRUE(log.HasDiagnosticContaining("physics.json: queriesHitTriggers: expected true or false"));
    EXPECT_TRUE(log.HasDiagnosticContaining("physics.json: ignoreLayerCollisions[0]"));
    EXPECT_TRUE(log.HasDiagnosticContaining("physics.json: ignoreLayerCollisions[2]"));
    EXPECT_TRUE(log.HasDiagnosticContaining("wheelTunings.kart.radius: must be positive"));
    EXPECT_TRUE(log.HasDiagnosticContaining("wheelTunings.bad: expected an object"));
    // Not JSON at all: refused whole, previous settings kept.
    EXPECT_FALSE(PhysicsSettings::LoadFromJson("{nope", "physics.json"));
    EXPECT_EQ(PhysicsSettings::Current().gravity, Vector3(0, -20, 0));
    // The new gravity reaches a world made afterwards.
    GameObject* ball = Sphere("Ball", {0, 10, 0}, 0.2f, 1);
    // Reaching -20 under a gravity of -20 takes one second, so these 50 steps are 0.02 s each. No
    // ground is built here that could stop the ball.
    StepPhysics(50);
    EXPECT_NEAR(ball->GetComponent<Rigidbody>()->velocity().y, -20.f, 0.05f);
}

TEST_F(SettingsTest, SceneDataFillsPhysicsFieldsByName) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Crate", "transform": {"position": [0, 3, 0]}, "components": [
            {"type": "BoxCollider", "fields": {"size": [2, 1, 1], "material": {"friction": 0.2, "bounciness": 0.5}}},
            {"type": "Rigidbody", "fields": {"mass": 12, "drag": 0.5, "collisionDetectionMode": "Continuous", "isKinematic": false}}]},
        {"name": "Wheel", "components": [
            {"type": "WheelCollider", "fields": {"radius": 0.4, "suspensionSpring": {"spring": 30000, "damper": 3000, "targetPosition": 0.4},
             "forwardFriction": {"stiffness": 2}}}]}
    ]})"));
    auto* crate = scene->Find("Crate");
    ASSERT_NE(crate, nullptr);
    auto* rb = crate->GetComponent<Rigidbody>();
    EXPECT_EQ(rb->mass, 12.f);
    // The scene gives this enum as text, and it is matched by the name of its value.
    EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::Continuous);
    auto* box = crate->GetComponent<BoxCollider>();
    EXPECT_EQ(box->size, Vector3(2, 1, 1));
    EXPECT_EQ(box->material.bounciness, 0.5f);
    auto* wheel = scene->Find("Wheel")->GetComponent<WheelCollider>();
    EXPECT_EQ(wheel->suspensionSpring.damper, 3000.f);
    EXPECT_EQ(wheel->forwardFriction.stiffness, 2.f);
    StepPhysics(10);
    EXPECT_LT(crate->transform()->position().y, 3.f);
}

}  // namespace
