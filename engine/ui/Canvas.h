#pragma once
// The root of a tree of user-interface elements. A screen canvas covers the screen and scales
// its reference resolution to the real one (matching width, height or between); a world canvas
// is a rectangle in the scene (health bars over heads), optionally turned toward its camera.
// World canvases draw inside every camera's 3D pass that sees their layer, hidden by whatever is
// nearer that camera; screen canvases draw after the 3D scene, over everything, by sortingOrder.
// Inside a canvas, elements draw in hierarchy order (later siblings on top).
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay = 0, WorldSpace = 2 };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vector2 referenceResolution{1920.0f, 1080.0f};  // canvas units, screen canvases
    float matchWidthOrHeight = 1.0f;   // 0..1: 0 scales by width, 1 by height (landscape phones)
    int sortingOrder = 0;              // higher draws on top and is hit first
    Ref<Camera> worldCamera;           // world canvases: the camera that picks it (null = main); every camera draws it
    bool faceCamera = false;           // world canvases: turned to face the camera drawing it
    float dynamicPixelsPerUnit = 1.0f; // world canvases: glyph pixels per canvas unit, > 0

    // Canvas units to screen pixels (screen canvases); 1 for world canvases.
    float scaleFactor() const;
    // The canvas's own rectangle size in canvas units.
    Vector2 size() const;
    bool isRootCanvas() const;
    bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
    // Canvas space (the root rectangle's own space, origin at its pivot) to surface space:
    // screen pixels for a screen canvas, world metres for a world canvas. A canvas that faces
    // its camera faces `facing` when given, else eventCamera().
    Matrix4x4 CanvasToSurfaceMatrix(const Camera* facing = nullptr) const;
    // The surface-space ray under a screen point: straight into the screen for a screen canvas,
    // through the camera (cam, else eventCamera) for a world canvas. False without a camera.
    bool ScreenPointToSurfaceRay(const Vector2& screenPoint, const Camera* cam, Vector3& origin, Vector3& direction) const;
    // The camera a world canvas uses (worldCamera, else the main camera); null for screen canvases.
    const Camera* eventCamera() const;

    // Enabled root canvases in draw order (bottom first).
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
    static const std::vector<Canvas*>& allCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace engine
