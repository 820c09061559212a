#include "engine/scene/SceneLoader.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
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
    std::string message;
};

struct PendingFields {
    Component* component;
    const json* fields;
    std::string objectPath;
    std::string typeName;
};

class Builder {
public:
    Builder(std::string_view fileName, std::vector<std::unique_ptr<GameObject>>& objects)
        : file_(fileName), objects_(objects) {}

    [[noreturn]] void Fail(const std::string& objectPath, const std::string& where, const std::string& reason) {
        std::string msg = file_ + ": ";
        if (!objectPath.empty()) msg += "object '" + objectPath + "'";
        if (!where.empty()) msg += (objectPath.empty() ? "" : ", ") + where;
        msg += ": " + reason;
        throw LoadFailure{msg};
    }

    GameObject* BuildObject(const json& j, Transform* parent, const std::string& parentPath) {
        if (!j.is_object()) Fail(parentPath, "", "an object entry must be a JSON object, got " + j.dump());
        std::string name = "GameObject";
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string() || it->get<std::string>().empty())
                Fail(parentPath, "field 'name'", "must be a non-empty string");
            name = it->get<std::string>();
            if (name.find('/') != std::string::npos) Fail(parentPath, "field 'name'", "'" + name + "' must not contain '/'");
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;

        GameObject* go = nullptr;
        if (auto it = j.find("prefab"); it != j.end()) {
            go = BuildPrefabInstance(j, *it, path);
            if (j.contains("name")) go->SetName(name);
            else path = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
        } else {
            auto owned = std::make_unique<GameObject>(name);
            go = owned.get();
            objects_.push_back(std::move(owned));
        }
        if (parent) go->transform()->SetParent(parent, false);

        static const char* const kKeys[] = {"name", "tag", "layer", "active", "hideAndDontSave", "transform",
                                            "components", "children", "prefab", "overrides"};
        for (auto& [key, value] : j.items()) {
            bool known = false;
            for (auto* k : kKeys) known |= key == k;
            if (!known) Fail(path, "", "unknown key '" + key + "'");
        }
        ApplyObjectBasics(j, go, path);
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) Fail(path, "field 'components'", "must be a list");
            for (auto& cj : *it) BuildComponent(cj, go, path);
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) Fail(path, "field 'children'", "must be a list");
            for (auto& child : *it) BuildObject(child, go->transform(), path);
        }
        return go;
    }

    void ApplyObjectBasics(const json& j, GameObject* go, const std::string& path) {
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) Fail(path, "field 'tag'", "must be a non-empty string");
            go->SetTag(it->get<std::string>());
        }
        if (auto it = j.find("layer"); it != j.end()) {
            int layer = -1;
            if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 31)
                layer = static_cast<int>(it->get<int64_t>());
            else if (it->is_string()) layer = ProjectSettings::LayerIndex(it->get<std::string>());
            if (layer < 0 || layer > 31)
                Fail(path, "field 'layer'", "no layer " + it->dump() + " (a number 0..31 or a layer name)");
            go->SetLayer(layer);
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) Fail(path, "field 'active'", "must be true or false");
            go->SetActive(it->get<bool>());
        }
        if (auto it = j.find("hideAndDontSave"); it != j.end()) {
            if (!it->is_boolean()) Fail(path, "field 'hideAndDontSave'", "must be true or false");
            go->hideAndDontSave = it->get<bool>();
        }
        if (auto it = j.find("transform"); it != j.end()) ApplyTransform(*it, go->transform(), path);
    }

    void ApplyTransform(const json& t, Transform* tr, const std::string& path) {
        if (!t.is_object()) Fail(path, "field 'transform'", "must be an object");
        LoadContext ctx;
        for (auto& [key, value] : t.items()) {
            if (key == "position") {
                Vector3 p = tr->localPosition();
                if (!CodecOf<Vector3>().Read(value, &p, ctx)) Fail(path, "field 'transform.position'", ctx.error);
                tr->SetLocalPosition(p);
            } else if (key == "rotation") {
                // Euler degrees [x, y, z], or a quaternion [x, y, z, w] / {"euler": [...]}.
                Quaternion q = tr->localRotation();
                if (value.is_array() && value.size() == 3) {
                    Vector3 e;
                    if (!CodecOf<Vector3>().Read(value, &e, ctx)) Fail(path, "field 'transform.rotation'", ctx.error);
                    q = Quaternion::Euler(e.x, e.y, e.z);
                } else if (!CodecOf<Quaternion>().Read(value, &q, ctx)) {
                    Fail(path, "field 'transform.rotation'", ctx.error);
                }
                tr->SetLocalRotation(q);
            } else if (key == "scale") {
                Vector3 s = tr->localScale();
                if (value.is_number()) s = Vector3(value.get<float>(), value.get<float>(), value.get<float>());
                else if (!CodecOf<Vector3>().Read(value, &s, ctx)) Fail(path, "field 'transform.scale'", ctx.error);
                tr->SetLocalScale(s);
            } else {
                Fail(path, "field 'transform'", "unknown key '" + key + "' (position, rotation, scale)");
            }
        }
    }

    Component* BuildComponent(const json& cj, GameObject* go, const std::string& path) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
            Fail(path, "field 'components'", "each component needs a \"type\" name, got " + cj.dump());
        std::string typeName = cj["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->isComponent) Fail(path, "component '" + typeName + "'", "unknown component type");
        if (typeName == "Transform") Fail(path, "component 'Transform'", "the transform is given by the 'transform' key");
        if (!type->create) Fail(path, "component '" + typeName + "'", "this type cannot be created from scene data");
        for (auto& [key, value] : cj.items())
            if (key != "type" && key != "enabled" && key != "fields")
                Fail(path, "component '" + typeName + "'", "unknown key '" + key + "' (type, enabled, fields)");
        auto c = type->create();
        Component* raw = c.get();
        raw->SetTypeInfo(type);
        if (auto it = cj.find("enabled"); it != cj.end()) {
            if (!it->is_boolean()) Fail(path, "component '" + typeName + "', field 'enabled'", "must be true or false");
            raw->SetEnabledSilently(it->get<bool>());
        }
        go->AddComponentInstance(std::move(c));
        if (auto it = cj.find("fields"); it != cj.end()) {
            if (!it->is_object()) Fail(path, "component '" + typeName + "', field 'fields'", "must be an object");
            pending_.push_back({raw, &*it, path, typeName});
        }
        return raw;
    }

    GameObject* BuildPrefabInstance(const json& j, const json& prefabPath, const std::string& path) {
        if (!prefabPath.is_string()) Fail(path, "field 'prefab'", "must be a content path");
        std::string error;
        auto prefab = Assets::Load<Prefab>(prefabPath.get<std::string>(), error);
        if (!prefab || !prefab->root()) Fail(path, "field 'prefab'", error.empty() ? "empty prefab" : error);
        auto clone = CloneTree(prefab->root(), &error);
        if (clone.empty()) Fail(path, "field 'prefab'", error);
        GameObject* root = clone.front().get();
        for (auto& o : clone) objects_.push_back(std::move(o));
        if (auto it = j.find("overrides"); it != j.end()) {
            if (!it->is_array()) Fail(path, "field 'overrides'", "must be a list");
            for (auto& ov : *it) pendingOverrides_.push_back({root, &ov, path});
        }
        return root;
    }

    // Prefab instance overrides: {"path": "Child/Leaf" ("" = the instance root), then the same
    // keys an object has (tag, layer, active, transform), and "components": [{"type", "index",
    // "enabled", "fields"}] naming existing components to change}.
    void ApplyOverrides() {
        for (auto& [root, ov, instancePath] : pendingOverrides_) {
            const json& o = *ov;
            if (!o.is_object()) Fail(instancePath, "field 'overrides'", "each override must be an object");
            std::string sub = o.value("path", std::string());
            GameObject* target = root;
            if (!sub.empty()) {
                Transform* t = root->transform()->Find(sub);
                if (!t) Fail(instancePath, "field 'overrides'", "no object '" + sub + "' in the prefab");
                target = t->gameObject();
            }
            std::string path = sub.empty() ? instancePath : instancePath + "/" + sub;
            for (auto& [key, value] : o.items())
                if (key != "path" && key != "tag" && key != "layer" && key != "active" && key != "transform" &&
                    key != "components")
                    Fail(path, "field 'overrides'", "unknown key '" + key + "'");
            ApplyObjectBasics(o, target, path);
            if (auto it = o.find("components"); it != o.end()) {
                if (!it->is_array()) Fail(path, "field 'overrides.components'", "must be a list");
                for (auto& cj : *it) {
                    std::string typeName = cj.value("type", std::string());
                    const TypeInfo* type = TypeRegistry::Find(typeName);
                    if (!type) Fail(path, "component '" + typeName + "'", "unknown component type");
                    int index = cj.value("index", 0);
                    Component* found = nullptr;
                    int seen = 0;
                    for (auto& c : target->components())
                        if (c->type() && c->type()->IsSubclassOf(*type) && seen++ == index) found = c.get();
                    if (!found) Fail(path, "component '" + typeName + "'", "the prefab has no such component to override");
                    if (auto e = cj.find("enabled"); e != cj.end() && e->is_boolean()) found->SetEnabledSilently(e->get<bool>());
                    if (auto f = cj.find("fields"); f != cj.end()) pending_.push_back({found, &*f, path, typeName});
                }
            }
        }
    }

    void ApplyFields(const std::function<GameObject*(std::string_view)>& resolve) {
        LoadContext ctx;
        ctx.resolve = resolve;
        for (auto& p : pending_) {
            const TypeInfo* type = p.component->type();
            void* self = type->toSelf(p.component);
            for (auto& [key, value] : p.fields->items()) {
                const FieldInfo* field = type->FindField(key);
                if (!field) Fail(p.objectPath, "component '" + p.typeName + "', field '" + key + "'", "no such field");
                void* owner = self;
                // A field declared on a base type is addressed from that base.
                for (const TypeInfo* t = type; t; t = t->base)
                    for (auto& f : t->fields)
                        if (&f == field) owner = t->toSelf(p.component);
                if (!field->codec->Read(value, field->address(owner), ctx))
                    Fail(p.objectPath, "component '" + p.typeName + "', field '" + key + "'", ctx.error);
            }
        }
    }

    std::string file_;
    std::vector<std::unique_ptr<GameObject>>& objects_;
    std::vector<PendingFields> pending_;
    struct PendingOverride {
        GameObject* root;
        const json* override_;
        std::string instancePath;
    };
    std::vector<PendingOverride> pendingOverrides_;
};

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

json parse(std::string_view text, std::string_view fileName) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        // Re-parse with exceptions on to get the position of the fault for the message.
        try {
            json reparsed = json::parse(text);
            (void)reparsed;
        } catch (const json::exception& e) {
            throw LoadFailure{std::string(fileName) + ": malformed JSON: " + e.what()};
        }
        throw LoadFailure{std::string(fileName) + ": malformed JSON"};
    }
    if (!j.is_object()) throw LoadFailure{std::string(fileName) + ": the file must hold a JSON object"};
    return j;
}

}  // namespace

std::unique_ptr<Scene> SceneLoader::LoadScene(std::string_view jsonText, std::string_view fileName, int buildIndex,
                                              std::string& error) {
    std::vector<std::unique_ptr<GameObject>> objects;
    try {
        json j = parse(jsonText, fileName);
        Builder b(fileName, objects);
        for (auto& [key, value] : j.items())
            if (key != "name" && key != "objects") b.Fail("", "", "unknown key '" + key + "' (name, objects)");
        std::string name = j.value("name", std::string());
        if (name.empty()) {
            std::string f(fileName);
            size_t slash = f.find_last_of('/');
            name = f.substr(slash == std::string::npos ? 0 : slash + 1);
            if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
        }
        std::vector<GameObject*> roots;
        if (auto it = j.find("objects"); it != j.end()) {
            if (!it->is_array()) b.Fail("", "field 'objects'", "must be a list");
            for (auto& o : *it) roots.push_back(b.BuildObject(o, nullptr, ""));
        }
        b.ApplyOverrides();
        b.ApplyFields([&](std::string_view p) { return findAmongRoots(roots, p); });
        auto scene = std::make_unique<Scene>(name, std::string(fileName), buildIndex);
        for (auto& o : objects) scene->AdoptObject(std::move(o));
        return scene;
    } catch (const LoadFailure& f) {
        error = f.message;
        return nullptr;
    }
}

bool SceneLoader::LoadTemplate(std::string_view jsonText, std::string_view fileName,
                               std::vector<std::unique_ptr<GameObject>>& objects, std::string& error) {
    objects.clear();
    try {
        json j = parse(jsonText, fileName);
        Builder b(fileName, objects);
        for (auto& [key, value] : j.items())
            if (key != "root") b.Fail("", "", "unknown key '" + key + "' (a prefab holds one 'root' object)");
        if (!j.contains("root")) b.Fail("", "", "a prefab needs a 'root' object");
        GameObject* root = b.BuildObject(j["root"], nullptr, "");
        b.ApplyOverrides();
        b.ApplyFields([&](std::string_view p) { return findAmongRoots({root}, p); });
        return true;
    } catch (const LoadFailure& f) {
        error = f.message;
        objects.clear();
        return false;
    }
}

}  // namespace engine
