// The camera shake: what the renderer sees while a shake runs, what game code sees between
// frames, how it fades, and how it is found, switched off and fed bad values.
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/Find.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"
#include "engine/services/Services.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Records the camera's world pose while the frame renders (after the scene renderer, before the
// shake is taken off again).
class RenderProbe final : public EngineSystem {
public:
    const char* SystemName() const override { return "test render probe"; }
    int Priority() const override { return 50; }
    void Render() override {
        if (!watched) return;
        positions.push_back(watched->position());
        rotations.push_back(watched->rotation());
    }
    Transform* watched = nullptr;
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
};

// Places the camera every late step, as the camera rig does.
class Placer : public Component {
public:
    Vector3 At{4, 2, -3};
    void LateUpdate() override { transform()->SetLocalPosition(At); }
};

BRAWLER_COMPONENT(Placer, Component) {}

class CameraShakeTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        FrameLoop::AddSystem(&probe);
        GameObject* rig = Make("Rig");
        rig->transform()->SetPosition({10, 0, 0});
        rig->transform()->SetEulerAngles({0, 90, 0});
        camObject = Make("Main Camera", rig->transform());
        camObject->SetTag("MainCamera");
        camObject->transform()->SetLocalPosition({0, 1.5f, -4});
        camObject->AddComponent<Camera>();
        shake = camObject->AddComponent<CameraShake>();
        probe.watched = camObject->transform();
        rest = camObject->transform()->position();
        restRotation = camObject->transform()->rotation();
    }
    void TearDown() override {
        FrameLoop::RemoveSystem(&probe);
        SceneFixture::TearDown();
    }
    float MaxRenderedOffset() const {
        float m = 0;
        for (const Vector3& p : probe.positions) m = std::max(m, (p - rest).magnitude());
        return m;
    }

    RenderProbe probe;
    GameObject* camObject = nullptr;
    CameraShake* shake = nullptr;
    Vector3 rest;
    Quaternion restRotation;
};

TEST_F(CameraShakeTest, OneShakeMovesTheRenderedViewAndLeavesTheTransformAtRest) {
    shake->Shake();
    EXPECT_TRUE(shake->isShaking());
    const int frames = static_cast<int>(std::ceil(shake->Duration * 60)) + 2;
    for (int i = 0; i < frames; ++i) {
        Step();
        // Between frames game code reads the pose it set, never the shaken one.
        EXPECT_TRUE(camObject->transform()->position() == rest) << "frame " << i;
        EXPECT_TRUE(camObject->transform()->rotation() == restRotation) << "frame " << i;
    }
    EXPECT_FALSE(shake->isShaking());
    ASSERT_EQ(probe.positions.size(), static_cast<size_t>(frames));
    // Peaks near the amplitude (per axis), never beyond its diagonal.
    const float peak = MaxRenderedOffset();
    EXPECT_GT(peak, 0.3f * shake->Amplitude);
    EXPECT_LE(peak, shake->Amplitude * std::sqrt(3.0f) + 1e-4f);
    float maxTurn = 0;
    for (const Quaternion& q : probe.rotations) maxTurn = std::max(maxTurn, Quaternion::Angle(q, restRotation));
    EXPECT_GT(maxTurn, 0.1f * shake->RotationAmplitude);
    // Starts smoothly (no jump on the first frame) and is over by the end.
    EXPECT_LT((probe.positions.front() - rest).magnitude(), 0.5f * shake->Amplitude);
    EXPECT_TRUE(probe.positions.back() == rest);
}

TEST_F(CameraShakeTest, FadesOutAndCanBeRestartedWithItsOwnValues) {
    shake->ShakeWith(1.0f, 0.0f, 8.0f, 1.0f, 1.0f);
    // Mean offset in the first and the last quarter of the shake: the fade makes the end quieter.
    double early = 0, late = 0;
    for (int i = 0; i < 62; ++i) {
        Step();
        const double d = (probe.positions.back() - rest).magnitude();
        if (i < 15) early += d;
        if (i >= 45 && i < 60) late += d;
    }
    EXPECT_GT(early, 2.0 * late);
    EXPECT_FALSE(shake->isShaking());
    // No rotation was asked for: the view only moved.
    for (const Quaternion& q : probe.rotations) EXPECT_LT(Quaternion::Angle(q, restRotation), 1e-3f);
    // The fields were left as they were.
    EXPECT_FLOAT_EQ(shake->Amplitude, CameraShake{}.Amplitude);

    // A new shake while one runs starts over.
    shake->Shake();
    Step(10);
    const float before = shake->elapsed();
    shake->Shake();
    EXPECT_LT(shake->elapsed(), before);
}

TEST_F(CameraShakeTest, FollowsWhateverPlacesTheCameraWithoutDrift) {
    Placer* placer = camObject->AddComponent<Placer>();
    shake->Shake();
    Step(static_cast<int>(shake->Duration * 60) + 5);
    EXPECT_TRUE(camObject->transform()->localPosition() == placer->At);
    // The shaken views were around the placed pose, not the old one.
    const Vector3 placed = camObject->transform()->position();
    for (size_t i = 0; i < probe.positions.size(); ++i)
        EXPECT_LE((probe.positions[i] - placed).magnitude(), shake->Amplitude * std::sqrt(3.0f) + 1e-4f) << i;
}

TEST_F(CameraShakeTest, SwitchedOffItNeitherStartsNorContinues) {
    shake->SetEnabled(false);
    shake->Shake();
    EXPECT_FALSE(shake->isShaking());
    Step(5);
    EXPECT_EQ(MaxRenderedOffset(), 0.0f);

    // Switched off in the middle of a shake: the view is back at rest from that frame on.
    shake->SetEnabled(true);
    shake->Shake();
    Step(5);
    EXPECT_GT(MaxRenderedOffset(), 0.0f);
    shake->SetEnabled(false);
    probe.positions.clear();
    Step(5);
    EXPECT_FALSE(shake->isShaking());
    EXPECT_EQ(MaxRenderedOffset(), 0.0f);
    EXPECT_TRUE(camObject->transform()->position() == rest);

    // Deactivating the camera's object does the same.
    shake->SetEnabled(true);
    shake->Shake();
    Step(3);
    camObject->SetActive(false);
    EXPECT_FALSE(shake->isShaking());
    EXPECT_TRUE(camObject->transform()->position() == rest);
}

TEST_F(CameraShakeTest, FoundByTypeFirstInTheSceneAndOnTheViewCamera) {
    // Another shake earlier in scene order, on a camera that is not the main one.
    GameObject* cutscene = Make("Cutscene Camera");
    cutscene->transform()->SetAsFirstSibling();
    cutscene->AddComponent<Camera>();
    CameraShake* other = cutscene->AddComponent<CameraShake>();
    EXPECT_EQ(FindObjectOfType<CameraShake>(), other);
    EXPECT_EQ(CameraShake::ViewCamera(), shake);
    EXPECT_EQ(Camera::main()->GetComponent<CameraShake>(), shake);
    // Inactive ones are not found unless asked for.
    cutscene->SetActive(false);
    EXPECT_EQ(FindObjectOfType<CameraShake>(), shake);
    EXPECT_EQ(FindObjectOfType<CameraShake>(true), other);
    camObject->SetTag("Untagged");
    EXPECT_EQ(CameraShake::ViewCamera(), nullptr);
}

TEST_F(CameraShakeTest, SlowMotionStretchesAShakeUnlessItRunsOnRealTime) {
    Time::SetTimeScale(0.5f);
    shake->Duration = 0.5f;
    shake->Shake();
    Step(40);  // 0.67 s real, 0.33 s game
    EXPECT_TRUE(shake->isShaking());
    shake->UnscaledTime = true;
    shake->Shake();
    Step(31);
    EXPECT_FALSE(shake->isShaking());
    Time::SetTimeScale(1.0f);
}

TEST_F(CameraShakeTest, BadValuesFallBackWithADiagnostic) {
    shake->ShakeWith(-1.0f, NAN, 0.0f, -2.0f, INFINITY);
    EXPECT_TRUE(shake->isShaking());
    for (const char* field : {"Amplitude", "RotationAmplitude", "Frequency", "Duration", "Falloff"})
        EXPECT_TRUE(log.HasDiagnosticContaining(std::string("'Rig/Main Camera': ") + field)) << field;
    Step(40);
    EXPECT_FALSE(shake->isShaking());
    EXPECT_TRUE(camObject->transform()->position() == rest);
}

TEST_F(CameraShakeTest, SceneDataFillsItAndEventsCallItByName) {
    probe.watched = nullptr;  // the fixture's camera goes with the scene
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Cam", "tag": "MainCamera", "components": [
        {"type": "Camera"},
        {"type": "CameraShake", "fields": {"Amplitude": 0.3, "Duration": 0.25, "Falloff": 2}}]}]})"));
    CameraShake* loaded = CameraShake::ViewCamera();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->Amplitude, 0.3f);
    EXPECT_FLOAT_EQ(loaded->Falloff, 2.0f);
    loaded->Invoke("Shake", 0.0f);
    Step();
    EXPECT_TRUE(loaded->isShaking());
    Step(16);
    EXPECT_FALSE(loaded->isShaking());
}

}  // namespace
