// World-to-screen and screen-to-ray agree with each other and with hand-worked values, for
// cameras placed and turned in several ways; the camera list and the main camera follow
// enabling, disabling and tags.
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class CameraTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Display::ResetForTests();
        Display::SetOutputSize(1280, 720);
    }
    Camera* MakeCamera(const Vector3& pos, const Vector3& euler, float fov = 60.0f) {
        GameObject* go = Make("Cam");
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        Camera* c = go->AddComponent<Camera>();
        c->fieldOfView = fov;
        return c;
    }
};

struct Pose {
    Vector3 position;
    Vector3 euler;
    float fov;
};

TEST_F(CameraTest, WorldToScreenAndBackRoundTrips) {
    const Pose poses[] = {
        {{0, 0, 0}, {0, 0, 0}, 60},
        {{3, 2, -10}, {20, 35, 0}, 45},
        {{-5, 12, 4}, {60, -120, 0}, 90},
        {{1, 1, 1}, {-10, 200, 15}, 30},  // rolled
    };
    const Vector3 screens[] = {{640, 360, 5}, {0, 0, 1}, {1280, 720, 50}, {100, 600, 12.5f}, {1000, 50, 0.5f}};
    for (const Pose& pose : poses) {
        Camera* cam = MakeCamera(pose.position, pose.euler, pose.fov);
        for (const Vector3& s : screens) {
            Vector3 world = cam->ScreenToWorldPoint(s);
            Vector3 back = cam->WorldToScreenPoint(world);
            EXPECT_NEAR(back.x, s.x, 0.02f) << "fov " << pose.fov;
            EXPECT_NEAR(back.y, s.y, 0.02f);
            EXPECT_NEAR(back.z, s.z, 1e-3f);
            // The ray through the screen point passes through the world point.
            Ray ray = cam->ScreenPointToRay(s);
            Vector3 toWorld = world - ray.origin();
            Vector3 offLine = toWorld - ray.direction() * Vector3::Dot(toWorld, ray.direction());
            EXPECT_LT(offLine.magnitude(), 1e-3f);
            EXPECT_GT(Vector3::Dot(toWorld, ray.direction()), 0.0f);
        }
        DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, HandWorkedProjection) {
    // 90 degrees vertical at 16:9: a point 10 m ahead and 10 m up sits on the top edge.
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0}, 90);
    Vector3 top = cam->WorldToScreenPoint({0, 10, 10});
    EXPECT_NEAR(top.x, 640, 1e-3);
    EXPECT_NEAR(top.y, 720, 1e-2);
    EXPECT_NEAR(top.z, 10, 1e-4);
    Vector3 right = cam->WorldToScreenPoint({10 * 16.0f / 9.0f, 0, 10});
    EXPECT_NEAR(right.x, 1280, 1e-2);
    // Yaw 90 looks along +X: a point on +X is in the centre, one on +Z is to the left (behind the side).
    cam->transform()->SetEulerAngles({0, 90, 0});
    Vector3 centre = cam->WorldToScreenPoint({5, 0, 0});
    EXPECT_NEAR(centre.x, 640, 1e-3);
    EXPECT_NEAR(centre.y, 360, 1e-3);
    EXPECT_NEAR(centre.z, 5, 1e-4);
    Vector3 left = cam->WorldToScreenPoint({5, 0, 1});
    EXPECT_LT(left.x, 640);
    // Behind the camera: negative depth.
    EXPECT_LT(cam->WorldToScreenPoint({-5, 0, 0}).z, 0);
    // The centre ray starts on the near plane and looks along forward.
    Ray r = cam->ScreenPointToRay({640, 360, 0});
    EXPECT_NEAR(r.origin().x, cam->nearClipPlane, 1e-5);
    EXPECT_NEAR(r.direction().x, 1, 1e-5);
}

TEST_F(CameraTest, ViewportAndScreenFollowTheResolutionInUse) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    Vector3 w = cam->ViewportToWorldPoint({1, 1, 4});
    Display::SetScreenSize(640, 360);  // a render scale: same view, fewer pixels
    EXPECT_EQ(cam->pixelWidth(), 640);
    Vector3 s = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(s.x, 640, 1e-2);
    EXPECT_NEAR(s.y, 360, 1e-2);
    Display::SetScreenSize(4000, 4000);  // above the window: clamped
    EXPECT_EQ(cam->pixelWidth(), 1280);
    EXPECT_EQ(cam->pixelHeight(), 720);
}

TEST_F(CameraTest, ListAndMainCameraFollowEnablingAndTags) {
    Camera* a = MakeCamera({0, 0, 0}, {0, 0, 0});
    Camera* b = MakeCamera({0, 0, 0}, {0, 0, 0});
    ASSERT_EQ(Camera::allCamerasCount(), 2);
    EXPECT_EQ(Camera::allCameras()[0], a);
    EXPECT_EQ(Camera::main(), nullptr);
    b->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
    EXPECT_EQ(Camera::main(), nullptr);
    b->SetEnabled(true);
    EXPECT_EQ(Camera::main(), b);
    a->gameObject()->SetActive(false);
    ASSERT_EQ(Camera::allCamerasCount(), 1);
    EXPECT_EQ(Camera::allCameras()[0], b);
    DestroyImmediate(b->gameObject());
    EXPECT_EQ(Camera::allCamerasCount(), 0);
}

TEST_F(CameraTest, BadFieldValuesStillGiveUsableMatrices) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam->fieldOfView = 0;
    cam->nearClipPlane = -1;
    cam->farClipPlane = -5;
    Vector3 s = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(s.x, 640, 1e-3);
    EXPECT_NEAR(s.y, 360, 1e-3);
    EXPECT_FALSE(log.HasDiagnosticContaining("Perspective"));
}

}  // namespace
