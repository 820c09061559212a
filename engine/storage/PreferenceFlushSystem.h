#pragma once
// Ties the preference store to the frame: values reach disk at the end of any frame in which
// they changed (one transaction), and on application pause and close. Installed at start-up by
// the storage module (which opens the store in --data-dir); tests add it to the frame loop.
#include "engine/scene/EngineSystem.h"

namespace engine {

class PreferenceFlushSystem final : public EngineSystem {
public:
    const char* SystemName() const override { return "preferences"; }
    int Priority() const override { return 1000; }  // after every other end-of-frame step
    void EndOfFrame() override;
    void AfterApplicationPause(bool paused) override;
    void ApplicationQuit() override;

    // The one instance the storage module installs.
    static PreferenceFlushSystem& Instance();
};

}  // namespace engine
