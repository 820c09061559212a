/*
 * Implements the scene node: it owns its components, keeps its tag, layer and activation, and
 * hands wake-ups and shutdowns to Lifecycle. The activation state is worked out on demand and
 * cached along the parent chain, so a switch first drops the cached answers below it and then
 * compares the state before and after. Objects outside a live scene change their flags without
 * callbacks. The scene is told about new components and changed tags, so its own lists follow this
 * object.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {
// Compared only for equality: Lifecycle::Activate notes the value and stops relying on its own
// results once it differs.
uint64_t g_hierarchyEpoch = 0;
}  // namespace

uint64_t GameObject::hierarchyEpoch() { return g_hierarchyEpoch; }
void GameObject::BumpHierarchyEpoch() { ++g_hierarchyEpoch; }

// The Transform is attached and typed by hand rather than through AddComponentInstance, because
// there is no scene yet to register with or wake in.
GameObject::GameObject(std::string name) {
    name_ = std::move(name);
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->AttachTo(this);
    t->SetTypeInfo(TypeRegistry::Of<Transform>());
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go in reverse order of addition; the Transform (first) goes last.
    while (!components_.empty()) components_.pop_back();
}

// A parent decides the scene, even when another one is active; under a detached parent there is no
// scene and the call fails.
GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
    if (!scene) {
        Diag::Error("GameObject::Create('" + name + "'): no scene is loaded");
        return nullptr;
    }
    GameObject* go = scene->CreateObject(std::move(name));
    if (parent) go->transform()->SetParent(parent, false);
    return go;
}

void GameObject::SetTag(std::string tag) {
    if (tag.empty()) {
        Diag::Error("object '" + transform_->Path() + "': an empty tag is not allowed; kept '" + tag_ + "'");
        return;
    }
    if (tag == tag_) return;
    // The old tag is kept until the scene has been told, since the scene files objects by tag and
    // needs both names.
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    if (scene_) scene_->TagChanged(this, old);
}

// The range matches the 32 bits of LayerMask, where layer 31 is the top bit.
void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Diag::Error("object '" + transform_->Path() + "': layer " + std::to_string(layer) +
                    " is outside 0..31; kept " + std::to_string(layer_));
        return;
    }
    layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
    if (activeKnown_) return activeInHierarchy_;
    // Up to the nearest object whose answer is kept (or the root), then down again, keeping the
    // answer of every object on the way; no recursion, hierarchies can be thousands deep.
    static thread_local std::vector<const GameObject*> path;
    path.clear();
    const GameObject* go = this;
    while (go && !go->activeKnown_) {
        path.push_back(go);
        const Transform* parent = go->transform_->parent();
        go = parent ? parent->gameObject() : nullptr;
    }
    // Example: the root is known active, its child A is switched off and B sits under A. The path
    // is B, A; coming down, A gets false and B gets false too, though its own flag is on.
    bool above = go ? go->activeInHierarchy_ : true;
    for (size_t i = path.size(); i-- > 0;) {
        above = above && path[i]->activeSelf_;
        path[i]->activeInHierarchy_ = above;
        path[i]->activeKnown_ = true;
    }
    return activeInHierarchy_;
}

void GameObject::ForgetActiveInHierarchy() {
    if (!activeKnown_) return;
    // Iterative for the same reason as above.
    static thread_local std::vector<GameObject*> stack;
    stack.clear();
    stack.push_back(this);
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (!go->activeKnown_) continue;
        go->activeKnown_ = false;
        for (Transform* child : go->transform_->children()) stack.push_back(child->gameObject());
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Must be read before the flag changes. Under an inactive parent both answers are false, so no
    // callbacks run.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    ForgetActiveInHierarchy();
    // Counted before the callbacks, so an Activate walk already in progress notices a switch made
    // from an Awake.
    ++g_hierarchyEpoch;
    bool now = activeInHierarchy();
    if (was != now) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool becameActive) {
    if (!scene_ || !scene_->live() || beingDestroyed) return;
    if (becameActive) Lifecycle::Activate(this);
    else Lifecycle::Deactivate(this);
}

Component* GameObject::AddComponentByType(const TypeInfo& type) {
    if (!type.create) {
        Diag::Error("object '" + transform_->Path() + "': component type '" + type.name + "' cannot be created");
        return nullptr;
    }
    auto c = type.create();
    Component* raw = c.get();
    AddComponentInstance(std::move(c));
    return raw;
}

// The component is owned and registered before it wakes, so its Awake can already find it through
// this object.
void GameObject::AddComponentInstance(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->AttachTo(this);
    if (!c->type()) c->SetTypeInfo(TypeRegistry::Find(std::type_index(typeid(*c))));
    components_.push_back(std::move(component));
    if (scene_) {
        scene_->RegisterComponent(c);
        if (scene_->live() && activeInHierarchy() && !beingDestroyed) Lifecycle::WakeComponent(c);
    }
}

// Hands ownership to the caller, who frees the component by dropping the result; null if it is not
// on this object.
std::unique_ptr<Component> GameObject::ReleaseComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it == components_.end()) return nullptr;
    auto owned = std::move(*it);
    components_.erase(it);
    return owned;
}

void GameObject::RemoveDestroyedComponents() {
    std::erase_if(components_, [](auto& c) { return c->life().destroyed; });
}

// Returns the first match in order of addition; components without type info are passed over.
Component* GameObject::GetComponentByType(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->life().destroyed && c->type() && c->type()->IsSubclassOf(type)) return c.get();
    return nullptr;
}

bool GameObject::IsDestroyed(const Component* c) { return c->life().destroyed; }

GameObject* GameObject::ParentObject() const {
    return transform_->parent() ? transform_->parent()->gameObject() : nullptr;
}

std::vector<GameObject*> GameObject::ChildObjects() const {
    std::vector<GameObject*> out;
    out.reserve(transform_->children().size());
    for (Transform* c : transform_->children()) out.push_back(c->gameObject());
    return out;
}

}  // namespace engine
