/*
 * Holds a scene's objects in one owning list and keeps raw pointers to them in three side
 * structures: the ordered roots, the tag index and a component list per frame step. AdoptObject
 * enters an object in these and ReleaseObject takes it out before handing over ownership. Scene
 * order is read from the roots and child lists, not from the owning list, which removal reorders.
 * Registered components wait in pending until SteppedComponents merges them, and removed ones
 * leave nulls until a compaction.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/Lifecycle.h"
#include "engine/scene/Reflection.h"

namespace engine {

Scene::Scene(std::string name, std::string path, int buildIndex)
    : name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // By now TearDown ran (for a live scene); freeing needs no callbacks.
    roots_.clear();
    for (StepList& l : steps_) l = {};
    // Last, because this list owns what the roots and step lists point at.
    objects_.clear();
}

GameObject* Scene::CreateObject(std::string name) {
    auto go = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = go.get();
    AdoptObject(std::move(go));
    return raw;
}

void Scene::AdoptObject(std::unique_ptr<GameObject> go) {
    GameObject* raw = go.get();
    raw->SetSceneInternal(this);
    raw->sequence = NextSequence();
    // Read before the push, so the size is the slot the object is about to get. ReleaseObject and
    // TagChanged test membership through it without a search.
    raw->storeIndex = objects_.size();
    objects_.push_back(std::move(go));
    IndexTag(raw);
    if (!raw->transform()->parent()) roots_.push_back(raw->transform());
    for (auto& c : raw->components())
        if (c.get() != static_cast<Component*>(raw->transform())) RegisterComponent(c.get());
}

std::unique_ptr<GameObject> Scene::ReleaseObject(GameObject* go) {
    size_t i = go->storeIndex;
    // A slot that holds another object means go is not in this scene; the caller gets null and
    // nothing has changed.
    if (i >= objects_.size() || objects_[i].get() != go) return nullptr;
    auto owned = std::move(objects_[i]);
    // The last object fills the gap: releasing B from A, B, C, D leaves A, D, C, with D's
    // storeIndex set to 1. If go is itself last, its slot is already null and has no storeIndex to
    // update.
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->storeIndex = i;
    }
    objects_.pop_back();
    UnindexTag(go, go->tag());
    auto rit = std::find(roots_.begin(), roots_.end(), go->transform());
    if (rit != roots_.end()) roots_.erase(rit);
    // The object is about to be freed: its components leave the stepped lists now (as null
    // slots; the frame loop compacts them where no iteration is running).
    for (auto& c : go->components()) UnregisterComponent(c.get());
    return owned;
}

std::vector<GameObject*> Scene::ObjectsInOrder(bool includeInactive) const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    if (includeInactive) {
        VisitDepthFirst([&](GameObject* go) { out.push_back(go); });
        return out;
    }
    // An inactive object hides its whole subtree: skipping it beats asking every object about
    // all of its ancestors.
    std::vector<Transform*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // activeSelf is enough, as a child is pushed only after its parent passed this same test.
        if (!t->gameObject()->activeSelf()) continue;
        out.push_back(t->gameObject());
        auto& kids = t->children();
        // Pushed in reverse so that the first child is popped first, which keeps the order of
        // VisitDepthFirst.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

// Splits at the first slash: for "A/B/C" the root must be named A, and "B/C" is looked up below
// it. Root names may repeat, so a root that lacks the rest of the path does not end the search.
GameObject* Scene::FindByPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Transform* r : roots_) {
        if (r->gameObject()->name() != first) continue;
        if (slash == std::string_view::npos) return r->gameObject();
        if (Transform* t = r->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

// A slash makes the argument a path, and an inactive hit there gives null without trying another
// match. A plain name matches at any depth; the walk cannot stop early, so the test on found keeps
// the first hit in scene order.
GameObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* go = FindByPath(nameOrPath);
        return go && go->activeInHierarchy() ? go : nullptr;
    }
    GameObject* found = nullptr;
    VisitDepthFirst([&](GameObject* go) {
        if (!found && go->name() == nameOrPath && go->activeInHierarchy()) found = go;
    });
    return found;
}

// The stored slot lets UnindexTag remove the object without a search, and the new version makes
// TaggedInOrder rebuild its sorted copy.
void Scene::IndexTag(GameObject* go) {
    auto it = tags_.find(std::string_view(go->tag()));
    if (it == tags_.end()) it = tags_.emplace(go->tag(), TagList{}).first;
    go->tagSlot = it->second.members.size();
    it->second.members.push_back(go);
    ++it->second.version;
}

// The tag is a parameter because after a tag change the object already carries the new one. The
// last member fills the gap, so its tagSlot must be rewritten.
void Scene::UnindexTag(GameObject* go, const std::string& tag) {
    auto it = tags_.find(std::string_view(tag));
    if (it == tags_.end()) return;
    auto& m = it->second.members;
    size_t i = go->tagSlot;
    if (i >= m.size() || m[i] != go) return;
    m[i] = m.back();
    m[i]->tagSlot = i;
    m.pop_back();
    ++it->second.version;
}

void Scene::TagChanged(GameObject* go, const std::string& oldTag) {
    // Only objects the scene holds are indexed (a template's tag changes are its own business).
    if (go->storeIndex >= objects_.size() || objects_[go->storeIndex].get() != go) return;
    UnindexTag(go, oldTag);
    IndexTag(go);
}

namespace {
// Where an object stands in scene order: its root's index, then each sibling index down to it.
std::vector<int> sceneOrderKey(const Scene& scene, GameObject* go) {
    // Built from the object upwards, then reversed: the third child of the first root gives {0,
    // 2}. Vectors compare element by element with a prefix first, so {0} < {0, 2} < {1}, which
    // puts a parent before its children and those before the next root.
    std::vector<int> key;
    const Transform* t = go->transform();
    while (t->parent()) {
        const auto& sib = t->parent()->children();
        key.push_back(static_cast<int>(std::find(sib.begin(), sib.end(), t) - sib.begin()));
        t = t->parent();
    }
    key.push_back(scene.RootIndex(t));
    std::reverse(key.begin(), key.end());
    return key;
}
}  // namespace

const std::vector<GameObject*>& Scene::TaggedInOrder(std::string_view tag) const {
    static const std::vector<GameObject*> none;
    auto it = tags_.find(tag);
    if (it == tags_.end()) return none;
    const TagList& l = it->second;
    const uint64_t epoch = GameObject::hierarchyEpoch();
    // The epoch covers hierarchy changes, the version covers members joining or leaving; the
    // sorted copy is reused only while both match. Keys are computed once per member, not in each
    // comparison.
    if (l.orderedEpoch != epoch || l.orderedVersion != l.version) {
        std::vector<std::pair<std::vector<int>, GameObject*>> keyed;
        keyed.reserve(l.members.size());
        for (GameObject* go : l.members) keyed.emplace_back(sceneOrderKey(*this, go), go);
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        l.ordered.clear();
        for (auto& [key, go] : keyed) l.ordered.push_back(go);
        l.orderedEpoch = epoch;
        l.orderedVersion = l.version;
    }
    return l.ordered;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (GameObject* go : TaggedInOrder(tag))
        if (go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* go : TaggedInOrder(tag))
        if (go->activeInHierarchy()) out.push_back(go);
    return out;
}

void Scene::AddRoot(Transform* t) {
    GameObject::BumpHierarchyEpoch();
    roots_.push_back(t);
}

void Scene::RemoveRoot(Transform* t) {
    GameObject::BumpHierarchyEpoch();
    auto it = std::find(roots_.begin(), roots_.end(), t);
    if (it != roots_.end()) roots_.erase(it);
}

int Scene::RootIndex(const Transform* t) const {
    auto it = std::find(roots_.begin(), roots_.end(), t);
    return it == roots_.end() ? -1 : static_cast<int>(it - roots_.begin());
}

void Scene::SetRootIndex(Transform* t, int index) {
    GameObject::BumpHierarchyEpoch();  // scene order changed
    // Removed first, so index counts among the remaining roots: moving A to 2 in A, B, C gives B,
    // C, A. The clamp must read the size after the removal, or the insert could land past the end.
    RemoveRoot(t);
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, t);
}

void Scene::RegisterComponent(Component* c) {
    c->life().sequence = NextSequence();
    unsigned steps = c->type() ? c->type()->steps : ComponentSteps::kAll;
    // In the order of the Step enum, since i also selects the list: a steps value of 5 enters the
    // component for Update and LateUpdate only.
    const unsigned bits[3] = {ComponentSteps::kUpdate, ComponentSteps::kFixedUpdate, ComponentSteps::kLateUpdate};
    for (int i = 0; i < 3; ++i)
        if (steps & bits[i]) steps_[i].pending.push_back(c);
}

void Scene::UnregisterComponent(Component* c) {
    // Every list, not only those its type names: the lists are short, and a slot left behind
    // would point at freed memory.
    for (StepList& l : steps_) {
        for (auto& p : l.pending)
            if (p == c) p = nullptr;
        // Nulled in place, not erased: a frame phase may be walking the list right now.
        auto it = std::find(l.items.begin(), l.items.end(), c);
        if (it != l.items.end()) {
            *it = nullptr;
            l.needsCompaction = true;
        }
    }
}

// Equal execution orders fall back to the sequence number given at registration. Neither argument
// may be null, so lists are cleared of nulls before sorting or merging.
static bool steppedLess(const Component* a, const Component* b) {
    int oa = a->type() ? a->type()->executionOrder : 0;
    int ob = b->type() ? b->type()->executionOrder : 0;
    if (oa != ob) return oa < ob;
    return a->life().sequence < b->life().sequence;
}

std::vector<Component*>& Scene::SteppedComponents(Step step) {
    StepList& l = steps_[static_cast<int>(step)];
    // With nothing pending the list is returned as it is, nulls included, so the caller has to
    // skip them.
    if (!l.pending.empty()) {
        if (l.needsCompaction) {
            std::erase(l.items, nullptr);
            l.needsCompaction = false;
        }
        std::erase(l.pending, nullptr);
        std::sort(l.pending.begin(), l.pending.end(), steppedLess);
        // Both parts are sorted, so a merge is enough: 5 old and 2 new entries give mid 5 and
        // merge [0, 5) with [5, 7). The insert may reallocate, which invalidates iterators from an
        // earlier call.
        size_t mid = l.items.size();
        l.items.insert(l.items.end(), l.pending.begin(), l.pending.end());
        std::inplace_merge(l.items.begin(), l.items.begin() + static_cast<std::ptrdiff_t>(mid), l.items.end(), steppedLess);
        l.pending.clear();
    }
    return l.items;
}

// Erasing shifts entries, so this must not run while a step list is being walked.
void Scene::CompactComponents() {
    for (StepList& l : steps_) {
        if (!l.needsCompaction) continue;
        std::erase(l.items, nullptr);
        l.needsCompaction = false;
    }
}

void Scene::DestroyAllObjects() {
    // Has to come before the clearing below, while the objects and the lists that refer to them
    // are still intact.
    if (live_) Lifecycle::TearDown(*this);
    live_ = false;
    roots_.clear();
    for (StepList& l : steps_) l = {};
    tags_.clear();
    objects_.clear();
}

}  // namespace engine
