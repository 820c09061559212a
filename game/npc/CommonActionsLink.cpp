/*
 * Reaches a component through the type registry instead of its class. FindFirst picks the
 * component, Field turns a field name into an untyped address, and the typed accessors cast that
 * address after Field has matched the codec. Call does the same for methods by name. Nothing but
 * the controller reference is kept, so fields are looked up afresh on each call and a lost
 * controller shows up as null or false.
 */
#include "game/npc/CommonActionsLink.h"

#include <vector>

#include "engine/scene/Reflect.h"

using namespace engine;

Component* CommonActionsLink::FindFirst() {
    const TypeInfo* type = TypeRegistry::Find("CommonActions");
    Scene* scene = SceneManager::GetActiveScene();
    if (!type || !scene) return nullptr;
    Component* found = nullptr;
    scene->VisitDepthFirst([&](GameObject* go) {
        // The visitor cannot stop the walk, so once a match is found the remaining visits return
        // here; without this test a later object would replace the first.
        if (found || !go->activeInHierarchy()) return;
        for (auto& c : go->components())
            if (!GameObject::IsDestroyed(c.get()) && c->type() && c->type()->IsSubclassOf(*type)) {
                found = c.get();
                return;
            }
    });
    return found;
}

void* CommonActionsLink::Field(std::string_view name, const FieldCodec& codec) const {
    Component* c = controller_.get();
    if (!c) return nullptr;
    for (const TypeInfo* type = c->type(); type; type = type->base) {
        const FieldInfo* f = type->FindField(name);
        if (!f) continue;
        // The callers static_cast the returned pointer, so this match is what makes their cast
        // valid. Codecs are compared by address, and a field of another type ends the search
        // instead of trying the base types.
        if (f->codec != &codec) return nullptr;
        return f->address(type->toSelf ? type->toSelf(c) : c);
    }
    return nullptr;
}

GameObject* CommonActionsLink::mainSH() const {
    auto* r = static_cast<Ref<GameObject>*>(Field("mainSH", CodecFor<Ref<GameObject>>::Get()));
    return r ? r->get() : nullptr;
}

AudioSource* CommonActionsLink::audioSource(int index) const {
    auto* v = static_cast<std::vector<Ref<AudioSource>>*>(
        Field("allAudioSources", CodecFor<std::vector<Ref<AudioSource>>>::Get()));
    // The index is checked against the list's current size: with 12 entries, 11 is the last that
    // works and 12 gives null.
    if (!v || index < 0 || index >= static_cast<int>(v->size())) return nullptr;
    return (*v)[size_t(index)].get();
}

std::shared_ptr<AudioClip> CommonActionsLink::audioClip(int index) const {
    auto* v = static_cast<std::vector<AssetRef<AudioClip>>*>(
        Field("allAudioClips", CodecFor<std::vector<AssetRef<AudioClip>>>::Get()));
    if (!v || index < 0 || index >= static_cast<int>(v->size())) return nullptr;
    return (*v)[size_t(index)].asset;
}

GameObject* CommonActionsLink::SpawnPunch(const Vector3& at, const Quaternion& rotation) const {
    // The same name is tried as two types. Field rejects a codec mismatch, so at most one of the
    // two lookups can succeed; a scene template may be inactive, hence its copy is switched on
    // explicitly.
    if (auto* p = static_cast<PrefabRef*>(Field("sh_Punch", CodecFor<PrefabRef>::Get())); p && p->asset)
        return Instantiate(*p, at, rotation);
    if (auto* r = static_cast<Ref<GameObject>*>(Field("sh_Punch", CodecFor<Ref<GameObject>>::Get())); r && *r) {
        GameObject* go = Instantiate(r->get(), at, rotation);
        if (go) go->SetActive(true);
        return go;
    }
    return nullptr;
}

bool CommonActionsLink::Call(std::string_view method, const MethodArg& arg) const {
    Component* c = controller_.get();
    if (!c) return false;
    for (const TypeInfo* type = c->type(); type; type = type->base)
        if (type->FindMethod(method)) return InvokeMethod(c, method, arg);
    return false;
}
