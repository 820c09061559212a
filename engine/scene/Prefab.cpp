/*
 * Loads template object trees from JSON and turns them, or objects already in a scene, into live
 * copies. A static initializer registers the loader with the asset cache; loads in progress share
 * one chain of paths, which exposes cycles and excessive nesting. CloneTree copies a subtree in
 * two passes, objects and components first and field values second, and returns it detached. The
 * Instantiate overloads all end in instantiateImpl, which hands the clone to a scene, places it
 * and activates it last.
 */
#include "engine/scene/Prefab.h"

#include "engine/core/Log.h"
#include "engine/scene/Content.h"
#include "engine/scene/DiagText.h"
#include "engine/scene/FieldCodecs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"

namespace engine {

Prefab::~Prefab() {
    // Children before parents do not matter: template objects are never woken, and Transform
    // destructors do not walk the hierarchy.
    objects.clear();
}

// Builds a prefab straight from text without the asset loader below, so this prefab itself is not
// entered on the loading chain.
std::shared_ptr<Prefab> Prefab::FromJson(std::string_view jsonText, std::string_view fileName) {
    auto prefab = std::make_shared<Prefab>();
    prefab->path = std::string(fileName);
    std::string error;
    if (!SceneLoader::LoadTemplate(jsonText, fileName, prefab->objects, error)) {
        Diag::Error(error);
        return nullptr;
    }
    return prefab;
}

namespace {

// The prefabs being loaded right now, outermost first. A prefab that reaches itself again
// (as an instance or through a prefab-reference field) would load forever.
std::vector<std::string>& loadingChain() {
    static std::vector<std::string> chain;
    return chain;
}

// For the chain a, b, c with from = 1 and last = b the result is "b -> c -> b", so the message
// shows just the loop and not the path that led to it.
std::string describeChain(const std::vector<std::string>& chain, size_t from, const std::string& last) {
    std::string out;
    for (size_t i = from; i < chain.size(); ++i) out += chain[i] + " -> ";
    return out + last;
}

// Prefabs load through the asset cache by content path.
const bool g_prefabLoader = [] {
    Assets::RegisterLoader<Prefab>([](const std::string& contentPath, std::string& error) -> std::shared_ptr<Prefab> {
        auto& chain = loadingChain();
        // The chain stores this clipped form, so the comparison below has to use the same one.
        std::string shown = DiagText::Clip(contentPath, 200);
        for (size_t i = 0; i < chain.size(); ++i)
            if (chain[i] == shown) {
                error = "prefab cycle: " + describeChain(chain, i, shown);
                return nullptr;
            }
        // The chain holds the loads already in progress, not this one, so a prefab is refused once
        // kMaxPrefabNesting others are open around it.
        if (chain.size() >= static_cast<size_t>(SceneLoader::kMaxPrefabNesting)) {
            error = "prefabs nest deeper than " + std::to_string(SceneLoader::kMaxPrefabNesting) + " levels (" +
                    chain.front() + " -> ... -> " + shown + ")";
            return nullptr;
        }
        auto text = Content::ReadText(contentPath, &error);
        if (!text) return nullptr;
        auto prefab = std::make_shared<Prefab>();
        prefab->path = contentPath;
        // Pushed only after the text was read, so the early returns above leave the chain
        // balanced. The pop has to come before the test of ok: an entry left behind by a failed
        // load would make the next load of the same prefab look like a cycle.
        chain.push_back(shown);
        bool ok = SceneLoader::LoadTemplate(*text, contentPath, prefab->objects, error);
        chain.pop_back();
        if (!ok) return nullptr;
        return prefab;
    });
    // The value is unused; it gives the constant an initializer, and running that initializer is
    // what registers the loader.
    return true;
}();

// Pre-order, without recursion: templates may be as deep as scenes.
void collect(GameObject* root, std::vector<GameObject*>& out) {
    // Children are pushed in reverse so the first child is popped first: a root with children A
    // (which has child A1) and B gives root, A, A1, B. CloneTree depends on parents coming before
    // their children.
    std::vector<Transform*> stack{root->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        out.push_back(t->gameObject());
        auto& kids = t->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

}  // namespace

// The first pass creates every object and component and records source and copy in ctx; the second
// copies field values. A failure returns an empty list, never part of a tree, and the first
// element of a successful result is the copy of the original.
std::vector<std::unique_ptr<GameObject>> CloneTree(GameObject* original, std::string* error) {
    std::vector<std::unique_ptr<GameObject>> out;
    if (!original) {
        if (error) *error = "nothing to clone";
        return out;
    }
    std::vector<GameObject*> sources;
    collect(original, sources);
    CopyContext ctx;
    std::vector<std::pair<Component*, Component*>> pairs;

    for (GameObject* src : sources) {
        auto copy = std::make_unique<GameObject>(src->name());
        GameObject* dst = copy.get();
        dst->SetTag(src->tag());
        dst->SetLayer(src->layer());
        dst->hideAndDontSave = src->hideAndDontSave;
        // Inactive until the whole tree is built, so nothing wakes half-copied.
        dst->SetActive(src->activeSelf());
        Transform* st = src->transform();
        Transform* dt = dst->transform();
        // The copied root stays without a parent even when the original has one. For the others
        // the parent's copy is already in the map, because sources lists parents first.
        if (st->parent() && st != original->transform())
            dt->SetParent(static_cast<Transform*>(ctx.Map(st->parent())), false);
        dt->SetLocalPosition(st->localPosition());
        dt->SetLocalRotation(st->localRotation());
        dt->SetLocalScale(st->localScale());
        ctx.map[src] = dst;
        ctx.map[st] = dt;
        for (auto& c : src->components()) {
            // The new object already has its own Transform, whose values were copied above, and
            // components marked destroyed are left out of the clone.
            if (c.get() == static_cast<Component*>(st) || c->life().destroyed) continue;
            const TypeInfo* type = c->type();
            if (!type || !type->create) {
                std::string msg = "object '" + st->Path() + "': component of an unregistered type cannot be cloned";
                if (error) *error = msg;
                Diag::Error(msg);
                out.clear();
                return out;
            }
            auto nc = type->create();
            nc->SetTypeInfo(type);
            nc->SetEnabledSilently(c->enabled());
            // Moving the unique_ptr hands over ownership but does not relocate the component, so
            // this pointer stays good for the map and the second pass.
            Component* raw = nc.get();
            dst->AddComponentInstance(std::move(nc));
            ctx.map[c.get()] = raw;
            pairs.emplace_back(c.get(), raw);
        }
        out.push_back(std::move(copy));
    }
    // Fields wait until the map is complete: a field on the root may refer to the last child,
    // which had no copy yet while the root was being built.
    for (auto& [src, dst] : pairs) {
        const TypeInfo* type = src->type();
        for (const TypeInfo* t = type; t; t = t->base) {
            // Field addresses are relative to the type that declares the field, so each level of
            // the base chain needs its own pointer; under multiple inheritance it can differ from
            // the Component pointer.
            void* s = t->toSelf ? t->toSelf(src) : src;
            void* d = t->toSelf ? t->toSelf(dst) : dst;
            for (auto& f : t->fields) f.codec->Copy(f.address(s), f.address(d), ctx);
        }
    }
    return out;
}

namespace {

// Clone, adopt into the scene, place, then wake: Awake sees the final pose.
GameObject* instantiateImpl(GameObject* original, Transform* parent, bool worldPositionStays, const Vector3* position,
                            const Quaternion* rotation) {
    // A parent decides the scene; the active scene is used only without one.
    Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
    if (!original || !scene) {
        Diag::Error(original ? "Instantiate('" + original->name() + "'): no scene is loaded"
                             : std::string("Instantiate: the original is missing"));
        return nullptr;
    }
    auto tree = CloneTree(original);
    if (tree.empty()) return nullptr;
    GameObject* root = tree.front().get();
    // Runtime clones are told apart from their original by name, as designers expect.
    root->SetName(original->name() + "(Clone)");
    // Remembered because the root is switched off during adoption and placement. An inactive
    // original therefore gives an inactive clone.
    bool wantActive = root->activeSelf();
    root->SetActive(false);  // detached: no callbacks
    // Read from the original, since the detached root has lost the parents that contribute to its
    // world pose.
    Vector3 worldPos = original->transform()->position();
    Quaternion worldRot = original->transform()->rotation();
    Vector3 worldScale = original->transform()->lossyScale();
    for (auto& o : tree) scene->AdoptObject(std::move(o));
    Transform* t = root->transform();
    if (parent) t->SetParent(parent, false);
    // Placement follows SetParent because a world pose is converted through the parent. Without an
    // explicit pose, a clone under a parent keeps its copied local values unless
    // worldPositionStays is set: local (1,0,0) under an unrotated, unscaled parent at (10,0,0)
    // ends up at (11,0,0).
    if (position) {
        t->SetPosition(*position);
        t->SetRotation(*rotation);
    } else if (worldPositionStays || !parent) {
        t->SetPosition(worldPos);
        t->SetRotation(worldRot);
    }
    // A root has no parent to scale it, so an original of local scale 1 under a parent of scale 2
    // needs local scale 2 to keep its size.
    if (!parent) t->SetLocalScale(worldScale);
    if (wantActive) root->SetActive(true);
    return root;
}

}  // namespace

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
    return instantiateImpl(original, parent, worldPositionStays, nullptr, nullptr);
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    // Position and rotation are passed together; instantiateImpl tests only position before it
    // reads both.
    return instantiateImpl(original, parent, false, &position, &rotation);
}

GameObject* Instantiate(const PrefabRef& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    if (!prefab) {
        Diag::Error("Instantiate: the template '" + prefab.path + "' is not loaded");
        return nullptr;
    }
    GameObject* go = Instantiate(prefab->root(), position, rotation, parent);
    return go;
}

GameObject* Instantiate(const PrefabRef& prefab, Transform* parent) {
    if (!prefab) {
        Diag::Error("Instantiate: the template '" + prefab.path + "' is not loaded");
        return nullptr;
    }
    // An empty template has a null root, which instantiateImpl reports before returning null.
    return Instantiate(prefab->root(), parent, false);
}

}  // namespace engine
