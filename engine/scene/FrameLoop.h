#pragma once
// The engine's frame, in its fixed order (docs/frame.md has the same list):
//   1 platform events and pointer dispatch     6 animation, root motion, IK
//   2 Start for newly enabled components       7 LateUpdate
//   3 Update (execution order, scene order)    8 render
//   4 due timed sequences and operations       9 end of frame: end-of-frame sequences,
//   5 physics steps: FixedUpdate, simulate,       one-frame states, destruction, scene load
//     contacts
#include <cstdint>
#include <vector>

namespace engine {

class EngineSystem;

enum class FramePhase {
    PlatformEvents, Start, Update, Sequences, Physics, Animation, LateUpdate, Render, EndOfFrame, Count
};
const char* FramePhaseName(FramePhase phase);

struct FrameStats {
    int physicsSteps = 0;        // steps taken in the last frame
    double lastFrameMicros = 0;  // CPU time of the last RunFrame
    double phaseMicros[static_cast<int>(FramePhase::Count)] = {};  // the last frame, per phase
};

class FrameLoop {
public:
    static void AddSystem(EngineSystem* system);
    static void RemoveSystem(EngineSystem* system);
    static const std::vector<EngineSystem*>& Systems();

    // Runs one frame that took realDeltaSeconds of real time.
    static void RunFrame(double realDeltaSeconds);
    static const FrameStats& stats();

    // Application notifications reach every component of the active scene and every system.
    static void ApplicationPause(bool paused);
    static void ApplicationQuit();

    // Back to a clean state (tests): systems stay registered, time and queues reset.
    static void ResetForTests();
};

}  // namespace engine
