#pragma once
// Base of every component. Scene data fills the public fields of a derived class; the engine
// calls the lifecycle overrides at fixed points of its frame (see engine/scene/FrameLoop.cpp).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/scene/Coroutine.h"

namespace engine {

class GameObject;
class Transform;
class TypeInfo;
class Scene;
// Physics notifications name these; the physics module defines them.
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    // A disabled component gets no frame, physics or late steps (Transform is always enabled).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // The registered type of this component (null for unregistered test doubles).
    const TypeInfo* type() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnAnimatorMove() {}
    virtual void OnAnimatorIK(int /*layerIndex*/) {}
    // Physics notifications, delivered after each physics step (and at once when a collider that
    // overlaps something is disabled or destroyed, so the other side sees its exit).
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Timed sequences: run now until the first wait; ended when the object is deactivated or the
    // component destroyed.
    CoroutineId StartCoroutine(Routine routine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();

    // Scheduled operations by registered name, in game seconds.
    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float delay, float repeatRate);
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;
    void CancelInvoke(const std::string& method);
    void CancelInvoke();

    // Engine bookkeeping (not for game code).
    struct LifeState {
        bool awoken = false;
        bool started = false;
        bool enabledCalled = false;  // OnEnable ran without a matching OnDisable
        bool destroyed = false;      // OnDestroy ran
        bool startQueued = false;
        uint64_t sequence = 0;       // scene order for ties in the execution order
    };
    LifeState& life() { return life_; }
    const LifeState& life() const { return life_; }
    void AttachTo(GameObject* owner) { gameObject_ = owner; }
    void SetEnabledSilently(bool value) { enabled_ = value; }
    void SetTypeInfo(const TypeInfo* info) { type_ = info; }

private:
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    LifeState life_;
};

}  // namespace engine

#include "engine/scene/GameObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
}  // namespace engine
