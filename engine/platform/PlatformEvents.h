#pragma once
// The platform's event pump (frame phase 1) and what the window's state means to the game:
// minimised or focus lost pauses the application, restored resumes it, closing quits.
// Other modules subscribe to the raw events (the input module takes keys, mouse, touches and
// controllers from here); the pointer they get is the backend's native event (an SDL_Event).
#include <functional>

namespace engine {

enum class WindowSignal { FocusLost, FocusGained, Minimized, Restored, CloseRequested, EnterBackground, EnterForeground };

class PlatformEvents {
public:
    using Listener = std::function<void(const void* nativeEvent)>;
    // Listeners hear every event in arrival order; ids are never reused.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    static void Dispatch(const void* nativeEvent);

    // Applies a window state change: pause and resume notifications go out once per change.
    static void Signal(WindowSignal signal);
    static bool paused() { return minimized_ || !focused_ || background_; }

    static void ResetForTests();

private:
    static void UpdatePause();
    static inline bool focused_ = true;
    static inline bool minimized_ = false;
    static inline bool background_ = false;
    static inline bool notifiedPaused_ = false;
};

}  // namespace engine
