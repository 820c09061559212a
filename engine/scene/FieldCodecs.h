/*
 * Maps a C++ field type to one shared codec object that reads it from JSON, writes it back and
 * copies it between objects. CodecOf makes the choice at compile time; codecs for lists, arrays
 * and records call CodecOf or the registry again for their parts, so nested types are handled by
 * recursion. Codecs work on untyped field addresses, so the memory passed in must hold the very
 * type the codec was made for. Load, save and copy contexts carry the state that outlives a single
 * field, such as the error text and the clone map.
 */
#pragma once
// The codecs behind reflected fields: how each field type reads from scene data, writes for the
// dump and the state hash, and copies when an object is cloned. Modules add their own field
// types by specialising CustomCodec<T> (see AssetRef for the pattern).
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Assets.h"
#include "engine/scene/DiagText.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Reflection.h"

namespace engine {

// Passed down through nested reads. The innermost codec to fail sets error, and the containers
// around it prepend the element index or field name on the way out.
class LoadContext {
public:
    std::string error;  // why the last Read failed
    // Finds "Root/Child/Leaf" among the objects being loaded (or the scene, for overrides).
    std::function<GameObject*(std::string_view path)> resolve;
};

class SaveContext {
public:
    bool forHash = false;  // hashing skips nothing today, but codecs may shorten output for it
};

// Shared by the copies of one clone operation. The map has to be filled before fields with
// references are copied, because an object not found in it is taken to lie outside the cloned
// tree.
class CopyContext {
public:
    std::unordered_map<const Object*, Object*> map;  // original -> clone, inside the cloned tree
    // Returns the clone, or the original when there is none. If A and its child B are cloned, a
    // reference to B leads to the new B, while a reference to some C elsewhere still leads to the
    // same C.
    Object* Map(const Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? const_cast<Object*>(o) : it->second;
    }
};

// True when CustomCodec<T>::Get() compiles for the type, so a module adds a codec by specialising
// that template without touching the list in CodecOf.
template <class T>
concept HasCustomCodec = requires { CustomCodec<T>::Get(); };

// Declared ahead of its definition because the container codecs below call it for their elements,
// while the definition needs those codecs to be complete.
template <class T>
const FieldCodec& CodecOf();

namespace codec_detail {

// These traits recognise a template by partial specialisation and expose its argument, which lets
// CodecOf choose the codec and name its target type. The primary templates are false, so other
// types fall through to the next test.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {
    using Element = T;
    static constexpr size_t size = N;
};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {
    using Asset = T;
};

bool ReadFloats(const nlohmann::json& j, float* out, int n, const char* const* names, LoadContext& ctx);
nlohmann::json WriteFloat(float f);

// A field written as a plain value: copy is assignment.
template <class T>
class ValueCodec : public FieldCodec {
public:
    // The context is not needed, since these values hold no object references that would have to
    // point at clones.
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<T*>(dst) = *static_cast<const T*>(src);
    }
};

class BoolCodec final : public ValueCodec<bool> {
public:
    std::string TypeName() const override { return "bool"; }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override;
    nlohmann::json Write(const void* f, SaveContext&) const override { return *static_cast<const bool*>(f); }
};
template <class I>
class IntCodec final : public ValueCodec<I> {
public:
    std::string TypeName() const override { return "int"; }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override {
        // true and false are stored as 1 and 0.
        if (j.is_boolean()) {
            *static_cast<I*>(f) = j.get<bool>() ? 1 : 0;
            return true;
        }
        if (!j.is_number()) {
            ctx.error = "expected an integer, got " + DiagText::Preview(j);
            return false;
        }
        // Going through double lets whole numbers in floating-point notation pass: 3.0 and 1e3 are
        // accepted, 3.5 is not.
        double d = j.get<double>();
        // For uint8_t, 255 passes while 256 and -1 are refused. The test must stay ahead of the
        // cast below, because converting a double outside the range of the target integer is
        // undefined behaviour.
        if (d != std::floor(d) || d < static_cast<double>(std::numeric_limits<I>::min()) ||
            d > static_cast<double>(std::numeric_limits<I>::max())) {
            ctx.error = "expected an integer in range, got " + DiagText::Preview(j);
            return false;
        }
        *static_cast<I*>(f) = static_cast<I>(d);
        return true;
    }
    nlohmann::json Write(const void* f, SaveContext&) const override { return *static_cast<const I*>(f); }
};
class FloatCodec final : public ValueCodec<float> {
public:
    std::string TypeName() const override { return "float"; }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override;
    // Goes through WriteFloat, so an infinite or NaN value appears in the output as a string.
    nlohmann::json Write(const void* f, SaveContext&) const override { return WriteFloat(*static_cast<const float*>(f)); }
};
class DoubleCodec final : public ValueCodec<double> {
public:
    std::string TypeName() const override { return "double"; }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override;
    nlohmann::json Write(const void* f, SaveContext&) const override { return *static_cast<const double*>(f); }
};
class StringCodec final : public ValueCodec<std::string> {
public:
    std::string TypeName() const override { return "string"; }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override;
    nlohmann::json Write(const void* f, SaveContext&) const override { return *static_cast<const std::string*>(f); }
};
class Vector2Codec final : public ValueCodec<Vector2> {
public:
    std::string TypeName() const override { return "Vector2"; }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override;
    nlohmann::json Write(const void* f, SaveContext&) const override;
};
class Vector3Codec final : public ValueCodec<Vector3> {
public:
    std::string TypeName() const override { return "Vector3"; }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override;
    nlohmann::json Write(const void* f, SaveContext&) const override;
};
class QuaternionCodec final : public ValueCodec<Quaternion> {
public:
    std::string TypeName() const override { return "Quaternion"; }
    // [x, y, z, w], or {"euler": [x, y, z]} in degrees; normalised on read.
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override;
    // Writes the four components, also for a rotation that was given as euler angles.
    nlohmann::json Write(const void* f, SaveContext&) const override;
};
class ColorCodec final : public ValueCodec<Color> {
public:
    std::string TypeName() const override { return "Color"; }
    // [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override;
    // Writes four floats, also for a colour that was given as a hex string.
    nlohmann::json Write(const void* f, SaveContext&) const override;
};
class LayerMaskCodec final : public ValueCodec<LayerMask> {
public:
    std::string TypeName() const override { return "LayerMask"; }
    // A number (the bits) or a list of layer names.
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override;
    // Writes the bits as a number and not the layer names, so the output does not depend on how
    // layers are named.
    nlohmann::json Write(const void* f, SaveContext&) const override;
};

// The part of the enum codec that does not depend on the enum type. Values pass through it as int,
// and the stored type_index finds the registered names, so the lookup code is not repeated for
// each enum.
class EnumCodecBase : public FieldCodec {
public:
    explicit EnumCodecBase(std::type_index t) : type_(t) {}
    std::string TypeName() const override { return EnumRegistry::TypeName(type_); }
    bool ReadInt(const nlohmann::json& j, int& out, LoadContext& ctx) const;
    nlohmann::json WriteInt(int v) const;

private:
    std::type_index type_;
};
template <class E>
class EnumCodec final : public EnumCodecBase {
public:
    EnumCodec() : EnumCodecBase(typeid(E)) {}
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override {
        // Read into an int first: the enum may have a different underlying size, so its address
        // cannot be handed to ReadInt.
        int v = 0;
        if (!ReadInt(j, v, ctx)) return false;
        *static_cast<E*>(f) = static_cast<E>(v);
        return true;
    }
    nlohmann::json Write(const void* f, SaveContext&) const override {
        return WriteInt(static_cast<int>(*static_cast<const E*>(f)));
    }
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<E*>(dst) = *static_cast<const E*>(src);
    }
};

// Object references: a path from the root of the file ("Level/Props/Crate"), or
// {"path": "...", "component": "TypeName"} for a field typed as a base component. null = none.
GameObject* ResolveRefPath(const nlohmann::json& j, LoadContext& ctx, std::string& componentType);
Component* FindComponentByTypeName(GameObject* go, const std::string& typeName, LoadContext& ctx);
nlohmann::json WriteObjectRef(const Object* o);

// Codec for references to an object or to one of its components. Reading resolves a path through
// the context, writing turns the target back into a path, and copying redirects it to the clone if
// there is one.
template <class T>
class RefCodec final : public FieldCodec {
public:
    // For a component type that is not registered there is no name to give, so messages fall back
    // to "Component".
    std::string TypeName() const override {
        if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
        else if (auto* info = TypeRegistry::Of<T>()) return info->name;
        else return "Component";
    }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override {
        auto& ref = *static_cast<Ref<T>*>(f);
        // null and an empty string both clear the reference, and neither counts as an error.
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            ref = nullptr;
            return true;
        }
        // Stays empty unless the data names a component type, and that decides below how the
        // component is found.
        std::string componentType;
        GameObject* go = ResolveRefPath(j, ctx, componentType);
        if (!go) return false;
        if constexpr (std::is_same_v<T, GameObject>) {
            ref = go;
            return true;
        } else {
            T* target = nullptr;
            if (!componentType.empty()) {
                Component* c = FindComponentByTypeName(go, componentType, ctx);
                if (!c) return false;
                // The named component exists on the object but may not derive from T. The cast
                // then gives null and the check below reports it.
                target = dynamic_cast<T*>(c);
            } else {
                // With a bare path, the type of the field itself says which component to look for.
                target = go->GetComponent<T>();
            }
            if (!target) {
                ctx.error = "object '" + go->transform()->Path() + "' has no " + TypeName();
                return false;
            }
            ref = target;
            return true;
        }
    }
    nlohmann::json Write(const void* f, SaveContext&) const override {
        return WriteObjectRef(static_cast<const Ref<T>*>(f)->get());
    }
    // A reference into the cloned tree must lead to the copy, or the clone would act on the
    // original's parts. The static_cast is unchecked and relies on the map pairing each object
    // with a clone of the same type. An empty reference overwrites whatever dst held.
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        T* target = static_cast<const Ref<T>*>(src)->get();
        *static_cast<Ref<T>*>(dst) = target ? static_cast<T*>(ctx.Map(target)) : nullptr;
    }
};

// Keeps a content path together with the asset loaded from it. Reading loads the asset at once, so
// a path that cannot be loaded fails the read and leaves the old reference in place.
template <class T>
class AssetRefCodec final : public FieldCodec {
public:
    std::string TypeName() const override { return "Asset"; }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override {
        auto& ref = *static_cast<AssetRef<T>*>(f);
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            ref = {};
            return true;
        }
        if (!j.is_string()) {
            ctx.error = "expected a content path, got " + DiagText::Preview(j);
            return false;
        }
        std::string error;
        auto asset = Assets::Load<T>(j.get<std::string>(), error);
        if (!asset) {
            ctx.error = error;
            return false;
        }
        // Path and asset are set together after the load has succeeded, so they keep matching.
        // Write depends on the path, as it does not ask the asset where it came from.
        ref.path = j.get<std::string>();
        ref.asset = std::move(asset);
        return true;
    }
    nlohmann::json Write(const void* f, SaveContext&) const override {
        auto& ref = *static_cast<const AssetRef<T>*>(f);
        // An empty reference is written as null, which Read turns back into an empty one.
        return ref.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(ref.path);
    }
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<AssetRef<T>*>(dst) = *static_cast<const AssetRef<T>*>(src);
    }
};

// Reads, writes and copies a list through the codec of its element type. The element codecs take
// addresses, so std::vector<bool>, whose elements have none, does not fit here.
template <class V>
class VectorCodec final : public FieldCodec {
    using E = typename V::value_type;

public:
    std::string TypeName() const override { return "list of " + CodecOf<E>().TypeName(); }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override {
        if (!j.is_array()) {
            ctx.error = "expected a list, got " + DiagText::Preview(j);
            return false;
        }
        // Elements start from their defaults and not from the old list: in a list of records, a
        // field left out of the JSON gets its default value. The field is replaced after the last
        // element has been read, so one bad element leaves the old list whole.
        V out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!CodecOf<E>().Read(j[i], &out[i], ctx)) {
                // Adds the zero-based index in front of the element's own message.
                ctx.error = "element " + std::to_string(i) + ": " + ctx.error;
                return false;
            }
        }
        *static_cast<V*>(f) = std::move(out);
        return true;
    }
    nlohmann::json Write(const void* f, SaveContext& ctx) const override {
        nlohmann::json a = nlohmann::json::array();
        for (auto& e : *static_cast<const V*>(f)) a.push_back(CodecOf<E>().Write(&e, ctx));
        return a;
    }
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        auto& s = *static_cast<const V*>(src);
        auto& d = *static_cast<V*>(dst);
        // Sized first so that each element has a place to be copied into; surplus elements in dst
        // are dropped. Copying one by one, not assigning the vector, is what lets references in
        // the elements be redirected to clones.
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) CodecOf<E>().Copy(&s[i], &d[i], ctx);
    }
};

// Like the list codec, but the size is fixed by the type, so reading needs an upper limit and a
// rule for short lists.
template <class A>
class ArrayCodec final : public FieldCodec {
    using E = typename A::value_type;
    static constexpr size_t N = std::tuple_size_v<A>;

public:
    std::string TypeName() const override { return "array of " + std::to_string(N) + " " + CodecOf<E>().TypeName(); }
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override {
        // A list may be shorter than the array but not longer: with N = 4, two elements are fine
        // and five are refused.
        if (!j.is_array() || j.size() > N) {
            ctx.error = "expected a list of at most " + std::to_string(N) + " elements, got " + DiagText::Preview(j);
            return false;
        }
        // Value-initialised, so positions the JSON does not reach are reset and do not keep their
        // old contents: [1, 2] read into four ints gives 1, 2, 0, 0.
        A out{};
        for (size_t i = 0; i < j.size(); ++i)
            if (!CodecOf<E>().Read(j[i], &out[i], ctx)) {
                ctx.error = "element " + std::to_string(i) + ": " + ctx.error;
                return false;
            }
        *static_cast<A*>(f) = std::move(out);
        return true;
    }
    nlohmann::json Write(const void* f, SaveContext& ctx) const override {
        nlohmann::json a = nlohmann::json::array();
        for (auto& e : *static_cast<const A*>(f)) a.push_back(CodecOf<E>().Write(&e, ctx));
        return a;
    }
    // Goes through the element codec for the same reason as the list codec: references inside have
    // to follow the clone map.
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        for (size_t i = 0; i < N; ++i)
            CodecOf<E>().Copy(&(*static_cast<const A*>(src))[i], &(*static_cast<A*>(dst))[i], ctx);
    }
};

// Nested records (plain structs registered with BRAWLER_RECORD) read from a JSON object by field name.
class RecordCodecBase : public FieldCodec {
public:
    explicit RecordCodecBase(std::type_index t) : type_(t) {}
    std::string TypeName() const override;
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override;
    nlohmann::json Write(const void* f, SaveContext& ctx) const override;
    void Copy(const void* src, void* dst, CopyContext& ctx) const override;

private:
    const TypeInfo* info() const;
    std::type_index type_;
};
// Adds to the base the one thing that needs the real type: a temporary copy of the struct. T
// therefore has to be copyable.
template <class T>
class RecordCodec final : public RecordCodecBase {
public:
    RecordCodec() : RecordCodecBase(typeid(T)) {}
    bool Read(const nlohmann::json& j, void* f, LoadContext& ctx) const override {
        // All or nothing: read into a copy so a bad element leaves the field untouched.
        T temp = *static_cast<T*>(f);
        // The temporary starts as a copy of the field, so keys missing from the JSON keep their
        // current values.
        if (!RecordCodecBase::Read(j, &temp, ctx)) return false;
        *static_cast<T*>(f) = std::move(temp);
        return true;
    }
};

}  // namespace codec_detail

// Returns the codec for T. The static locals make one instance per type, built on first use and
// alive until the program ends, so callers may keep the reference. Each instance is const and
// shared by the fields of that type, so a codec must not keep state from one call to the next.
template <class T>
const FieldCodec& CodecOf() {
    using namespace codec_detail;
    // Tested first, so a CustomCodec specialisation also wins over the built-in choice for a type
    // listed below.
    if constexpr (HasCustomCodec<T>) {
        return CustomCodec<T>::Get();
    } else if constexpr (std::is_same_v<T, bool>) {
        // Has to come before the integral case, because std::is_integral_v<bool> is true and bool
        // would otherwise get the integer codec.
        static const BoolCodec c;
        return c;
    } else if constexpr (std::is_enum_v<T>) {
        static const EnumCodec<T> c;
        return c;
    } else if constexpr (std::is_integral_v<T>) {
        static const IntCodec<T> c;
        return c;
    } else if constexpr (std::is_same_v<T, float>) {
        static const FloatCodec c;
        return c;
    } else if constexpr (std::is_same_v<T, double>) {
        static const DoubleCodec c;
        return c;
    } else if constexpr (std::is_same_v<T, std::string>) {
        static const StringCodec c;
        return c;
    } else if constexpr (std::is_same_v<T, Vector2>) {
        static const Vector2Codec c;
        return c;
    } else if constexpr (std::is_same_v<T, Vector3>) {
        static const Vector3Codec c;
        return c;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        static const QuaternionCodec c;
        return c;
    } else if constexpr (std::is_same_v<T, Color>) {
        static const ColorCodec c;
        return c;
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        static const LayerMaskCodec c;
        return c;
    } else if constexpr (IsRef<T>::value) {
        // The codec is made for the type the reference points to, not for the Ref wrapper.
        static const RefCodec<typename IsRef<T>::Target> c;
        return c;
    } else if constexpr (IsAssetRef<T>::value) {
        static const AssetRefCodec<typename IsAssetRef<T>::Asset> c;
        return c;
    } else if constexpr (IsVector<T>::value) {
        static const VectorCodec<T> c;
        return c;
    } else if constexpr (IsArray<T>::value) {
        static const ArrayCodec<T> c;
        return c;
    } else {
        // What is left is treated as a nested record. A type that is not a class, such as a raw
        // pointer, stops the build here; a class that was not registered compiles, and its Read
        // reports that at run time.
        static_assert(std::is_class_v<T>, "no codec for this field type");
        static const RecordCodec<T> c;
        return c;
    }
}

template <class T, class Enable>
struct CodecFor {
    // Forwards to CodecOf. The Enable parameter leaves room for partial specialisations that pick
    // another codec for a group of types.
    static const FieldCodec& Get() { return CodecOf<T>(); }
};

}  // namespace engine
