#pragma once
// The lifecycle rules in one place: when components wake, are enabled and disabled, start, and
// are destroyed. GameObject, Component, the scene loader and the frame loop all go through here.
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;
class GameObject;
class Scene;

class Lifecycle {
public:
    // Wakes and enables every component in the subtree that is active in the hierarchy.
    static void Activate(GameObject* root);
    // OnDisable for the enabled components of a subtree that just left the active hierarchy;
    // their timed sequences end.
    static void Deactivate(GameObject* root);
    static void WakeComponent(Component* c);
    static void EnableComponent(Component* c);
    static void DisableComponent(Component* c);

    // Start for components enabled since the last frame (frame phase 2).
    static void RunPendingStarts();
    static void QueueStart(Component* c);
    static size_t pendingStartCount();

    // Immediate destruction (DestroyImmediate, and the end-of-frame pass).
    static void DestroyObjectNow(GameObject* go);
    static void DestroyComponentNow(Component* c);
    // Destroy with a delay in game seconds; 0 = at the end of this frame.
    static void ScheduleDestroy(Object* o, float delay);
    static void RunDueDestroys();
    static void ClearPending();

    // Unloading a scene: OnDisable and OnDestroy for everything, no new starts.
    static void TearDown(Scene& scene);
};

// Game-facing helpers (the engine's Object.Destroy family).
void Destroy(GameObject* go, float delay = 0.f);
void Destroy(Component* c, float delay = 0.f);
void DestroyImmediate(GameObject* go);
void DestroyImmediate(Component* c);

}  // namespace engine
