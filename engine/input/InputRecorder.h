#pragma once
// Taps the input step: while recording it keeps a copy of the events each input step takes from
// the queue; while replaying it hands each input step the events a recording kept for that step
// instead of whatever devices, scripts or the bot queued. Only the queue is tapped: events held
// back to a later frame follow from it, so a replay rebuilds them by itself.
//
// Steps count input steps since Record() or Replay(), one per frame; the app starts either right
// before its first frame, so step N is frame N of the run.
#include <cstdint>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

class InputRecorder {
public:
    using Frame = std::vector<InputEvent>;

    static void Record();
    static void Replay(std::vector<Frame> frames);
    static void Stop();

    static bool recording();
    static bool replaying();
    static uint64_t steps();

    // Recording: the events of each step so far (one entry per step, empty when nothing came).
    static const std::vector<Frame>& recorded();

    // The input step's own call, with the events it is about to apply.
    static void Pass(std::vector<InputEvent>& incoming);
};

}  // namespace engine
