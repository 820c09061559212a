#pragma once
// Frame pacing for windowed runs: waits out the rest of each frame to meet the target frame
// rate (Time::targetFrameRate, -1 = as fast as the display allows) and reports the real time
// each frame took. While the application is paused frames are held to a slow rate so a
// minimised game does not spin.
#include <functional>

namespace engine {

class FramePacer {
public:
    using Clock = std::function<double()>;        // s, monotonic
    using Sleeper = std::function<void(double)>;  // sleeps about this many s

    FramePacer();  // the steady clock and the thread's sleep
    FramePacer(Clock clock, Sleeper sleeper);

    static constexpr double kPausedFrameSeconds = 0.1;  // s per frame while paused
    static constexpr double kLongestFrame = 0.25;       // s; longer stalls report this (debugger, drag)

    // Call once at the start of every frame: waits when the last frame was too quick, then
    // returns the real seconds since the previous call (the first call returns the target or 1/60).
    double NextFrame(int targetFrameRate, bool paused);

private:
    Clock clock_;
    Sleeper sleep_;
    double last_ = -1.0;
};

}  // namespace engine
