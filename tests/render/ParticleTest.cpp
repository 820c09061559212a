// Particle systems: bursts and loops emit what they say, particles die at their lifetime, fall
// with gravity, and a seed repeats a run exactly.
#include "engine/render/ParticleSystem.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

using ParticleTest = test::SceneFixture;

ParticleSystem* MakeSystem(test::SceneFixture&, GameObject* go) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->startLifetime = {0.5f, 0.5f};
    ps->bursts = {{0.0f, 10}, {0.25f, 5}};
    ps->duration = 0.4f;
    return ps;
}

TEST_F(ParticleTest, BurstsEmitOnTimeAndParticlesDie) {
    auto* ps = MakeSystem(*this, Make("Sparks"));
    ps->Play();
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 10);
    ps->Simulate(0.2f);  // 0.3 s: the second burst
    EXPECT_EQ(ps->particleCount(), 15);
    ps->Simulate(0.25f);  // 0.55 s: first burst's particles are past 0.5 s
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_FALSE(ps->isPlaying());  // one cycle, not looping
    EXPECT_TRUE(ps->IsAlive());
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, LoopsRepeatTheirBurstsAndRateFillsBetween) {
    auto* ps = MakeSystem(*this, Make("Dust"));
    ps->looping = true;
    ps->startLifetime = {10, 10};
    ps->rateOverTime = 20;
    ps->maxParticles = 1000;
    ps->Play();
    for (int i = 0; i < 100; ++i) ps->Simulate(0.01f);  // 1 s = 2.5 cycles
    // Bursts: cycles at 0, 0.4, 0.8 give 10 each, their 0.25 s bursts at 0.25 and 0.65 give 5 each.
    EXPECT_EQ(ps->particleCount(), 30 + 10 + 20);
    ps->maxParticles = 5;
    ps->Clear();
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleTest, GravityPullsDownAndConeAimsAlongForward) {
    GameObject* go = Make("Fountain");
    go->transform()->SetEulerAngles({-90, 0, 0});  // +Z turned to point up
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->shapeAngle = 10;
    ps->startSpeed = {5, 5};
    ps->startLifetime = {5, 5};
    ps->Emit(50);
    for (const Particle& p : ps->particles()) EXPECT_GT(p.velocity.y, 4.5f);
    ps->gravityModifier = 1;
    ps->Simulate(1.0f);
    for (const Particle& p : ps->particles()) EXPECT_NEAR(p.velocity.y, Vector3::Dot(p.velocity, Vector3::up()), 1e-5);
    for (const Particle& p : ps->particles()) EXPECT_LT(p.velocity.y, 0.0f);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    auto run = [&](int seed) {
        GameObject* go = Make("P");
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->randomSeed = seed;
        ps->Play();
        ps->Emit(20);
        ps->Simulate(0.1f);
        std::vector<Vector3> out;
        for (const Particle& p : ps->particles()) out.push_back(p.position);
        DestroyImmediate(go);
        return out;
    };
    auto a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(a.size(), 20u);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) differs = differs || !(a[i] == c[i]);
    EXPECT_TRUE(differs);
}

TEST_F(ParticleTest, PlayOnAwakeRunsWithTheFrameLoopAndStopClears) {
    GameObject* go = Make("Flash");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->bursts = {{0, 8}};
    ps->Play();  // scene data would set bursts before Awake; restart with them
    Step(1);
    EXPECT_EQ(ps->particleCount(), 8);
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

}  // namespace
