#pragma once
// A view into the scene. Screen points are pixels of the screen resolution (Display::width x
// height) with the origin at the bottom-left corner and z the distance in metres in front of
// the camera along its forward axis; viewport points are the same in 0..1. Cameras compute
// their matrices with or without a GPU, so headless runs aim and pick exactly as windowed ones.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Ray.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/LayerMask.h"

namespace engine {

enum class CameraClearFlags { Skybox = 0, SolidColor = 1, Depth = 2, Nothing = 3 };

class Camera : public Component {
public:
    float fieldOfView = 60.0f;          // deg, vertical, 1..179
    float nearClipPlane = 0.3f;         // m, > 0
    float farClipPlane = 1000.0f;       // m, > nearClipPlane
    float depth = 0.0f;                 // draw order: lower draws first
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  // with SolidColor
    LayerMask cullingMask = LayerMask::Everything();  // layers this camera draws

    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }
    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to the camera's own frame (X right, Y up, looking down +Z); scale is ignored.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // z is the distance (m) in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the point.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Scene data may hold out-of-range values; matrices use these safe copies.
    float safeFov() const;
    float safeNear() const;
    float safeFar() const;
};

}  // namespace engine
