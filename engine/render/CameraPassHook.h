#pragma once
// Something drawn inside each camera's 3D pass, after the scene's surfaces, decals, transparent
// surfaces and particles, into the scene image against that camera's depth (world-space
// interface canvases: health bars hide behind walls). Hooks run in the order they were added,
// once per rendered camera, with the scene target bound and its viewport set.
namespace engine {

class Camera;

class CameraPassHook {
public:
    virtual ~CameraPassHook() = default;
    // The scene image is sceneWidth x sceneHeight px (the render scale applied).
    virtual void DrawInCamera(const Camera& camera, int sceneWidth, int sceneHeight) = 0;
};

}  // namespace engine
