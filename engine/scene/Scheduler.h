#pragma once
// Runs timed sequences (coroutines) and scheduled operations (Invoke by name) for components.
#include <string>

#include "engine/scene/Coroutine.h"

namespace engine {

class Component;

class Scheduler {
public:
    static CoroutineId Start(Component* owner, Routine routine);
    static void Stop(Component* owner, CoroutineId id);
    static void StopCoroutines(Component* owner);
    static void StopAll(Component* owner);  // coroutines and scheduled operations

    static void Invoke(Component* owner, const std::string& method, float delay, float repeatRate);
    static bool IsInvoking(const Component* owner, const std::string& method);  // "" = any
    static void CancelInvoke(Component* owner, const std::string& method);      // "" = all

    // Frame phase 4: sequences whose wait is over, then due operations.
    static void RunDue();
    // Frame phase 9: sequences waiting for the end of the frame.
    static void RunEndOfFrame();

    static size_t activeCoroutineCount();
    static size_t scheduledInvokeCount();
    static void Clear();
};

}  // namespace engine
