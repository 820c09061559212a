/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * Screen conversions go through viewport space, so the projection maths lives in one pair of
 * methods. Matrices are rebuilt from the transform, the fields and the Display size on each call,
 * so changes show at once and nothing needs invalidating.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Display.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

// The numbers must match the CameraClearFlags enumerators.
BRAWLER_ENUM(engine::CameraClearFlags, "CameraClearFlags",
             ({{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}}));

namespace engine {

BRAWLER_COMPONENT(Camera, Component) {
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("nearClipPlane", &Camera::nearClipPlane);
    r.Field("farClipPlane", &Camera::farClipPlane);
    r.Field("depth", &Camera::depth);
    r.Field("clearFlags", &Camera::clearFlags);
    r.Field("backgroundColor", &Camera::backgroundColor);
    r.Field("cullingMask", &Camera::cullingMask);
}

namespace {
// Holds plain pointers it does not own; OnDisable and OnDestroy must both remove the camera or a
// dangling one would stay.
std::vector<Camera*>& registry() {
    static std::vector<Camera*> cams;
    return cams;
}
void unregister(Camera* c) {
    auto& cams = registry();
    cams.erase(std::remove(cams.begin(), cams.end(), c), cams.end());
}
}  // namespace

// This is the live list: enabling or disabling a camera while looping over it invalidates the
// iterators.
const std::vector<Camera*>& Camera::allCameras() { return registry(); }

Camera* Camera::main() {
    for (Camera* c : registry())
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

void Camera::OnEnable() {
    if (std::find(registry().begin(), registry().end(), this) == registry().end()) registry().push_back(this);
}
void Camera::OnDisable() { unregister(this); }
void Camera::OnDestroy() { unregister(this); }

int Camera::pixelWidth() const { return Display::width(); }
int Camera::pixelHeight() const { return Display::height(); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight())); }

// An out-of-range value falls back to 60, not to the nearest limit: 200 gives 60, not 179.
float Camera::safeFov() const { return (fieldOfView >= 1.0f && fieldOfView <= 179.0f) ? fieldOfView : 60.0f; }
float Camera::safeNear() const { return nearClipPlane > 0.0f ? nearClipPlane : 0.3f; }
// Built on safeNear, so far always lies beyond near: near 0 and far 0.1 give 0.3 and 1000.3.
float Camera::safeFar() const { return farClipPlane > safeNear() ? farClipPlane : safeNear() + 1000.0f; }

Matrix4x4 Camera::cameraToWorldMatrix() const {
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The inverse of a rotation and translation: transposed rotation, rotated negative position.
    Matrix4x4 r = Matrix4x4::Rotate(transform()->rotation()).transpose();
    // A camera at (0, 0, -10) without rotation gets m[14] = 10, so the world origin lands 10 m in
    // front of it.
    Vector3 t = r.MultiplyVector(transform()->position());
    r.m[12] = -t.x, r.m[13] = -t.y, r.m[14] = -t.z;
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Camera::projectionMatrix() const { return Matrix4x4::Perspective(safeFov(), aspect(), safeNear(), safeFar()); }

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
    float w = clip.w != 0.0f ? clip.w : 1e-20f;
    return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    // Half the view's height at 1 m. With 60 degrees (0.577), aspect 16:9 and z = 10, viewport (1,
    // 0.5) gives x of about 10.26 and y = 0.
    float tanHalf = std::tan(safeFov() * 0.5f * Mathf::Deg2Rad);
    float x = (viewport.x * 2.0f - 1.0f) * tanHalf * aspect() * viewport.z;
    float y = (viewport.y * 2.0f - 1.0f) * tanHalf * viewport.z;
    return cameraToWorldMatrix().MultiplyPoint3x4({x, y, viewport.z});
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    return {screen.x / static_cast<float>(std::max(1, pixelWidth())), screen.y / static_cast<float>(std::max(1, pixelHeight())),
            screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    return {viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    // safeNear is above 0, so this point differs from the camera's position and the direction
    // below is not zero.
    Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, safeNear()});
    return Ray(onNear, onNear - transform()->position());
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
