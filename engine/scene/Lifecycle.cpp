/*
 * Drives components through Awake, OnEnable, Start, OnDisable and OnDestroy, and frees objects and
 * components. Flags in each component's life record decide which callback is still due, and they
 * are set before the callback runs, so a nested call does not repeat it. Starts and delayed
 * destructions wait in two queues that FrameLoop drains, starts early in the frame and
 * destructions at its end. Since callbacks can change the scene, the walks go over snapshots of
 * handles and look each one up again before use.
 */
#include "engine/scene/Lifecycle.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

std::vector<Ref<Component>>& startQueue() {
    static std::vector<Ref<Component>> q;
    return q;
}

// One of the two handles is set; the other stays empty. Handles let an entry outlive its target:
// if that is gone by the due time, the entry does nothing.
struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due;
};

std::vector<PendingDestroy>& pendingDestroys() {
    static std::vector<PendingDestroy> p;
    return p;
}

// Destruction in two passes over a snapshot (callbacks may create or destroy objects): OnDisable
// for everything enabled, then OnDestroy for everything that had woken, parents first.
void disableAll(const std::vector<Ref<GameObject>>& refs) {
    for (auto& ref : refs)
        if (GameObject* o = ref.get())
            for (size_t i = 0; i < o->components().size(); ++i) {
                Component* c = o->components()[i].get();
                Scheduler::StopAll(c);
                Lifecycle::DisableComponent(c);
            }
}

// Expects disableAll to have run over the same list, so that OnDisable precedes OnDestroy across
// the whole subtree. With unregister false the scene's step lists are left as they are.
void destroyAll(const std::vector<Ref<GameObject>>& refs, bool unregister) {
    for (auto& ref : refs)
        if (GameObject* o = ref.get())
            for (size_t i = 0; i < o->components().size(); ++i) {
                Component* c = o->components()[i].get();
                if (c->life().destroyed) continue;
                bool woke = c->life().awoken;
                // Set before OnDestroy, so that a DestroyImmediate on the same component from
                // inside the callback returns at once instead of freeing it here.
                c->life().destroyed = true;
                Scheduler::StopAll(c);  // again: OnDisable may have started one
                if (woke) c->OnDestroy();
                if (unregister && o->scene()) o->scene()->UnregisterComponent(c);
            }
}

// Pre-order, without recursion; parents[i] is the index of objects[i]'s parent (-1 for go).
void collectSubtree(GameObject* go, std::vector<GameObject*>& out, std::vector<int>* parents = nullptr) {
    // Children are pushed last to first so that the first is popped first. Example: a root with
    // children A and B, and A1 under A, gives root, A, A1, B with parents -1, 0, 1, 0.
    std::vector<std::pair<Transform*, int>> stack{{go->transform(), -1}};
    while (!stack.empty()) {
        auto [t, parent] = stack.back();
        stack.pop_back();
        int index = static_cast<int>(out.size());
        out.push_back(t->gameObject());
        if (parents) parents->push_back(parent);
        auto& kids = t->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(*it, index);
    }
}

}  // namespace

namespace {

// Awake, then OnEnable if the object is still active; `activeNow` answers that last question,
// so a walk over a subtree can answer it without climbing to the root for every component.
template <class ActiveNow>
void wake(Component* c, ActiveNow&& activeNow) {
    // This reference points into the component, which Awake may free; after the callback the
    // handle is tested first and life() is fetched anew.
    auto& life = c->life();
    if (life.awoken || life.destroyed) return;
    life.awoken = true;
    Ref<Component> alive(c);
    c->Awake();
    if (!alive || c->life().destroyed) return;
    if (c->enabled() && activeNow()) Lifecycle::EnableComponent(c);
}

}  // namespace

void Lifecycle::WakeComponent(Component* c) {
    wake(c, [c] { return c->gameObject()->activeInHierarchy(); });
}

// The enabledCalled flag pairs the callbacks: one OnEnable, then one OnDisable before the next
// OnEnable. Start is queued rather than called, so it follows OnEnable and waits for
// RunPendingStarts.
void Lifecycle::EnableComponent(Component* c) {
    auto& life = c->life();
    if (!life.awoken || life.destroyed || life.enabledCalled) return;
    life.enabledCalled = true;
    if (!life.started) QueueStart(c);
    c->OnEnable();
}

void Lifecycle::DisableComponent(Component* c) {
    auto& life = c->life();
    if (!life.enabledCalled) return;
    life.enabledCalled = false;
    c->OnDisable();
}

// Wakes a subtree parents first. Components that woke earlier only get OnEnable again, and those
// already enabled are left alone by EnableComponent.
void Lifecycle::Activate(GameObject* root) {
    if (!root->scene() || !root->activeInHierarchy()) return;
    // Snapshot by handle: an Awake may create, move or destroy objects.
    std::vector<GameObject*> objects;
    std::vector<int> parents;
    collectSubtree(root, objects, &parents);
    std::vector<Ref<GameObject>> refs(objects.begin(), objects.end());
    // Whether each object is active in the hierarchy follows from its parent's on the way down;
    // once a wake-up changes any activation or parent, each object is asked afresh.
    const uint64_t epoch = GameObject::hierarchyEpoch();
    // Relies on parents preceding children in the snapshot. Example: with the root on, a child off
    // and a grandchild on, the entries become 1, 0, 0, without a climb to the root.
    std::vector<char> active(refs.size(), 0);
    auto activeNow = [&](size_t i, GameObject* go) {
        return GameObject::hierarchyEpoch() == epoch ? active[i] != 0 : go->activeInHierarchy();
    };
    for (size_t i = 0; i < refs.size(); ++i) {
        GameObject* go = refs[i].get();
        if (!go) continue;
        if (GameObject::hierarchyEpoch() == epoch)
            active[i] = go->activeSelf() && (parents[i] < 0 || active[static_cast<size_t>(parents[i])]);
        else
            active[i] = go->activeInHierarchy();
        if (go->markedForDestroy || !active[i]) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : go->components()) comps.emplace_back(c.get());
        for (auto& cref : comps) {
            Component* c = cref.get();
            // Asked again for each component, because the Awake of the one before may have
            // switched this object off.
            if (!c || c->life().destroyed || !activeNow(i, go)) continue;
            if (!c->life().awoken) wake(c, [&] { return activeNow(i, go); });
            else if (c->enabled()) EnableComponent(c);
        }
    }
}

// Coroutines are stopped even on components that are disabled, for which DisableComponent does
// nothing.
void Lifecycle::Deactivate(GameObject* root) {
    std::vector<GameObject*> objects;
    collectSubtree(root, objects);
    std::vector<Ref<GameObject>> refs(objects.begin(), objects.end());
    for (auto& ref : refs) {
        GameObject* go = ref.get();
        if (!go) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : go->components()) comps.emplace_back(c.get());
        for (auto& cref : comps) {
            Component* c = cref.get();
            if (!c) continue;
            Scheduler::StopCoroutines(c);
            DisableComponent(c);
        }
    }
}

// The startQueued flag keeps a component in the queue once, however often it is switched off and
// on before its first Start.
void Lifecycle::QueueStart(Component* c) {
    if (c->life().startQueued || c->life().started) return;
    c->life().startQueued = true;
    startQueue().emplace_back(c);
}

size_t Lifecycle::pendingStartCount() { return startQueue().size(); }

void Lifecycle::RunPendingStarts() {
    // Starts may enable more components; keep going until the queue is drained.
    while (!startQueue().empty()) {
        // The batch is moved out because a Start can append to the queue, which would invalidate
        // the loop. Components enabled by a Start form the next batch, within the same call.
        auto batch = std::move(startQueue());
        startQueue().clear();
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared before the checks, so a component skipped here as disabled can be queued
            // again when it is next enabled.
            c->life().startQueued = false;
            if (c->life().started || c->life().destroyed) continue;
            // Disabled again before its first frame: it starts when it is next enabled.
            if (!c->isActiveAndEnabled()) continue;
            c->life().started = true;
            c->Start();
        }
    }
}

void Lifecycle::DestroyObjectNow(GameObject* go) {
    if (!go || go->beingDestroyed) return;
    std::vector<GameObject*> objects;
    collectSubtree(go, objects);
    // The whole subtree is marked before the first callback: from then on SetActive sends no
    // callbacks, new components do not wake, and DestroyObjectNow on one of these objects returns
    // at once.
    for (GameObject* o : objects) o->beingDestroyed = true;
    std::vector<Ref<GameObject>> refs(objects.begin(), objects.end());

    disableAll(refs);
    destroyAll(refs, true);

    GameObject* root = go;
    Scene* scene = root->scene();
    root->transform()->DetachFromParentForDestroy();
    // An object without a scene gets its callbacks but is not freed here, as the scene is what
    // owns objects.
    if (scene) {
        auto owned = scene->ReleaseObject(root);
        // Children are owned by the scene too; release them before freeing anything.
        std::vector<std::unique_ptr<GameObject>> all;
        for (auto& ref : refs) {
            GameObject* o = ref.get();
            if (!o || o == root) continue;
            all.push_back(scene->ReleaseObject(o));
        }
        // Freeing begins only once the scene has let go of the whole subtree; the root goes last.
        all.clear();
        owned.reset();
    }
}

// Same order as for objects: stop scheduled work, OnDisable, mark destroyed, OnDestroy if it had
// woken, unregister. The component is freed when the released pointer goes out of scope.
void Lifecycle::DestroyComponentNow(Component* c) {
    if (!c || c->life().destroyed) return;
    GameObject* go = c->gameObject();
    if (go && c == static_cast<Component*>(go->transform())) {
        Diag::Error("object '" + go->transform()->Path() + "': a Transform cannot be destroyed on its own; destroy the object");
        return;
    }
    Scheduler::StopAll(c);
    DisableComponent(c);
    bool woke = c->life().awoken;
    c->life().destroyed = true;
    if (woke) c->OnDestroy();
    if (go) {
        if (go->scene()) go->scene()->UnregisterComponent(c);
        auto owned = go->ReleaseComponent(c);
    }
}

void Lifecycle::ScheduleDestroy(Object* o, float delay) {
    if (!o) return;
    PendingDestroy p;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        p.object = go;
        // Only an undelayed request sets the mark, which makes Activate pass the object over; with
        // a delay it goes on as normal until due.
        if (delay <= 0) go->markedForDestroy = true;
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        p.component = c;
    } else {
        return;
    }
    // A negative delay counts as zero. Example: a delay of 0.5 requested at time 10 is due at
    // 10.5, so a frame ending at 10.4 keeps it and one ending at 10.6 carries it out.
    p.due = Time::time() + std::max(0.f, delay);
    pendingDestroys().push_back(p);
}

void Lifecycle::RunDueDestroys() {
    auto& pending = pendingDestroys();
    if (pending.empty()) return;
    double now = Time::time();
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& p : pending) (p.due <= now ? due : later).push_back(p);
    // The queue is replaced before anything is destroyed, so a Destroy called from OnDestroy lands
    // in the new queue and waits for the next run.
    pending = std::move(later);
    for (auto& p : due) {
        if (GameObject* go = p.object.get()) DestroyObjectNow(go);
        else if (Component* c = p.component.get()) DestroyComponentNow(c);
    }
}

// Drops the requests without carrying them out; FrameLoop::ResetForTests calls this after
// unloading the scenes.
void Lifecycle::ClearPending() {
    pendingDestroys().clear();
    startQueue().clear();
}

// Runs the shutdown callbacks for the whole scene, inactive objects included, but frees nothing
// itself.
void Lifecycle::TearDown(Scene& scene) {
    auto objects = scene.ObjectsInOrder(true);
    for (GameObject* o : objects) o->beingDestroyed = true;
    std::vector<Ref<GameObject>> refs(objects.begin(), objects.end());
    disableAll(refs);
    // The scene frees its lists wholesale: no need to unregister one by one.
    destroyAll(refs, false);
}

void Destroy(GameObject* go, float delay) { Lifecycle::ScheduleDestroy(go, delay); }
void Destroy(Component* c, float delay) { Lifecycle::ScheduleDestroy(c, delay); }
void DestroyImmediate(GameObject* go) { Lifecycle::DestroyObjectNow(go); }
void DestroyImmediate(Component* c) { Lifecycle::DestroyComponentNow(c); }

}  // namespace engine
