#pragma once
// The one reflection registry. Each component (or nested record) type registers its fields and
// public operations once, next to the class, in a BRAWLER_REFLECT block. The registry serves:
// loading scene data by field name, dumping and hashing state, cloning objects, animation
// events, scheduled operations, buttons and scene event lists, and the developer overlay.
//
//   BRAWLER_REFLECT(Mover) {
//       r.Field("Speed", &Mover::Speed);
//       r.Method("Jump", &Mover::Jump);
//   }
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Ref.h"

namespace engine {

class Component;
class GameObject;
class LoadContext;
class SaveContext;
class CopyContext;
class FieldCodec;

// The argument an operation takes when called by name (none, int, float, string, bool, object).
using MethodArg = std::variant<std::monostate, int, float, std::string, bool, Ref<GameObject>>;
enum class ArgKind { None, Int, Float, String, Bool, Object };

struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    std::function<void*(void*)> address;  // owner -> field
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void*, const MethodArg&)> call;
};

struct ComponentSteps {
    static constexpr unsigned kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kAll = 7;
};

class TypeInfo {
public:
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;                  // components: the registered base type
    std::function<std::unique_ptr<Component>()> create;  // components only
    std::function<bool(const Component*)> isInstance;   // components only
    std::function<void*(Component*)> toSelf;            // component -> this type's address
    bool isComponent = false;
    int executionOrder = 0;  // lower runs first in each phase; ties go by scene order
    // Which of the frame's steps the type overrides (ComponentSteps bits): the frame loop visits
    // a component only in those. Unregistered types are taken to have them all.
    unsigned steps = ComponentSteps::kAll;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    // Looks in this type, then its bases.
    const MethodInfo* FindMethod(std::string_view methodName) const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    // Every field of this type and its bases, bases first.
    std::vector<const FieldInfo*> AllFields() const;
    bool IsSubclassOf(const TypeInfo& other) const;
};

class TypeRegistry {
public:
    static TypeInfo& Declare(std::string name, std::type_index type);
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Of() {
        return Find(std::type_index(typeid(T)));
    }
    static std::vector<const TypeInfo*> All();
    // Runs the deferred registrations (bases must exist before derived types link to them).
    static void Finalize();
};

// ---------------------------------------------------------------------------------------------
// Field codecs: how a field type reads from scene data, writes for the dump, and copies in a clone.

class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    virtual std::string TypeName() const = 0;
    // On failure: false, with the reason left in ctx (the caller adds file, object and field).
    virtual bool Read(const nlohmann::json& j, void* field, LoadContext& ctx) const = 0;
    virtual nlohmann::json Write(const void* field, SaveContext& ctx) const = 0;
    virtual void Copy(const void* src, void* dst, CopyContext& ctx) const = 0;
};

// Specialise to give a field type its own codec (engine/scene/FieldCodecs.h has the built-in
// ones): template<> struct CustomCodec<Mesh> { static const FieldCodec& Get(); };
template <class T>
struct CustomCodec;

// Specialised per field type in FieldCodecs.h; Get() returns the shared instance.
template <class T, class Enable = void>
struct CodecFor;

// Enumerations register their names once: BRAWLER_ENUM(Dir, {{"Forward", 0}, {"Backward", 1}}).
class EnumRegistry {
public:
    using Names = std::vector<std::pair<std::string, int>>;
    static void Register(std::type_index type, std::string typeName, Names names);
    static const Names* Find(std::type_index type);
    static std::string TypeName(std::type_index type);
};

// ---------------------------------------------------------------------------------------------
// The registration builder used inside BRAWLER_REFLECT blocks.

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.codec = &CodecFor<F>::Get();
        f.address = [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& Method(std::string name, void (T::*fn)()) {
        return AddMethod(std::move(name), ArgKind::None,
                         [fn](void* self, const MethodArg&) { (static_cast<T*>(self)->*fn)(); });
    }
    TypeBuilder& Method(std::string name, void (T::*fn)(int)) {
        return AddMethod(std::move(name), ArgKind::Int, [fn](void* self, const MethodArg& a) {
            (static_cast<T*>(self)->*fn)(AsInt(a));
        });
    }
    TypeBuilder& Method(std::string name, void (T::*fn)(float)) {
        return AddMethod(std::move(name), ArgKind::Float, [fn](void* self, const MethodArg& a) {
            (static_cast<T*>(self)->*fn)(AsFloat(a));
        });
    }
    TypeBuilder& Method(std::string name, void (T::*fn)(bool)) {
        return AddMethod(std::move(name), ArgKind::Bool, [fn](void* self, const MethodArg& a) {
            (static_cast<T*>(self)->*fn)(AsBool(a));
        });
    }
    TypeBuilder& Method(std::string name, void (T::*fn)(const std::string&)) {
        return AddMethod(std::move(name), ArgKind::String, [fn](void* self, const MethodArg& a) {
            (static_cast<T*>(self)->*fn)(AsString(a));
        });
    }
    TypeBuilder& Method(std::string name, void (T::*fn)(GameObject*)) {
        return AddMethod(std::move(name), ArgKind::Object, [fn](void* self, const MethodArg& a) {
            (static_cast<T*>(self)->*fn)(AsObject(a));
        });
    }

    TypeBuilder& ExecutionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

    // Arguments given as another kind are converted the obvious way (an int event arg to a float op).
    static int AsInt(const MethodArg& a);
    static float AsFloat(const MethodArg& a);
    static bool AsBool(const MethodArg& a);
    static std::string AsString(const MethodArg& a);
    static GameObject* AsObject(const MethodArg& a);

private:
    TypeBuilder& AddMethod(std::string name, ArgKind kind, std::function<void(void*, const MethodArg&)> call) {
        info_.methods.push_back(MethodInfo{std::move(name), kind, std::move(call)});
        return *this;
    }
    TypeInfo& info_;
};

namespace reflection_detail {
int ArgToInt(const MethodArg& a);
float ArgToFloat(const MethodArg& a);
bool ArgToBool(const MethodArg& a);
std::string ArgToString(const MethodArg& a);
GameObject* ArgToObject(const MethodArg& a);

// Queues a registration to run at Finalize (static initialisers run in no fixed order).
void Defer(std::function<void()> registration);
}  // namespace reflection_detail

template <class T>
int TypeBuilder<T>::AsInt(const MethodArg& a) { return reflection_detail::ArgToInt(a); }
template <class T>
float TypeBuilder<T>::AsFloat(const MethodArg& a) { return reflection_detail::ArgToFloat(a); }
template <class T>
bool TypeBuilder<T>::AsBool(const MethodArg& a) { return reflection_detail::ArgToBool(a); }
template <class T>
std::string TypeBuilder<T>::AsString(const MethodArg& a) { return reflection_detail::ArgToString(a); }
template <class T>
GameObject* TypeBuilder<T>::AsObject(const MethodArg& a) { return reflection_detail::ArgToObject(a); }

// Calls an operation by name on a component (its type, then its bases). Unknown names give a
// diagnostic naming the component's object, its type and the operation; returns false.
bool InvokeMethod(Component* target, std::string_view method, const MethodArg& arg = {});
// Calls the operation on every component of the object that has it (animation events reach
// all components of the animated object this way). False when none had it.
bool SendMessage(GameObject* target, std::string_view method, const MethodArg& arg = {},
                 bool diagnoseMissing = true);

}  // namespace engine
