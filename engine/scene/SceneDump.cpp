/*
 * Turns a scene into JSON through the reflection registry and condenses that JSON into a 64-bit
 * state hash. ToJson walks the objects in scene order and has ComponentFields write the registered
 * fields through their codecs. StateHash hashes the resulting text, so object order counts as well
 * as values.
 */
#include "engine/scene/SceneDump.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/scene/FieldCodecs.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"

namespace engine {

nlohmann::json SceneDump::ComponentFields(const Component& c) {
    nlohmann::json fields = nlohmann::json::object();
    const TypeInfo* type = c.type();
    SaveContext ctx;
    Component* self = const_cast<Component*>(&c);
    // A component without a registered type skips the loop and yields an empty object.
    for (const TypeInfo* t = type; t; t = t->base) {
        // The field accessors cast this void pointer straight to the declaring type, so each level
        // of the base chain needs the address adjusted for that type.
        void* owner = t->toSelf ? t->toSelf(self) : self;
        for (auto& f : t->fields) fields[f.name] = f.codec->Write(f.address(owner), ctx);
    }
    return fields;
}

nlohmann::json SceneDump::ToJson(const Scene& scene) {
    nlohmann::json objects = nlohmann::json::array();
    SaveContext ctx;
    for (GameObject* go : scene.ObjectsInOrder(true)) {
        // Leaves out this object alone; its children come up on their own turn.
        if (go->hideAndDontSave) continue;
        nlohmann::json o;
        Transform* t = go->transform();
        o["path"] = t->Path();
        o["name"] = go->name();
        o["tag"] = go->tag();
        o["layer"] = go->layer();
        o["active"] = go->activeSelf();
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        o["position"] = CodecOf<Vector3>().Write(&p, ctx);
        o["rotation"] = CodecOf<Quaternion>().Write(&q, ctx);
        nlohmann::json comps = nlohmann::json::array();
        for (auto& c : go->components()) {
            // The transform is skipped here because its position and rotation are written on the
            // object itself.
            if (c.get() == static_cast<Component*>(t) || c->life().destroyed) continue;
            nlohmann::json cj;
            cj["type"] = c->type() ? c->type()->name : std::string("?");
            cj["enabled"] = c->enabled();
            cj["fields"] = ComponentFields(*c);
            comps.push_back(std::move(cj));
        }
        o["components"] = std::move(comps);
        objects.push_back(std::move(o));
    }
    nlohmann::json j;
    j["scene"] = scene.name();
    j["objects"] = std::move(objects);
    return j;
}

uint64_t SceneDump::Hash(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    // unsigned char keeps bytes above 127 from being sign-extended before the xor; the
    // multiplication wraps modulo 2^64.
    for (unsigned char ch : bytes) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

std::string SceneDump::StateHash(const Scene& scene) {
    // Sixteen hex digits plus the terminator. Invalid UTF-8 is replaced in the dump, where the
    // default handler would throw.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(Hash(ToJson(scene).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))));
    return buf;
}

}  // namespace engine
