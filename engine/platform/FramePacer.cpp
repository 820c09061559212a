#include "engine/platform/FramePacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

FramePacer::FramePacer()
    : FramePacer(
          [] {
              using namespace std::chrono;
              return duration<double>(steady_clock::now().time_since_epoch()).count();
          },
          [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }) {}

FramePacer::FramePacer(Clock clock, Sleeper sleeper) : clock_(std::move(clock)), sleep_(std::move(sleeper)) {}

double FramePacer::NextFrame(int targetFrameRate, bool paused) {
    double target = paused ? kPausedFrameSeconds : (targetFrameRate > 0 ? 1.0 / targetFrameRate : 0.0);
    double now = clock_();
    if (last_ < 0.0) {
        last_ = now;
        return target > 0.0 ? target : 1.0 / 60.0;
    }
    if (target > 0.0) {
        // Sleep most of the gap first and the last millisecond separately: thread sleeps
        // overshoot by up to a millisecond or two, a tenth of a 60 Hz frame. Ten microseconds
        // early is close enough.
        double deadline = last_ + target;
        while (deadline - now > 1e-5) {
            double left = deadline - now;
            sleep_(left > 0.002 ? left - 0.001 : left);
            now = clock_();
        }
    }
    double elapsed = std::clamp(now - last_, 1e-6, kLongestFrame);
    last_ = now;
    return elapsed;
}

}  // namespace engine
