/*
 * Averages frame cost over windows of real time and moves down or up a ladder of render scales and
 * quality levels. Feed drives everything: it fills the window, counts slow or roomy windows in a
 * row, and calls StepDown or StepUp, which finish in Apply. The steps count records how far below
 * the player's choice we are, and at 0 no raising happens.
 */
#include "engine/render/AdaptiveQuality.h"

#include "engine/render/QualitySettings.h"

namespace engine {
namespace {

struct State {
    AdaptiveQuality::Settings settings;
    double windowMs = 0, windowSeconds = 0;
    int frames = 0;
    int overRun = 0, roomRun = 0;
    int ceiling = -1;  // the player's level
    int level = -1;    // the level we last set
    int scaleStep = 0;
    int steps = 0;
};

State& S() {
    static State s;
    return s;
}

void Apply(State& s) {
    if (QualitySettings::GetQualityLevel() != s.level) QualitySettings::SetQualityLevel(s.level);
    s.overRun = s.roomRun = 0;  // the new settings prove themselves from scratch
}

// From level 2 at scale 1.0, four steps give 0.85, 0.7, then level 1 at 1.0 and 0.85. StepUp walks
// the same path back.
void StepDown(State& s) {
    if (s.scaleStep + 1 < AdaptiveQuality::kScaleStepCount) ++s.scaleStep;
    else if (s.level > 0) --s.level, s.scaleStep = 0;
    else return;
    ++s.steps;
    Apply(s);
}

void StepUp(State& s) {
    if (s.steps == 0) return;
    if (s.scaleStep > 0) --s.scaleStep;
    else ++s.level, s.scaleStep = AdaptiveQuality::kScaleStepCount - 1;
    --s.steps;
    Apply(s);
}

}  // namespace

void AdaptiveQuality::Configure(const Settings& settings) { S().settings = settings; }
const AdaptiveQuality::Settings& AdaptiveQuality::settings() { return S().settings; }

void AdaptiveQuality::Feed(double frameMs, double realSeconds) {
    State& s = S();
    if (!s.settings.enabled || !(realSeconds > 0) || !(frameMs >= 0)) return;
    // A level the player picked (the settings page) is the new ceiling.
    if (QualitySettings::GetQualityLevel() != s.level) {
        // Starts afresh but keeps the settings. The initial level of -1 brings the first Feed here
        // too.
        s = State{s.settings};
        s.ceiling = s.level = QualitySettings::GetQualityLevel();
    }
    s.windowMs += frameMs;
    s.windowSeconds += realSeconds;
    ++s.frames;
    if (s.windowSeconds < s.settings.windowSeconds) return;
    // With the defaults, a mean above about 19.2 ms is slow and one below 12.5 ms has room.
    const double mean = s.windowMs / s.frames;
    s.windowMs = s.windowSeconds = 0;
    s.frames = 0;
    if (mean > s.settings.budgetMs * s.settings.lowerAbove) {
        s.roomRun = 0;
        if (++s.overRun >= s.settings.lowerAfterWindows) StepDown(s);
    } else if (mean < s.settings.budgetMs * s.settings.raiseBelow) {
        s.overRun = 0;
        if (++s.roomRun >= s.settings.raiseAfterWindows) StepUp(s);
    } else {
        s.overRun = s.roomRun = 0;  // between the thresholds: hold
    }
}

float AdaptiveQuality::renderScaleFactor() {
    const State& s = S();
    return s.settings.enabled ? kScaleSteps[s.scaleStep] : 1.0f;
}

int AdaptiveQuality::stepsDown() { return S().steps; }

void AdaptiveQuality::ResetForTests() { S() = State{}; }

}  // namespace engine
