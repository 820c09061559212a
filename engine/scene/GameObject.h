#pragma once
// A named node of the scene: tag, layer, activation, and the components that make it do things.
// Every GameObject has a Transform as its first component.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
class Transform;
class Scene;
class TypeInfo;

class GameObject : public Object {
public:
    // A detached object, owned by the caller (templates). Scene objects come from Create or
    // Scene::CreateObject, which own what they make.
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // A new object in the active scene, optionally parented (null, with a diagnostic, when no
    // scene is loaded).
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31; others are refused with a diagnostic

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // Not saved, not shown in the overlay's tree, not hashed (editor-only helpers).
    bool hideAndDontSave = false;

    // Adds a component; if the object is active in the hierarchy it wakes (and is enabled) at once.
    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AddComponentInstance(std::move(c));
        return raw;
    }
    Component* AddComponentByType(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroyed(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroyed(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    Component* GetComponentByType(const TypeInfo& type) const;
    static bool IsDestroyed(const Component* c);
    GameObject* ParentObject() const;                // null for a root
    std::vector<GameObject*> ChildObjects() const;  // in order
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Engine bookkeeping.
    void AddComponentInstance(std::unique_ptr<Component> component);
    void RemoveDestroyedComponents();
    std::unique_ptr<Component> ReleaseComponent(Component* c);
    void SetSceneInternal(Scene* s) { scene_ = s; }
    // Bumped whenever any object's activation or parent changes, so a walk over a subtree can
    // trust what it worked out about activation until something moves under it.
    static uint64_t hierarchyEpoch();
    static void BumpHierarchyEpoch();
    bool markedForDestroy = false;  // Destroy() was called; it goes at the end of the frame
    bool beingDestroyed = false;
    size_t storeIndex = 0;          // slot in the owning scene's object list
    size_t tagSlot = 0;             // slot in the owning scene's list of its tag
    uint64_t sequence = 0;  // creation order, for scene order of new objects

private:
    friend class Transform;
    void PropagateActivation(bool becameActive);
    // The frame steps ask every component's object each phase: the answer is kept until this
    // object or one above it is switched or moved to another parent. An object whose answer is
    // kept has its parent's kept too, so forgetting can stop where nothing is kept.
    void ForgetActiveInHierarchy();

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    mutable bool activeKnown_ = false;
    mutable bool activeInHierarchy_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/scene/Transform.h"

namespace engine {

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const GameObject* go = this; go; go = go->ParentObject()) {
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* c = GetComponent<T>()) return c;
    for (GameObject* child : ChildObjects())
        if (T* c = child->GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* c : GetComponents<T>()) out.push_back(c);
    for (GameObject* child : ChildObjects()) {
        auto sub = child->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

}  // namespace engine
