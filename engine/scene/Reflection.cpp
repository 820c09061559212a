/*
 * Stores the type and enum tables behind the registration macros and calls methods by name.
 * Declare creates an entry at once and Defer queues the code that fills it; Finalize runs that
 * queue, and type lookups call it first so callers see complete entries. InvokeMethod finds a
 * method along the base chain and calls it on the matching part of the object, while SendMessage
 * does so for every component of a GameObject that has the method. The ArgTo functions convert a
 * loosely typed argument to the type wanted.
 */
#include <cmath>
#include <deque>
#include <map>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace engine {
namespace {

// The deque owns the entries and both maps point into it, so entries must not be removed or moved.
// The std::less<> comparator permits lookup by string_view without building a string.
struct Registry {
    std::deque<TypeInfo> types;  // deque: references stay valid as types are added
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::map<std::type_index, TypeInfo*> byType;
    std::vector<std::function<void()>> pending;
    std::map<std::type_index, std::pair<std::string, EnumRegistry::Names>> enums;
};

Registry& reg() {
    // Created on first use, because static initializers in other source files register types in an
    // order the language does not fix.
    static Registry r;
    return r;
}

}  // namespace

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    // The walk goes from the type itself to its bases, so a derived method hides a base method of
    // the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    // The chain is collected from derived to base and then read backwards, so base fields come
    // first: for C deriving from B deriving from A, the fields of A, then B, then C. A name
    // declared at two levels appears twice.
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields) out.push_back(&f);
    return out;
}

bool TypeInfo::IsSubclassOf(const TypeInfo& other) const {
    // A type counts as a subclass of itself. Comparing addresses is enough because each type has a
    // single entry.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

TypeInfo& TypeRegistry::Declare(std::string name, std::type_index type) {
    Registry& r = reg();
    // Declaring a type again returns its existing entry, and the new name is ignored.
    if (auto it = r.byType.find(type); it != r.byType.end()) return *it->second;
    if (r.byName.count(name)) {
        Diag::Error("reflection: two types registered under the name '" + name + "'; the second is renamed");
        // The suffix is the number of types declared so far: a second "Mover" arriving after 12
        // types becomes "Mover#12", and the plain name still finds the first.
        name += "#" + std::to_string(r.types.size());
    }
    TypeInfo& info = r.types.emplace_back();
    info.name = name;
    info.type = type;
    r.byName[info.name] = &info;
    r.byType[type] = &info;
    return info;
}

void TypeRegistry::Finalize() {
    Registry& r = reg();
    while (!r.pending.empty()) {
        // The queue is moved out before it runs, since a block may queue more work or trigger a
        // lookup that enters Finalize again. Such a nested call sees only newer entries, and the
        // outer loop repeats until none remain.
        auto pending = std::move(r.pending);
        r.pending.clear();
        for (auto& p : pending) p();
    }
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    Finalize();
    auto it = reg().byName.find(name);
    return it == reg().byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    Finalize();
    auto it = reg().byType.find(type);
    return it == reg().byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    Finalize();
    std::vector<const TypeInfo*> out;
    for (auto& t : reg().types) out.push_back(&t);
    return out;
}

void EnumRegistry::Register(std::type_index type, std::string typeName, Names names) {
    // Registering the same enum again replaces its names.
    reg().enums[type] = {std::move(typeName), std::move(names)};
}

const EnumRegistry::Names* EnumRegistry::Find(std::type_index type) {
    // No Finalize is needed, as enums are never deferred.
    auto it = reg().enums.find(type);
    return it == reg().enums.end() ? nullptr : &it->second.second;
}

std::string EnumRegistry::TypeName(std::type_index type) {
    auto it = reg().enums.find(type);
    return it == reg().enums.end() ? std::string("enum") : it->second.first;
}

namespace reflection_detail {

void Defer(std::function<void()> registration) { reg().pending.push_back(std::move(registration)); }

// Floats round to the nearest int with halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
// Text that cannot be parsed, and kinds without a conversion, give 0.
int ArgToInt(const MethodArg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(std::lround(*f));
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    if (auto* s = std::get_if<std::string>(&a)) {
        try {
            return std::stoi(*s);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}
float ArgToFloat(const MethodArg& a) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1.f : 0.f;
    if (auto* s = std::get_if<std::string>(&a)) {
        try {
            return std::stof(*s);
        } catch (...) {
            return 0.f;
        }
    }
    return 0.f;
}
// Numbers are true when not zero; text is true only as exactly "true" or "1", so "True" is false.
bool ArgToBool(const MethodArg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    if (auto* f = std::get_if<float>(&a)) return *f != 0.f;
    if (auto* s = std::get_if<std::string>(&a)) return *s == "true" || *s == "1";
    return false;
}
std::string ArgToString(const MethodArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    // std::to_string writes six decimals, so 1.5f becomes "1.500000".
    if (auto* f = std::get_if<float>(&a)) return std::to_string(*f);
    if (auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
    return {};
}
GameObject* ArgToObject(const MethodArg& a) {
    // No other kind converts to an object; they all give null.
    if (auto* r = std::get_if<Ref<GameObject>>(&a)) return r->get();
    return nullptr;
}

}  // namespace reflection_detail

namespace {
std::string describe(const Component* c) {
    std::string objectName = c->gameObject() ? c->gameObject()->transform()->Path() : std::string("?");
    return "object '" + objectName + "', component '" + (c->type() ? c->type()->name : std::string("?")) + "'";
}
}  // namespace

bool InvokeMethod(Component* target, std::string_view method, const MethodArg& arg) {
    if (!target) {
        Diag::Error("call of '" + std::string(method) + "' on a missing component");
        return false;
    }
    const TypeInfo* info = target->type();
    const MethodInfo* m = info ? info->FindMethod(method) : nullptr;
    if (!m) {
        Diag::Error(describe(target) + ": no operation named '" + std::string(method) + "'");
        return false;
    }
    // Methods are registered on the type that declares them; find that type's address.
    const TypeInfo* owner = info;
    // Matches by the method's address and not its name, because several levels of the chain may
    // have a method of that name.
    for (const TypeInfo* t = info; t; t = t->base)
        for (auto& candidate : t->methods)
            if (&candidate == m) owner = t;
    // The registered call takes an untyped pointer and expects the address of the declaring type's
    // part of the object, which the Component pointer need not be.
    void* self = owner->toSelf ? owner->toSelf(target) : static_cast<void*>(target);
    m->call(self, arg);
    return true;
}

// Calls the method on each component that has it and tells whether there was one. A null target
// returns false without a diagnostic.
bool SendMessage(GameObject* target, std::string_view method, const MethodArg& arg, bool diagnoseMissing) {
    if (!target) return false;
    bool any = false;
    // Snapshot: the operation may add or remove components.
    std::vector<Ref<Component>> comps;
    for (auto& c : target->components()) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        Component* c = ref.get();
        // Checked just before each call, as an earlier call may have destroyed this component.
        // Testing for the method here keeps InvokeMethod from reporting components that merely
        // lack it.
        if (!c || c->life().destroyed || !c->type() || !c->type()->FindMethod(method)) continue;
        any = true;
        InvokeMethod(c, method, arg);
    }
    if (!any && diagnoseMissing)
        Diag::Error("object '" + target->transform()->Path() + "': no component has an operation named '" +
                    std::string(method) + "'");
    return any;
}

}  // namespace engine
