#pragma once
// One loaded scene: owns its objects, knows their order, and keeps the list of components the
// frame loop steps. Loading another scene destroys this one with everything in it.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

class Scene {
public:
    Scene(std::string name, std::string path, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int buildIndex() const { return buildIndex_; }

    // A new root object owned by this scene.
    GameObject* CreateObject(std::string name);
    const std::vector<Transform*>& roots() const { return roots_; }
    // Every object, depth first from the roots in order (scene order).
    std::vector<GameObject*> ObjectsInOrder(bool includeInactive = true) const;
    size_t objectCount() const { return objects_.size(); }

    // Scene lookups used by game code (active objects only unless stated).
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        VisitDepthFirst([&](GameObject* go) {
            if (found || (!includeInactive && !go->activeInHierarchy())) return;
            for (auto& c : go->components()) {
                if (c->life().destroyed || (!includeInactive && !c->enabled())) continue;
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    found = t;
                    return;
                }
            }
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitDepthFirst([&](GameObject* go) {
            if (!includeInactive && !go->activeInHierarchy()) return;
            for (auto& c : go->components())
                if (!c->life().destroyed && (includeInactive || c->enabled()))
                    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        });
        return out;
    }
    // "Root/Child/Leaf" from the roots, including inactive objects (scene data references).
    GameObject* FindByPath(std::string_view path) const;

    template <class F>
    void VisitDepthFirst(F&& visit) const {
        for (Transform* r : roots_) VisitSubtree(r, visit);
    }

    // Engine bookkeeping.
    void AdoptObject(std::unique_ptr<GameObject> go);  // takes a detached object as a root
    void AddRoot(Transform* t);
    void RemoveRoot(Transform* t);
    void SetRootIndex(Transform* t, int index);
    int RootIndex(const Transform* t) const;
    void RegisterComponent(Component* c);
    void UnregisterComponent(Component* c);  // nulls its slots; compacted later
    // The frame loop's list for one step: the components whose type has that step, sorted by
    // execution order, then scene order. Entries may be null.
    enum class Step { Update, FixedUpdate, LateUpdate };
    std::vector<Component*>& SteppedComponents(Step step);
    void CompactComponents();
    std::unique_ptr<GameObject> ReleaseObject(GameObject* go);
    void DestroyAllObjects();  // unload: OnDisable/OnDestroy for all, then free
    uint64_t NextSequence() { return ++sequence_; }
    // The tag index: every object of the scene under its tag (SetTag, adoption and release keep it).
    void TagChanged(GameObject* go, const std::string& oldTag);
    // A live scene runs lifecycles; one being built by the loader (or torn down) does not.
    bool live() const { return live_; }
    void SetLive(bool value) { live_ = value; }

private:
    // Pre-order without recursion (hierarchies may be thousands deep). Children are read by
    // index at each step, as a visit may not add children here but must not break the walk.
    template <class F>
    static void VisitSubtree(Transform* root, F& visit) {
        visit(root->gameObject());
        if (root->children().empty()) return;
        std::vector<std::pair<Transform*, size_t>> stack{{root, 0}};
        while (!stack.empty()) {
            Transform* t = stack.back().first;
            size_t i = stack.back().second++;
            if (i >= t->children().size()) {
                stack.pop_back();
                continue;
            }
            Transform* c = t->children()[i];
            visit(c->gameObject());
            if (!c->children().empty()) stack.emplace_back(c, 0);
        }
    }

    std::string name_;
    std::string path_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    // A step's list: new components wait in pending and are merged in when the list is next
    // asked for; removed ones leave null slots, compacted where no iteration runs.
    struct StepList {
        std::vector<Component*> items;
        std::vector<Component*> pending;
        bool needsCompaction = false;
    };
    StepList steps_[3];

    // Objects by tag, so tag lookups (several components make them every frame) do not walk the
    // scene. Each list is unordered (an object knows its slot); the scene-order copy is made
    // again only when the hierarchy or the list changed since it was made.
    struct TagList {
        std::vector<GameObject*> members;
        mutable std::vector<GameObject*> ordered;
        mutable uint64_t orderedEpoch = ~uint64_t{0};
        mutable uint64_t orderedVersion = ~uint64_t{0};
        uint64_t version = 0;
    };
    struct TagHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TagList, TagHash, std::equal_to<>> tags_;
    void IndexTag(GameObject* go);
    void UnindexTag(GameObject* go, const std::string& tag);
    const std::vector<GameObject*>& TaggedInOrder(std::string_view tag) const;
    uint64_t sequence_ = 0;
    bool live_ = false;
};

}  // namespace engine
