/*
 * Passes raw window events to subscribers and folds focus, minimised and background flags into one
 * paused state. Signal sets a flag, then UpdatePause tells the frame loop if the combined result
 * has changed.
 */
#include "engine/platform/PlatformEvents.h"

#include <map>

#include "engine/scene/Application.h"
#include "engine/scene/FrameLoop.h"

namespace engine {
namespace {
std::map<int, PlatformEvents::Listener>& listeners() {
    static std::map<int, PlatformEvents::Listener> l;
    return l;
}
int g_nextId = 1;
}  // namespace

int PlatformEvents::AddListener(Listener listener) {
    int id = g_nextId++;
    listeners().emplace(id, std::move(listener));
    return id;
}

void PlatformEvents::RemoveListener(int id) { listeners().erase(id); }

void PlatformEvents::Dispatch(const void* nativeEvent) {
    // A copy, so a listener may add or remove listeners while it runs.
    auto current = listeners();
    // A listener removed during this loop still gets the current event; one added waits for the
    // next.
    for (auto& [id, fn] : current)
        if (fn) fn(nativeEvent);
}

void PlatformEvents::Signal(WindowSignal signal) {
    switch (signal) {
        case WindowSignal::FocusLost: focused_ = false; break;
        case WindowSignal::FocusGained: focused_ = true; break;
        case WindowSignal::Minimized: minimized_ = true; break;
        case WindowSignal::Restored: minimized_ = false; break;
        case WindowSignal::EnterBackground: background_ = true; break;
        case WindowSignal::EnterForeground: background_ = false; break;
        case WindowSignal::CloseRequested: Application::Quit(); return;
    }
    UpdatePause();
}

void PlatformEvents::UpdatePause() {
    bool now = paused();
    // Losing focus and then minimising notifies once, and restoring while still unfocused sends
    // nothing, because paused() stays true throughout.
    if (now == notifiedPaused_) return;
    notifiedPaused_ = now;
    FrameLoop::ApplicationPause(now);
}

void PlatformEvents::ResetForTests() {
    // g_nextId keeps counting, so an id held from before the reset cannot remove a newer listener.
    listeners().clear();
    focused_ = true;
    minimized_ = background_ = notifiedPaused_ = false;
}

}  // namespace engine
