#pragma once
// Frame time as every component reads it. The frame loop writes it; game code may write
// timeScale and fixedDeltaTime (slow motion does both).
#include <cstdint>

namespace engine {

// The frame loop's own copy of time; game code reads it through Time.
struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    uint64_t frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    float fixedAccumulator = 0;
};

class Time {
public:
    static float deltaTime() { return s_.deltaTime; }                  // s, scaled and capped
    static float unscaledDeltaTime() { return s_.unscaledDeltaTime; }  // s, real frame time
    static float fixedDeltaTime() { return s_.fixedDeltaTime; }        // s, one physics step
    static float timeScale() { return s_.timeScale; }                  // 0.. (1 = normal)
    static float maximumDeltaTime() { return s_.maximumDeltaTime; }    // s, cap on deltaTime
    static double time() { return s_.time; }                           // s of game time since start
    static double unscaledTime() { return s_.unscaledTime; }           // s of real time since start
    static double fixedTime() { return s_.fixedTime; }                 // s of game time simulated
    static uint64_t frameCount() { return s_.frameCount; }
    static int targetFrameRate() { return s_.targetFrameRate; }        // frames per second; -1 = free
    static bool inFixedTimeStep() { return s_.inFixedStep; }

    // A negative or non-finite value is refused with a diagnostic and the old value kept.
    static void SetTimeScale(float scale);
    // Values below 0.0001 s are refused with a diagnostic.
    static void SetFixedDeltaTime(float step);
    static void SetMaximumDeltaTime(float cap);
    static void SetTargetFrameRate(int fps) { s_.targetFrameRate = fps; }

    // Frame loop only.
    using State = TimeState;
    static State& state() { return s_; }
    static void Reset() { s_ = State{}; }

private:
    static inline State s_{};
};

}  // namespace engine
