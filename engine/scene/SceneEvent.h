#pragma once
// A list of operations that scene data binds to a button, a slider, an advert reward or an
// animation: each call names a target object, optionally the component type on it, the
// operation, and an optional argument. Code may add listeners too.
//
//   "onClick": [{"target": "Canvas/Shop", "component": "MenuHolder", "method": "BuyYourPlayer"},
//               {"target": "Canvas/Shop", "method": "SetPage", "arg": 2}]
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Reflection.h"

namespace engine {

struct SceneEventCall {
    Ref<GameObject> target;
    std::string component;  // registered type name; "" = every component that has the operation
    std::string method;
    MethodArg argument;
};

class SceneEvent {
public:
    std::vector<SceneEventCall> calls;

    // Calls every bound operation in order, then the code listeners. Missing targets are
    // reported and skipped.
    void Invoke() const;
    // Calls with an argument replace each call's own (a slider passes its value).
    void Invoke(const MethodArg& argument) const;

    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

private:
    void Call(const SceneEventCall& call, const MethodArg& arg) const;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextId_ = 1;
};

template <>
struct CustomCodec<SceneEvent> {
    static const FieldCodec& Get();
};

}  // namespace engine
