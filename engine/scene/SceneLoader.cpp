/*
 * Turns scene and prefab JSON into object trees, refusing the whole file at the first fault. Text
 * passes a nesting check and the parser, then a Builder creates objects and components while
 * queueing component fields and prefab overrides as pointers into the parsed document. Overrides
 * are applied next, since they queue fields of their own, and fields come last, when each object a
 * path may name exists. The caller's vector owns the objects throughout, so the Builder works with
 * raw pointers, and the entry points empty that vector on failure.
 */
#include "engine/scene/SceneLoader.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/DiagText.h"
#include "engine/scene/FieldCodecs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using nlohmann::json;

// Thrown inside the loader only, caught at its entry points: the first fault ends the load.
struct LoadFailure {
    // The finished text, file name first, which the entry points hand to their caller as it is.
    std::string message;
};

// A component's "fields" object, held back until all objects exist. The pointer leads into the
// parsed document, which must therefore outlive ApplyFields.
struct PendingFields {
    Component* component;
    const json* fields;
    GameObject* object;  // its path is worked out only for a message
    std::string typeName;
};

// Object paths in messages: the whole path of a deep object would swamp the line.
std::string pathOf(const GameObject* go) {
    // Null, as for a root's missing parent, gives an empty path, and Fail then leaves the object
    // out of the message.
    return go ? DiagText::Clip(go->transform()->Path(), 160) : std::string();
}

// Use it in this order: BuildObject for each root, then ApplyOverrides, then ApplyFields. Both the
// parsed document and the objects vector must outlive it, as it keeps pointers into the one and a
// reference to the other.
class Builder {
public:
    Builder(std::string_view fileName, std::vector<std::unique_ptr<GameObject>>& objects)
        : file_(fileName), objects_(objects) {}

    // Joins the parts that are given. File "a.json", path "Canvas/Shop", where "field 'tag'" and
    // reason "bad" give "a.json: object 'Canvas/Shop', field 'tag': bad".
    [[noreturn]] void Fail(const std::string& objectPath, const std::string& where, const std::string& reason) {
        std::string msg = file_ + ": ";
        if (!objectPath.empty()) msg += "object '" + objectPath + "'";
        if (!where.empty()) msg += (objectPath.empty() ? "" : ", ") + where;
        msg += ": " + reason;
        throw LoadFailure{msg};
    }
    [[noreturn]] void Fail(const GameObject* go, const std::string& where, const std::string& reason) {
        Fail(pathOf(go), where, reason);
    }

    // Builds an object and everything below it. Children go through a work list, not the call
    // stack, so a hierarchy thousands of levels deep costs memory, not stack frames.
    GameObject* BuildObject(const json& rootJson, GameObject* rootParent) {
        struct Work {
            const json* j;
            GameObject* parent;
            int depth;
        };
        std::vector<Work> work{{&rootJson, rootParent, 0}};
        GameObject* first = nullptr;
        while (!work.empty()) {
            Work w = work.back();
            work.pop_back();
            GameObject* go = BuildOne(*w.j, w.parent);
            // The root is the only entry at the start, so the first object built is the one to
            // return.
            if (!first) first = go;
            if (auto it = w.j->find("children"); it != w.j->end()) {
                if (!it->is_array()) Fail(go, "field 'children'", "must be a list");
                // The root has depth 0, so children may stand at depth kMaxObjectDepth but no
                // deeper. An empty list at the limit is accepted, as it adds no level.
                if (!it->empty() && w.depth + 1 > SceneLoader::kMaxObjectDepth)
                    Fail(go, "field 'children'",
                         "objects nest deeper than " + std::to_string(SceneLoader::kMaxObjectDepth) + " levels");
                // Reversed onto the stack so children build in file order, as scene order expects.
                for (auto c = it->rbegin(); c != it->rend(); ++c) work.push_back({&*c, go, w.depth + 1});
            }
        }
        return first;
    }

    // Builds a single object without its children, which BuildObject queues once this returns.
    // Faults found before the object exists are reported against its parent.
    GameObject* BuildOne(const json& j, GameObject* parent) {
        if (!j.is_object()) Fail(parent, "", "an object entry must be a JSON object, got " + DiagText::Preview(j));
        std::string name = "GameObject";
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string() || it->get_ref<const std::string&>().empty())
                Fail(parent, "field 'name'", "must be a non-empty string, got " + DiagText::Preview(*it));
            name = it->get<std::string>();
            // Paths are split at '/', so a name holding one could not be found by findAmongRoots.
            if (name.find('/') != std::string::npos)
                Fail(parent, "field 'name'", "'" + DiagText::Clip(name) + "' must not contain '/'");
        }

        GameObject* go = nullptr;
        if (auto it = j.find("prefab"); it != j.end()) {
            // An instance without a "name" key keeps the name its prefab gave it; the default
            // "GameObject" then serves only in messages.
            go = BuildPrefabInstance(j, *it, parent, name);
            if (j.contains("name")) go->SetName(name);
        } else {
            // Ownership goes to objects_ at once, so a later throw cannot leak the object.
            auto owned = std::make_unique<GameObject>(name);
            go = owned.get();
            objects_.push_back(std::move(owned));
        }
        // Attached before the remaining checks, so that their messages can show the object's whole
        // path.
        if (parent) go->transform()->SetParent(parent->transform(), false);

        static const char* const kKeys[] = {"name", "tag", "layer", "active", "hideAndDontSave", "transform",
                                            "components", "children", "prefab", "overrides"};
        // Unknown keys are refused rather than skipped, so a misspelt key cannot pass unnoticed. A
        // new object key has to be added to kKeys as well as handled.
        for (auto& [key, value] : j.items()) {
            bool known = false;
            for (auto* k : kKeys) known |= key == k;
            if (!known) Fail(go, "", "unknown key '" + DiagText::Clip(key) + "'");
        }
        // For a prefab instance these keys change the cloned root right away. An override with an
        // empty path runs later and wins over them.
        ApplyObjectBasics(j, go);
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) Fail(go, "field 'components'", "must be a list");
            // On a prefab instance these components are added to the ones it was cloned with;
            // changing an existing one is the job of "overrides".
            for (auto& cj : *it) BuildComponent(cj, go);
        }
        return go;
    }

    // Shared by object entries and prefab overrides. A key that is absent leaves the object's
    // present value alone, which is what lets an override change just one thing.
    void ApplyObjectBasics(const json& j, GameObject* go) {
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string() || it->get_ref<const std::string&>().empty())
                Fail(go, "field 'tag'", "must be a non-empty string, got " + DiagText::Preview(*it));
            go->SetTag(it->get<std::string>());
        }
        if (auto it = j.find("layer"); it != j.end()) {
            // Stays -1 unless a branch below sets it, so 32, 3.5 or true all end in the same
            // refusal as a name that gives no layer in range.
            int layer = -1;
            // Compared as 64 bits before the cast to int, so a huge number cannot be cut down into
            // the valid range.
            if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 31)
                layer = static_cast<int>(it->get<int64_t>());
            else if (it->is_string()) layer = ProjectSettings::LayerIndex(it->get<std::string>());
            if (layer < 0 || layer > 31)
                Fail(go, "field 'layer'", "no layer " + DiagText::Preview(*it) + " (a number 0..31 or a layer name)");
            go->SetLayer(layer);
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) Fail(go, "field 'active'", "must be true or false, got " + DiagText::Preview(*it));
            go->SetActive(it->get<bool>());
        }
        if (auto it = j.find("hideAndDontSave"); it != j.end()) {
            if (!it->is_boolean())
                Fail(go, "field 'hideAndDontSave'", "must be true or false, got " + DiagText::Preview(*it));
            go->hideAndDontSave = it->get<bool>();
        }
        if (auto it = j.find("transform"); it != j.end()) ApplyTransform(*it, go);
    }

    void ApplyTransform(const json& t, GameObject* go) {
        Transform* tr = go->transform();
        if (!t.is_object()) Fail(go, "field 'transform'", "must be an object, got " + DiagText::Preview(t));
        // This context gets no resolver: vectors and quaternions do not refer to objects.
        LoadContext ctx;
        for (auto& [key, value] : t.items()) {
            if (key == "position") {
                Vector3 p = tr->localPosition();
                if (!CodecOf<Vector3>().Read(value, &p, ctx)) Fail(go, "field 'transform.position'", ctx.error);
                tr->SetLocalPosition(p);
            } else if (key == "rotation") {
                // Euler degrees [x, y, z], or a quaternion [x, y, z, w] / {"euler": [...]}.
                Quaternion q = tr->localRotation();
                // The length decides the meaning: [0, 90, 0] is read as Euler degrees, and
                // everything else, such as four numbers or {"euler": [...]}, is left to the
                // quaternion codec.
                if (value.is_array() && value.size() == 3) {
                    Vector3 e;
                    if (!CodecOf<Vector3>().Read(value, &e, ctx)) Fail(go, "field 'transform.rotation'", ctx.error);
                    q = Quaternion::Euler(e.x, e.y, e.z);
                } else if (!CodecOf<Quaternion>().Read(value, &q, ctx)) {
                    Fail(go, "field 'transform.rotation'", ctx.error);
                }
                tr->SetLocalRotation(q);
            } else if (key == "scale") {
                Vector3 s = tr->localScale();
                // A single number scales all axes alike: 2 becomes (2, 2, 2).
                if (value.is_number()) s = Vector3(value.get<float>(), value.get<float>(), value.get<float>());
                else if (!CodecOf<Vector3>().Read(value, &s, ctx)) Fail(go, "field 'transform.scale'", ctx.error);
                tr->SetLocalScale(s);
            } else {
                Fail(go, "field 'transform'", "unknown key '" + DiagText::Clip(key) + "' (position, rotation, scale)");
            }
        }
    }

    // The "type" of a component entry, which must be a registered type name.
    std::string TypeNameOf(const json& cj, GameObject* go, const char* listField) {
        // The listField argument serves only the messages, telling "components" from
        // "overrides.components".
        if (!cj.is_object())
            Fail(go, std::string("field '") + listField + "'",
                 "each component is an object with a \"type\" name, got " + DiagText::Preview(cj));
        auto t = cj.find("type");
        if (t == cj.end() || !t->is_string())
            Fail(go, std::string("field '") + listField + "', key 'type'",
                 "each component needs a \"type\" name, got " + DiagText::Preview(t == cj.end() ? cj : *t));
        return t->get<std::string>();
    }

    // Creates the component and attaches it, but only queues its fields, since they may refer to
    // objects that come later in the file.
    Component* BuildComponent(const json& cj, GameObject* go) {
        std::string typeName = TypeNameOf(cj, go, "components");
        std::string label = "component '" + DiagText::Clip(typeName) + "'";
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->isComponent) Fail(go, label, "unknown component type");
        // The object has its transform from the start, so a second one is refused even though the
        // type is registered.
        if (typeName == "Transform") Fail(go, label, "the transform is given by the 'transform' key");
        if (!type->create) Fail(go, label, "this type cannot be created from scene data");
        for (auto& [key, value] : cj.items())
            if (key != "type" && key != "enabled" && key != "fields")
                Fail(go, label, "unknown key '" + DiagText::Clip(key) + "' (type, enabled, fields)");
        auto c = type->create();
        Component* raw = c.get();
        // OverrideComponent and ApplyFields read the type back from the component, so it has to be
        // set here.
        raw->SetTypeInfo(type);
        if (auto it = cj.find("enabled"); it != cj.end()) {
            if (!it->is_boolean()) Fail(go, label + ", field 'enabled'", "must be true or false, got " + DiagText::Preview(*it));
            raw->SetEnabledSilently(it->get<bool>());
        }
        go->AddComponentInstance(std::move(c));
        if (auto it = cj.find("fields"); it != cj.end()) {
            if (!it->is_object()) Fail(go, label + ", field 'fields'", "must be an object, got " + DiagText::Preview(*it));
            // Queued in build order. Overrides append to the same queue later, so their values are
            // written last.
            pending_.push_back({raw, &*it, go, typeName});
        }
        return raw;
    }

    // Clones the prefab's tree into objects_ and returns its root, not yet attached to the parent;
    // BuildOne does that. Overrides are checked to be a list here, but each entry is looked at
    // only in ApplyOverrides.
    GameObject* BuildPrefabInstance(const json& j, const json& prefabPath, GameObject* parent, const std::string& name) {
        // Until the instance exists, messages name it by where it will stand.
        std::string where = parent ? pathOf(parent) + "/" + DiagText::Clip(name) : DiagText::Clip(name);
        if (!prefabPath.is_string())
            Fail(where, "field 'prefab'", "must be a content path, got " + DiagText::Preview(prefabPath));
        std::string error;
        auto prefab = Assets::Load<Prefab>(prefabPath.get<std::string>(), error);
        // An empty error means the prefab itself loaded but has no root.
        if (!prefab || !prefab->root()) Fail(where, "field 'prefab'", error.empty() ? "empty prefab" : error);
        auto clone = CloneTree(prefab->root(), &error);
        if (clone.empty()) Fail(where, "field 'prefab'", error);
        // Taken before the loop moves the owners out of clone. The objects themselves stay where
        // they are, so the pointer remains good.
        GameObject* root = clone.front().get();
        for (auto& o : clone) objects_.push_back(std::move(o));
        if (auto it = j.find("overrides"); it != j.end()) {
            if (!it->is_array()) Fail(where, "field 'overrides'", "must be a list, got " + DiagText::Preview(*it));
            // The override is kept by address, so ov must be a reference to the element in the
            // document, not a copy.
            for (auto& ov : *it) pendingOverrides_.push_back({root, &ov});
        }
        return root;
    }

    // Prefab instance overrides: {"path": "Child/Leaf" ("" = the instance root), then the same
    // keys an object has (tag, layer, active, transform), and "components": [{"type", "index",
    // "enabled", "fields"}] naming existing components to change}.
    void ApplyOverrides() {
        // Entries run in the order they were queued, so when two set the same key on one object
        // the later one wins.
        for (auto& [root, ov] : pendingOverrides_) {
            const json& o = *ov;
            if (!o.is_object()) Fail(root, "field 'overrides'", "each override must be an object, got " + DiagText::Preview(o));
            std::string sub;
            if (auto p = o.find("path"); p != o.end()) {
                if (!p->is_string())
                    Fail(root, "field 'overrides', key 'path'", "must be an object path in the prefab, got " + DiagText::Preview(*p));
                sub = p->get<std::string>();
            }
            GameObject* target = root;
            // A missing "path" means the same as an empty one: the instance's root itself.
            if (!sub.empty()) {
                Transform* t = root->transform()->Find(sub);
                if (!t) Fail(root, "field 'overrides'", "no object '" + DiagText::Clip(sub) + "' in the prefab");
                target = t->gameObject();
            }
            for (auto& [key, value] : o.items())
                if (key != "path" && key != "tag" && key != "layer" && key != "active" && key != "transform" &&
                    key != "components")
                    Fail(target, "field 'overrides'", "unknown key '" + DiagText::Clip(key) + "'");
            ApplyObjectBasics(o, target);
            if (auto it = o.find("components"); it != o.end()) {
                if (!it->is_array()) Fail(target, "field 'overrides.components'", "must be a list, got " + DiagText::Preview(*it));
                for (auto& cj : *it) OverrideComponent(cj, target);
            }
        }
    }

    // Changes a component that already exists and does not add one. The enabled flag takes effect
    // here; the fields join the common queue.
    void OverrideComponent(const json& cj, GameObject* target) {
        std::string typeName = TypeNameOf(cj, target, "overrides.components");
        std::string label = "component '" + DiagText::Clip(typeName) + "'";
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) Fail(target, label, "unknown component type");
        for (auto& [key, value] : cj.items())
            if (key != "type" && key != "index" && key != "enabled" && key != "fields")
                Fail(target, label, "unknown key '" + DiagText::Clip(key) + "' (type, index, enabled, fields)");
        // Without an "index" the first matching component is meant.
        int64_t index = 0;
        if (auto i = cj.find("index"); i != cj.end()) {
            if (!i->is_number_integer() || i->get<int64_t>() < 0 || i->get<int64_t>() > 1000000)
                Fail(target, label + ", field 'index'", "must be a whole number 0 or more, got " + DiagText::Preview(*i));
            index = i->get<int64_t>();
        }
        Component* found = nullptr;
        int64_t seen = 0;
        // The order of the tests matters: seen goes up only for components that match the type, so
        // index counts matches and not places in the list. With index 1 the first match is
        // compared as 0 and the second is taken.
        for (auto& c : target->components())
            if (c->type() && c->type()->IsSubclassOf(*type) && seen++ == index) found = c.get();
        if (!found) Fail(target, label, "the prefab has no such component to override");
        if (auto e = cj.find("enabled"); e != cj.end()) {
            if (!e->is_boolean()) Fail(target, label + ", field 'enabled'", "must be true or false, got " + DiagText::Preview(*e));
            found->SetEnabledSilently(e->get<bool>());
        }
        if (auto f = cj.find("fields"); f != cj.end()) {
            if (!f->is_object()) Fail(target, label + ", field 'fields'", "must be an object, got " + DiagText::Preview(*f));
            pending_.push_back({found, &*f, target, typeName});
        }
    }

    // Writes the queued values through each field's codec, with resolve turning paths into
    // objects. A fault throws with earlier fields already written, so the tree is of no use
    // afterwards and the entry points discard it.
    void ApplyFields(const std::function<GameObject*(std::string_view)>& resolve) {
        LoadContext ctx;
        ctx.resolve = resolve;
        for (auto& p : pending_) {
            const TypeInfo* type = p.component->type();
            // A field's address is worked out from the object as its own type sees it, which need
            // not be the same address as its Component base.
            void* self = type->toSelf(p.component);
            for (auto& [key, value] : p.fields->items()) {
                std::string label = "component '" + DiagText::Clip(p.typeName) + "', field '" + DiagText::Clip(key) + "'";
                const FieldInfo* field = type->FindField(key);
                if (!field) Fail(p.object, label, "no such field");
                // The search below compares field entries by address, not by name, so the
                // declaring type is found even if a base and a derived type use the same field
                // name.
                void* owner = self;
                // A field declared on a base type is addressed from that base.
                for (const TypeInfo* t = type; t; t = t->base)
                    for (auto& f : t->fields)
                        if (&f == field) owner = t->toSelf(p.component);
                if (!field->codec->Read(value, field->address(owner), ctx)) Fail(p.object, label, ctx.error);
            }
        }
    }

    std::string file_;
    // Belongs to the entry point. A parent is added before its children, so the first element is
    // the first root built.
    std::vector<std::unique_ptr<GameObject>>& objects_;
    std::vector<PendingFields> pending_;
    struct PendingOverride {
        GameObject* root;
        const json* override_;
    };
    // Kept apart from pending_, because applying an override adds entries to pending_.
    std::vector<PendingOverride> pendingOverrides_;
};

// Finds an object by path from the roots. "Canvas/Shop" looks for a root "Canvas" and then "Shop"
// below it. If several roots share the name, those without the rest of the path are passed over; a
// bare "Canvas" gives the first. Null if nothing fits.
GameObject* findAmongRoots(const std::vector<GameObject*>& roots, std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

// The deepest nesting of lists and objects in the text, counted without building anything, so
// nothing downstream (messages, copies, codecs) ever meets a value nested past the limit. On
// malformed text the count may go wrong only past the fault, where the parser stops anyway.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets after it are not counted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            // Exactly limit levels pass; the next opening bracket is refused.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

json parse(std::string_view text, std::string_view fileName) {
    std::string file = DiagText::Clip(fileName, 200);
    // Must come before json::parse, so that no deeply nested value is ever built.
    if (nestsDeeperThan(text, SceneLoader::kMaxJsonDepth))
        throw LoadFailure{file + ": lists and objects nest deeper than " + std::to_string(SceneLoader::kMaxJsonDepth) +
                          " levels"};
    // With exceptions off, bad text gives a discarded value instead of a throw.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        // Re-parse with exceptions on to get the position of the fault for the message.
        try {
            json reparsed = json::parse(text);
            (void)reparsed;
        } catch (const json::exception& e) {
            throw LoadFailure{file + ": malformed JSON: " + DiagText::Clip(e.what(), 200)};
        }
        throw LoadFailure{file + ": malformed JSON"};
    }
    if (!j.is_object()) throw LoadFailure{file + ": the file must hold a JSON object"};
    return j;
}

// A value of a type the loader did not check for: still a clean refusal naming the file.
std::string unexpected(std::string_view fileName, const std::exception& e) {
    return DiagText::Clip(fileName, 200) + ": a value of the wrong type (" + DiagText::Clip(e.what(), 160) + ")";
}

}  // namespace

// Creates the Scene only when all objects, overrides and fields are done, so a caller gets either
// a complete scene or null with the error set. Roots keep their order in the file.
std::unique_ptr<Scene> SceneLoader::LoadScene(std::string_view jsonText, std::string_view fileName, int buildIndex,
                                              std::string& error) {
    std::vector<std::unique_ptr<GameObject>> objects;
    try {
        json j = parse(jsonText, fileName);
        Builder b(DiagText::Clip(fileName, 200), objects);
        for (auto& [key, value] : j.items())
            if (key != "name" && key != "objects")
                b.Fail("", "", "unknown key '" + DiagText::Clip(key) + "' (name, objects)");
        std::string name;
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) b.Fail("", "field 'name'", "must be a string, got " + DiagText::Preview(*it));
            name = it->get<std::string>();
        }
        // Without a name the file gives it: "scenes/Menu.json" is cut to "Menu.json" and then to
        // "Menu". A file called just ".json" keeps that name, because the length must be over 5.
        if (name.empty()) {
            std::string f(fileName);
            size_t slash = f.find_last_of('/');
            name = f.substr(slash == std::string::npos ? 0 : slash + 1);
            if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
        }
        std::vector<GameObject*> roots;
        if (auto it = j.find("objects"); it != j.end()) {
            if (!it->is_array()) b.Fail("", "field 'objects'", "must be a list, got " + DiagText::Preview(*it));
            for (auto& o : *it) roots.push_back(b.BuildObject(o, nullptr));
        }
        // Before ApplyFields, which would otherwise miss the fields that overrides queue.
        b.ApplyOverrides();
        b.ApplyFields([&](std::string_view p) { return findAmongRoots(roots, p); });
        auto scene = std::make_unique<Scene>(name, std::string(fileName), buildIndex);
        // Hands the objects over one by one, leaving only empty pointers in the vector.
        for (auto& o : objects) scene->AdoptObject(std::move(o));
        return scene;
    } catch (const LoadFailure& f) {
        error = f.message;
    } catch (const json::exception& e) {
        error = unexpected(fileName, e);
    }
    // Reached only after a caught fault; destroys the part of the tree that was built.
    objects.clear();
    return nullptr;
}

// Whatever the vector held on entry is destroyed first, even if the load then fails. On failure it
// is left empty.
bool SceneLoader::LoadTemplate(std::string_view jsonText, std::string_view fileName,
                               std::vector<std::unique_ptr<GameObject>>& objects, std::string& error) {
    objects.clear();
    try {
        json j = parse(jsonText, fileName);
        Builder b(DiagText::Clip(fileName, 200), objects);
        for (auto& [key, value] : j.items())
            if (key != "root")
                b.Fail("", "", "unknown key '" + DiagText::Clip(key) + "' (a prefab holds one 'root' object)");
        if (!j.contains("root")) b.Fail("", "", "a prefab needs a 'root' object");
        GameObject* root = b.BuildObject(j["root"], nullptr);
        b.ApplyOverrides();
        // Only this one root is searched, so a reference inside a prefab starts with the root's
        // own name and cannot reach outside the template.
        b.ApplyFields([&](std::string_view p) { return findAmongRoots({root}, p); });
        return true;
    } catch (const LoadFailure& f) {
        error = f.message;
    } catch (const json::exception& e) {
        error = unexpected(fileName, e);
    }
    objects.clear();
    return false;
}

}  // namespace engine
