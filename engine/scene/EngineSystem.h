#pragma once
// An engine service that takes part in the frame (physics, animation, input, render, audio, ui,
// storage). Each overrides the phases it needs; the frame loop calls them in its fixed order,
// and within a phase by ascending priority.
namespace engine {

class Scene;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual const char* SystemName() const = 0;
    virtual int Priority() const { return 0; }

    virtual void PlatformEvents() {}             // phase 1: window, devices, pointer dispatch
    virtual void BeforeFixedStep(float /*dt*/) {}  // phase 5, before the components' physics step
    virtual void PhysicsStep(float /*dt*/) {}    // phase 5: simulate one step, deliver contacts
    virtual void Animate(float /*dt*/) {}        // phase 6: state machines, root motion, IK
    virtual void AfterLateUpdate() {}            // phase 7, after every component's late step
    virtual void Render() {}                     // phase 8
    virtual void EndOfFrame() {}                 // phase 9, before destruction and scene loads
    virtual void SceneUnloading(Scene& /*scene*/) {}
    virtual void SceneLoaded(Scene& /*scene*/) {}
    // Before the components hear of a pause or resume (devices stop first, start first).
    virtual void ApplicationPause(bool /*paused*/) {}
    // After every component's pause handler: what they wrote there is seen (a phone may kill a
    // paused app without another frame).
    virtual void AfterApplicationPause(bool /*paused*/) {}
    // After every component's close handler.
    virtual void ApplicationQuit() {}
};

}  // namespace engine
