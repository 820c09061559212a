/*
 * Keeps or replaces the event list of each input step, depending on one shared mode. Pass is
 * called once per step and counts it.
 */
#include "engine/input/InputRecorder.h"

namespace engine {
namespace {

enum class Mode { Off, Recording, Replaying };

struct RecorderState {
    Mode mode = Mode::Off;
    uint64_t steps = 0;
    std::vector<InputRecorder::Frame> frames;
};

RecorderState& S() {
    static RecorderState s;
    return s;
}

}  // namespace

void InputRecorder::Record() {
    // Starting over drops the old frames and sets the step count back to 0.
    S() = RecorderState{};
    S().mode = Mode::Recording;
}

void InputRecorder::Replay(std::vector<Frame> frames) {
    S() = RecorderState{};
    S().mode = Mode::Replaying;
    S().frames = std::move(frames);
}

// Frames and step count survive, so recorded() can still be read.
void InputRecorder::Stop() { S().mode = Mode::Off; }

bool InputRecorder::recording() { return S().mode == Mode::Recording; }
bool InputRecorder::replaying() { return S().mode == Mode::Replaying; }
uint64_t InputRecorder::steps() { return S().steps; }
const std::vector<InputRecorder::Frame>& InputRecorder::recorded() { return S().frames; }

void InputRecorder::Pass(std::vector<InputEvent>& incoming) {
    RecorderState& s = S();
    switch (s.mode) {
        case Mode::Off: return;
        // A copy, because the step still has to apply these events.
        case Mode::Recording: s.frames.push_back(incoming); break;
        case Mode::Replaying:
            // Live input would make it another run; past the recording's end the run gets none.
            incoming.clear();
            // Moved out, so each frame is played once; replaying again needs a new Replay().
            if (s.steps < s.frames.size()) incoming = std::move(s.frames[s.steps]);
            break;
    }
    ++s.steps;
}

}  // namespace engine
