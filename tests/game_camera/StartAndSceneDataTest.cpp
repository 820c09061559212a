// What the rig takes at start, and the rig as scene data: every field by its name and in its
// order, loaded from a level file.
#include <string>
#include <vector>

#include "CamRigFixture.h"
#include "engine/scene/Reflect.h"
#include "game/input/Touchfield.h"

using namespace engine;

namespace {

using StartTest = test::CamRigFixture;

// The rig reads these values on its first frame, so each is set before Step. All differ from what
// the fixture or the rig would otherwise give, so a match afterwards can only come from the start
// code.
TEST_F(StartTest, StartTakesCameraFieldOfViewYawAndFrameRate) {
    camera->fieldOfView = 55.f;
    player->transform()->SetEulerAngles({0, 120, 0});
    rig->TargetHeight = 0.35f;
    rig->FPS_Limit = 45;
    rig->EnableSlowmotion = false;
    Step();
    // The fixture never assigns mCamera; the rig finds the Camera on its child object by itself.
    EXPECT_EQ(rig->mCamera.get(), camera);
    EXPECT_FLOAT_EQ(rig->StartCameraFOV, 55.f);
    EXPECT_NEAR(rig->rotY, 120.f, 1e-3f);
    EXPECT_FLOAT_EQ(rig->StartTargetHeight, 0.35f);
    EXPECT_EQ(Time::targetFrameRate(), 45);
    // Was set to false above, so true here shows that start switches slow motion on whatever the
    // field held before.
    EXPECT_TRUE(rig->EnableSlowmotion);
    EXPECT_FALSE(rig->IsMobile);
    EXPECT_TRUE(log.Diagnostics().empty()) << log.Diagnostics().front();
}

TEST_F(StartTest, TouchLevelsTakeTheTwoLookFieldsByObjectName) {
    struct Row {
        bool mobile;
    };
    // Each row builds its own level, because the flag and the two touch objects must exist before
    // the rig's first frame.
    for (const Row row : {Row{true}, Row{false}}) {
        SCOPED_TRACE(row.mobile ? "touch level" : "desktop level");
        SetUp();
        game->IsMobile = row.mobile;
        Touchfield* touch = Make("Touch")->AddComponent<Touchfield>();
        Touchfield* shot = Make("ShotButton")->AddComponent<Touchfield>();
        Step();
        EXPECT_EQ(rig->IsMobile, row.mobile);
        // Both objects exist in both rows, so null on desktop proves that the level's IsMobile
        // flag decides, not whether the objects can be found.
        EXPECT_EQ(rig->touchfield.get(), row.mobile ? touch : nullptr);
        EXPECT_EQ(rig->touch_shootbutton.get(), row.mobile ? shot : nullptr);
        TearDown();
    }
}

TEST_F(StartTest, BadRigDataIsReportedOnceAndMadeSafe) {
    // Limits in reverse order: the rig swaps them, so 60 and -20 become MinRotation -20 and
    // MaxRotation 60. Otherwise the pitch clamp would have an empty range.
    rig->MinRotation = 60.f;
    rig->MaxRotation = -20.f;
    // Leaves CameraReset as the pivot's only child, which brings up both the missing Camera
    // message and the one about two children.
    DestroyImmediate(camera->gameObject());
    Step();
    EXPECT_TRUE(log.HasDiagnosticContaining("'CamPivot': no Camera"));
    EXPECT_TRUE(log.HasDiagnosticContaining("MinRotation"));
    EXPECT_TRUE(log.HasDiagnosticContaining("two children"));
    EXPECT_FLOAT_EQ(rig->MinRotation, -20.f);
    EXPECT_FLOAT_EQ(rig->MaxRotation, 60.f);
    const size_t count = log.Diagnostics().size();
    Step(10);  // the late step without a camera does nothing and says nothing more
    EXPECT_EQ(log.Diagnostics().size(), count);
}

TEST_F(StartTest, EveryFieldIsSceneDataUnderItsOwnNameInOrder) {
    const TypeInfo* type = TypeRegistry::Of<CamPivotController>();
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo* f : type->AllFields()) names.push_back(f->name);
    const std::vector<std::string> expected = {
        "PlayerTarget", "SpineTarget", "mCamera", "StartCameraFOV", "IsMobile", "touchfield", "touch_shootbutton",
        "MovementSpeed", "CameraShakeWhenShooting", "CameraShakeSensibility", "CameraCollisionLayer",
        "CameraCollisionDrivingLayer", "RotationSpeed", "Distance", "IsArmedDistance", "ActualDistance",
        "FPS_Limit", "TargetHeight", "StartTargetHeight", "X_adjust", "Y_adjust", "Aiming", "DistanceCarDriving",
        "DistanceMotocycleDriving", "TargetHeightDriving", "X_adjustDriving", "Y_adjustDriving", "Z_adjustDriving",
        "VehicleCameraAutoRotation", "CurrentTimeToAutoRotation", "MinRotation", "MaxRotation", "rotX", "rotY",
        "xmouse", "ymouse", "rotxtarget", "EnableSlowmotion", "SlowDownFactor", "SlowDownLenght"};
    // Comparing whole vectors checks names, order and count together, so adding, renaming or
    // moving a rig field fails here until the list is changed too. Odd spellings such as
    // SlowDownLenght are the keys level files use, as the next test does.
    EXPECT_EQ(names, expected);
}

TEST_F(StartTest, ALevelFileFillsTheRig) {
    ASSERT_TRUE(Load(R"({
      "name": "camlevel",
      "objects": [
        {"name": "Player", "tag": "Player", "components": [{"type": "ThirdPersonController"}]},
        {"name": "CamPivot", "components": [{"type": "CamPivotController", "fields": {
            "PlayerTarget": "Player", "MovementSpeed": 12.5, "CameraShakeWhenShooting": false,
            "CameraCollisionLayer": ["Walls"], "CameraCollisionDrivingLayer": ["Walls", "Terrain"],
            "DistanceMotocycleDriving": 9, "X_adjustDriving": 0.25, "MinRotation": -40, "SlowDownLenght": 2}}],
         "children": [
            {"name": "Camera", "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
            {"name": "CameraReset"}
         ]}
      ]})",
                     "scenes/camlevel.json"))
        << (log.Diagnostics().empty() ? "" : log.Diagnostics().front());
    // Looked up by path because the fixture's rig pointer refers to the pivot made in SetUp, not
    // to the one described in the level text.
    GameObject* pivot = scene->FindByPath("CamPivot");
    ASSERT_NE(pivot, nullptr);
    auto* loaded = pivot->GetComponent<CamPivotController>();
    ASSERT_NE(loaded, nullptr);
    // The text gives only the object name "Player"; loading turns it into the
    // ThirdPersonController on that object.
    EXPECT_EQ(loaded->PlayerTarget.get(), scene->FindByPath("Player")->GetComponent<ThirdPersonController>());
    EXPECT_FLOAT_EQ(loaded->MovementSpeed, 12.5f);
    EXPECT_FALSE(loaded->CameraShakeWhenShooting);
    const int walls = LayerMask::NameToLayer("Walls");
    const int terrain = LayerMask::NameToLayer("Terrain");
    EXPECT_EQ(loaded->CameraCollisionLayer.value, 1u << walls);
    // Each layer name sets the bit at its index, and a list combines them: indexes 3 and 5, say,
    // would give 8 | 32 = 40.
    EXPECT_EQ(loaded->CameraCollisionDrivingLayer.value, (1u << walls) | (1u << terrain));
    EXPECT_FLOAT_EQ(loaded->DistanceMotocycleDriving, 9.f);
    EXPECT_FLOAT_EQ(loaded->X_adjustDriving, 0.25f);
    EXPECT_FLOAT_EQ(loaded->MinRotation, -40.f);
    EXPECT_FLOAT_EQ(loaded->SlowDownLenght, 2.f);
    // Untouched fields keep their defaults.
    EXPECT_FLOAT_EQ(loaded->Distance, 3.f);
    // Read before the first Step, since frames ease this factor from 5 toward Distance, 3 for an
    // unarmed player.
    EXPECT_FLOAT_EQ(loaded->ActualDistance, 5.f);
    EXPECT_FLOAT_EQ(loaded->Z_adjustDriving, 1.f);
    Step();
    // The text never sets StartCameraFOV, so 50 must have been copied from the child Camera during
    // the first frame.
    EXPECT_FLOAT_EQ(loaded->StartCameraFOV, 50.f);
}

}  // namespace
