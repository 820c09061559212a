// Slow motion. The rig is the one owner of the global time scale during play (the level manager
// only freezes and resumes it on its pages): DoSlowMotion drops the time scale and the physics
// step together, the look step lets the time scale climb back by real time, and
// DisableSlowmotion puts both back to normal.
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/camera/CamPivotController.h"

using namespace engine;

namespace {

// The engine refuses shorter physics steps; a time scale of 0 would ask for one.
constexpr float kShortestFixedStep = 0.0001f;

}  // namespace

void CamPivotController::DoSlowMotion(float timescale, float duration) {
    if (!std::isfinite(timescale) || timescale < 0.f || !std::isfinite(duration) || duration <= 0.f) {
        Diag::Error("CamPivotController on '" + transform()->Path() + "': DoSlowMotion(" + std::to_string(timescale) +
                    ", " + std::to_string(duration) +
                    ") refused: the time scale must be 0 or more and the duration above 0 s");
        return;
    }
    SlowDownFactor = timescale;
    SlowDownLenght = duration;
    Time::SetTimeScale(timescale);
    Time::SetFixedDeltaTime(Mathf::Max(Time::timeScale() * kNormalFixedStep, kShortestFixedStep));
    // Game time: at the slowed rate this comes later in real time than the recovery would
    // suggest, so the time scale has mostly climbed back when it fires.
    Invoke("DisableSlowmotion", duration * 0.4f);
    slowMotionPending_ = true;
}

void CamPivotController::DisableSlowmotion() {
    slowMotionPending_ = false;
    SlowDownFactor = 1.f;
    SlowDownLenght = 1.f;
    Time::SetTimeScale(1.f);
    Time::SetFixedDeltaTime(Time::timeScale() * kNormalFixedStep);
}

void CamPivotController::RecoverTimeScale() {
    // A pause page clears EnableSlowmotion and owns the time scale until it sets it again.
    if (!EnableSlowmotion) return;
    // A zero or negative length (scene data) means no climb at all: back to normal speed at once.
    const float climb = SlowDownLenght > 0.f ? Time::unscaledDeltaTime() / SlowDownLenght : 1.f;
    Time::SetTimeScale(Mathf::Clamp01(Time::timeScale() + climb));
    // The slow-motion test key, for developers on a keyboard.
    if (Input::GetKeyUp(KeyCode::L)) DoSlowMotion(0.1f, 10.f);
}

void CamPivotController::OnDestroy() {
    // The scheduled end dies with the rig (the engine drops it before this runs). Left alone, a level unloaded mid slow motion (from the
    // pause page, say) would hand the next scene a slowed clock and a physics step ten times too
    // short, with no rig left to restore them.
    if (slowMotionPending_) DisableSlowmotion();
}
