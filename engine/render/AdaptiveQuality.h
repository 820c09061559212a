#pragma once
// Lowers the render scale, then the quality level, while frames stay over budget, and gives them
// back when there is room again; never above the level the player chose. Decisions are made per
// window of real time, not per frame, and lowering and raising have thresholds far apart and
// need different runs of windows, so a frame-time spike or a cost hovering near the budget never
// makes the picture flicker between settings. Off in headless runs, where frame time means
// nothing, and by the run option "quality.adaptive" = "0".
#include <cstdint>

namespace engine {

class AdaptiveQuality {
public:
    struct Settings {
        bool enabled = true;
        double budgetMs = 1000.0 / 60.0;  // ms of work per frame
        double windowSeconds = 1.0;       // s of real time per decision
        // A frame's measured time includes the wait for the display's refresh, so a frame that
        // keeps up reads as the budget itself: over means clearly past it.
        double lowerAbove = 1.15;         // times the budget: a window over it is slow
        double raiseBelow = 0.75;         // 0..1 of the budget: a window under it has room
        int lowerAfterWindows = 2;        // windows over budget in a row before a step down
        int raiseAfterWindows = 5;        // windows with room in a row before a step up
    };
    // Render-scale factors tried within a level before the level itself is lowered.
    static constexpr float kScaleSteps[] = {1.0f, 0.85f, 0.7f};
    static constexpr int kScaleStepCount = 3;

    static void Configure(const Settings& settings);
    static const Settings& settings();
    // One frame's work (ms) and the real seconds it stood for.
    static void Feed(double frameMs, double realSeconds);
    // Factor on the quality level's render scale (1 while nothing was lowered).
    static float renderScaleFactor();
    static int stepsDown();  // 0 at the player's choice; each lowering adds one
    static void ResetForTests();
};

}  // namespace engine
