/*
 * Connects a component to its owner and to the engine's services. Lookups go to the GameObject,
 * coroutines and timed calls go to Scheduler with this component as their owner, and SetEnabled
 * decides which Lifecycle step a change of the flag sets off.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace engine {

BRAWLER_COMPONENT(Component, Component) {}

Component::~Component() = default;

// Gives null while no owner is attached; tag() and CompareTag() below use the owner unchecked, so
// they need AttachTo first.
Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::tag() const { return gameObject_->tag(); }

bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

const TypeInfo* Component::type() const { return type_; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !life_.destroyed;
}

// The flag is stored before any Lifecycle call, so callbacks already see the new value. Outside a
// live scene, or under an inactive object, only the flag changes.
void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!gameObject_ || !gameObject_->scene() || !gameObject_->scene()->live()) return;
    if (!gameObject_->activeInHierarchy()) return;
    if (value) {
        // A component that was disabled from the start has never been woken, so its first enabling
        // takes the wake path instead.
        if (!life_.awoken) Lifecycle::WakeComponent(this);
        else Lifecycle::EnableComponent(this);
    } else {
        Lifecycle::DisableComponent(this);
    }
}

// Routine is move-only, so the caller gives up its sequence here.
CoroutineId Component::StartCoroutine(Routine routine) { return Scheduler::Start(this, std::move(routine)); }
void Component::StopCoroutine(CoroutineId id) { Scheduler::Stop(this, id); }
void Component::StopAllCoroutines() { Scheduler::StopCoroutines(this); }

void Component::Invoke(const std::string& method, float delay) { Scheduler::Invoke(this, method, delay, -1.f); }
void Component::InvokeRepeating(const std::string& method, float delay, float repeatRate) {
    Scheduler::Invoke(this, method, delay, repeatRate);
}
bool Component::IsInvoking(const std::string& method) const { return Scheduler::IsInvoking(this, method); }
bool Component::IsInvoking() const { return Scheduler::IsInvoking(this, {}); }
void Component::CancelInvoke(const std::string& method) { Scheduler::CancelInvoke(this, method); }
void Component::CancelInvoke() { Scheduler::CancelInvoke(this, {}); }

}  // namespace engine
