/*
 * Reads and writes the field types whose codecs need no template, and holds the helpers that the
 * enum, reference and record templates call. A Read that fails returns false with the reason in
 * ctx.error. The value codecs read into locals and assign last, so a failed read leaves the field
 * as it was. RecordCodecBase differs: it looks up the registered fields of a type and hands each
 * one to its own codec, writing straight into the memory it is given.
 */
#include "engine/scene/FieldCodecs.h"

#include <cstdio>

#include "engine/scene/ProjectSettings.h"

namespace engine::codec_detail {

// Fills out from a list of exactly n numbers or from an object keyed by names. The caller must
// preset out with the current values, because an object may leave components out: {"y": 2} over
// (1, 5, 3) gives (1, 2, 3). A failure can come after some elements were written, as with [1, 2,
// "x"], so callers pass a temporary and not the field itself.
bool ReadFloats(const nlohmann::json& j, float* out, int n, const char* const* names, LoadContext& ctx) {
    if (j.is_array()) {
        if (static_cast<int>(j.size()) != n) {
            ctx.error = "expected " + std::to_string(n) + " numbers, got " + DiagText::Preview(j);
            return false;
        }
        for (int i = 0; i < n; ++i) {
            if (!j[static_cast<size_t>(i)].is_number()) {
                ctx.error = "expected numbers, got " + DiagText::Preview(j);
                return false;
            }
            out[i] = j[static_cast<size_t>(i)].get<float>();
        }
        return true;
    }
    if (j.is_object()) {
        // Keys are checked before values are read, so a misspelt component is reported instead of
        // being silently skipped as missing.
        for (auto& [key, value] : j.items()) {
            bool known = false;
            for (int i = 0; i < n; ++i) known |= key == names[i];
            if (!known) {
                ctx.error = "unknown component '" + DiagText::Clip(key) + "' in " + DiagText::Preview(j);
                return false;
            }
        }
        for (int i = 0; i < n; ++i) {
            auto it = j.find(names[i]);
            if (it == j.end()) continue;  // missing components keep their value
            if (!it->is_number()) {
                ctx.error = "expected numbers, got " + DiagText::Preview(j);
                return false;
            }
            out[i] = it->get<float>();
        }
        return true;
    }
    ctx.error = "expected a list of " + std::to_string(n) + " numbers, got " + DiagText::Preview(j);
    return false;
}

nlohmann::json WriteFloat(float f) {
    // Non-finite values are not JSON; write them as strings so the dump stays valid.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    return f;
}

bool BoolCodec::Read(const nlohmann::json& j, void* f, LoadContext& ctx) const {
    if (j.is_boolean()) {
        *static_cast<bool*>(f) = j.get<bool>();
        return true;
    }
    // Integers 0 and 1 also count as booleans. 2 is refused, and so is 1.0, which the JSON library
    // holds as a floating-point number.
    if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1)) {
        *static_cast<bool*>(f) = j.get<int64_t>() == 1;
        return true;
    }
    ctx.error = "expected true or false, got " + DiagText::Preview(j);
    return false;
}

bool FloatCodec::Read(const nlohmann::json& j, void* f, LoadContext& ctx) const {
    if (!j.is_number()) {
        ctx.error = "expected a number, got " + DiagText::Preview(j);
        return false;
    }
    *static_cast<float*>(f) = j.get<float>();
    return true;
}

bool DoubleCodec::Read(const nlohmann::json& j, void* f, LoadContext& ctx) const {
    if (!j.is_number()) {
        ctx.error = "expected a number, got " + DiagText::Preview(j);
        return false;
    }
    *static_cast<double*>(f) = j.get<double>();
    return true;
}

bool StringCodec::Read(const nlohmann::json& j, void* f, LoadContext& ctx) const {
    if (!j.is_string()) {
        ctx.error = "expected a string, got " + DiagText::Preview(j);
        return false;
    }
    *static_cast<std::string*>(f) = j.get<std::string>();
    return true;
}

static const char* const kXY[] = {"x", "y"};
static const char* const kXYZ[] = {"x", "y", "z"};
static const char* const kXYZW[] = {"x", "y", "z", "w"};
static const char* const kRGBA[] = {"r", "g", "b", "a"};

bool Vector2Codec::Read(const nlohmann::json& j, void* f, LoadContext& ctx) const {
    auto& v = *static_cast<Vector2*>(f);
    // Starts from the current value so that an object naming just one component keeps the other.
    float t[2] = {v.x, v.y};
    if (!ReadFloats(j, t, 2, kXY, ctx)) return false;
    v = Vector2(t[0], t[1]);
    return true;
}
nlohmann::json Vector2Codec::Write(const void* f, SaveContext&) const {
    auto& v = *static_cast<const Vector2*>(f);
    return nlohmann::json::array({WriteFloat(v.x), WriteFloat(v.y)});
}

bool Vector3Codec::Read(const nlohmann::json& j, void* f, LoadContext& ctx) const {
    auto& v = *static_cast<Vector3*>(f);
    float t[3] = {v.x, v.y, v.z};
    if (!ReadFloats(j, t, 3, kXYZ, ctx)) return false;
    v = Vector3(t[0], t[1], t[2]);
    return true;
}
nlohmann::json Vector3Codec::Write(const void* f, SaveContext&) const {
    auto& v = *static_cast<const Vector3*>(f);
    return nlohmann::json::array({WriteFloat(v.x), WriteFloat(v.y), WriteFloat(v.z)});
}

bool QuaternionCodec::Read(const nlohmann::json& j, void* f, LoadContext& ctx) const {
    auto& q = *static_cast<Quaternion*>(f);
    // The euler form has to be caught before the general path, where ReadFloats would reject
    // "euler" as an unknown component.
    if (j.is_object() && j.contains("euler")) {
        if (j.size() != 1) {
            ctx.error = "a rotation is either [x, y, z, w] or {\"euler\": [x, y, z]}, got " + DiagText::Preview(j);
            return false;
        }
        // Angles left out are 0 and are not taken from the current rotation: {"euler": {"y": 90}}
        // means (0, 90, 0).
        float e[3] = {0, 0, 0};
        if (!ReadFloats(j["euler"], e, 3, kXYZ, ctx)) return false;
        q = Quaternion::Euler(e[0], e[1], e[2]);
        return true;
    }
    float t[4] = {q.x, q.y, q.z, q.w};
    if (!ReadFloats(j, t, 4, kXYZW, ctx)) return false;
    Quaternion r(t[0], t[1], t[2], t[3]);
    float len2 = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
    // The negated comparison also catches NaN, for which len2 > 1e-12f is false. [0, 0, 0, 0] is
    // refused because it has no direction to normalise, and components so large that the sum
    // overflows to infinity fail the second test. [0, 0, 0, 2] has len2 4 and passes, to be stored
    // as [0, 0, 0, 1].
    if (!(len2 > 1e-12f) || !std::isfinite(len2)) {
        ctx.error = "a rotation needs a non-zero quaternion, got " + DiagText::Preview(j);
        return false;
    }
    q = r.Normalized();
    return true;
}
nlohmann::json QuaternionCodec::Write(const void* f, SaveContext&) const {
    auto& q = *static_cast<const Quaternion*>(f);
    return nlohmann::json::array({WriteFloat(q.x), WriteFloat(q.y), WriteFloat(q.z), WriteFloat(q.w)});
}

bool ColorCodec::Read(const nlohmann::json& j, void* f, LoadContext& ctx) const {
    auto& c = *static_cast<Color*>(f);
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        int n = 0;
        bool ok = false;
        // %n stores how many characters were consumed, which the count of converted values alone
        // would not show: "#12345g" converts three values but stops at 6, so it fails. "#FF8000"
        // gives 255, 128 and 0, with a keeping its preset 255.
        if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str(), "#%02x%02x%02x%n", &r, &g, &b, &n) == 3 && n == 7;
        else if (s.size() == 9 && s[0] == '#')
            ok = std::sscanf(s.c_str(), "#%02x%02x%02x%02x%n", &r, &g, &b, &a, &n) == 4 && n == 9;
        if (!ok) {
            ctx.error = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + DiagText::Preview(j);
            return false;
        }
        c = Color(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
        return true;
    }
    // Three numbers mean an opaque colour. Without this case the general path below would demand
    // four.
    if (j.is_array() && j.size() == 3) {
        float t[3];
        if (!ReadFloats(j, t, 3, kRGBA, ctx)) return false;
        c = Color(t[0], t[1], t[2], 1.f);
        return true;
    }
    // Handles four-element lists and objects. An object keeps the channels it does not name, so
    // {"a": 0.5} changes the alpha alone.
    float t[4] = {c.r, c.g, c.b, c.a};
    if (!ReadFloats(j, t, 4, kRGBA, ctx)) return false;
    c = Color(t[0], t[1], t[2], t[3]);
    return true;
}
nlohmann::json ColorCodec::Write(const void* f, SaveContext&) const {
    auto& c = *static_cast<const Color*>(f);
    return nlohmann::json::array({WriteFloat(c.r), WriteFloat(c.g), WriteFloat(c.b), WriteFloat(c.a)});
}

bool LayerMaskCodec::Read(const nlohmann::json& j, void* f, LoadContext& ctx) const {
    auto& m = *static_cast<LayerMask*>(f);
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        // -1 is accepted as shorthand for the full mask, ahead of the range check that refuses
        // other negative numbers.
        if (v == -1) {
            m = LayerMask::Everything();
            return true;
        }
        if (v < 0 || v > 0xFFFFFFFFll) {
            ctx.error = "a layer mask is a 32-bit number or a list of layer names, got " + DiagText::Preview(j);
            return false;
        }
        m = LayerMask(static_cast<uint32_t>(v));
        return true;
    }
    if (j.is_array()) {
        // Names are collected in a local mask, so one unknown name leaves the field unchanged. An
        // empty list is valid and stores a default-constructed mask.
        LayerMask out;
        for (auto& e : j) {
            if (!e.is_string()) {
                ctx.error = "a layer mask lists layer names, got " + DiagText::Preview(j);
                return false;
            }
            int layer = ProjectSettings::LayerIndex(e.get<std::string>());
            if (layer < 0) {
                ctx.error = "no layer is named '" + DiagText::Clip(e.get<std::string>()) + "'";
                return false;
            }
            // Each name adds the bit at its layer index: layers 0 and 3 give 1 | 8 = 9. Naming a
            // layer twice changes nothing.
            out.value |= 1u << layer;
        }
        m = out;
        return true;
    }
    ctx.error = "a layer mask is a 32-bit number or a list of layer names, got " + DiagText::Preview(j);
    return false;
}
nlohmann::json LayerMaskCodec::Write(const void* f, SaveContext&) const {
    return static_cast<const LayerMask*>(f)->value;
}

// Numbers are taken as they are if they fit 32 bits, whether or not a registered name has that
// value. Strings must match a registered name exactly, including case. For an enum without
// registered names, numbers are the one form that works.
bool EnumCodecBase::ReadInt(const nlohmann::json& j, int& out, LoadContext& ctx) const {
    const auto* names = EnumRegistry::Find(type_);
    if (j.is_number_integer() && j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX) {
        out = static_cast<int>(j.get<int64_t>());
        return true;
    }
    if (j.is_string() && names) {
        for (auto& [n, v] : *names)
            if (n == j.get<std::string>()) {
                out = v;
                return true;
            }
    }
    // The accepted names go into the message, so whoever edits the data can correct it without
    // looking up the enum.
    std::string known;
    if (names)
        for (auto& [n, v] : *names) known += (known.empty() ? "" : ", ") + n;
    ctx.error = "expected one of " + TypeName() + " (" + known + ") or a number, got " + DiagText::Preview(j);
    return false;
}

// The first registered name with this value wins when several share it. A value without a name is
// written as a number, which ReadInt accepts back.
nlohmann::json EnumCodecBase::WriteInt(int v) const {
    if (const auto* names = EnumRegistry::Find(type_))
        for (auto& [n, value] : *names)
            if (value == v) return n;
    return v;
}

// Returns null with ctx.error set on failure. componentType is filled just for the object form
// that has a "component" key; the caller passes it in empty and reads empty as "no type was
// named".
GameObject* ResolveRefPath(const nlohmann::json& j, LoadContext& ctx, std::string& componentType) {
    std::string path;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object() && j.contains("path") && j["path"].is_string()) {
        path = j["path"].get<std::string>();
        if (auto it = j.find("component"); it != j.end()) {
            if (!it->is_string()) {
                ctx.error = "'component' must name a component type, got " + DiagText::Preview(*it);
                return nullptr;
            }
            componentType = it->get<std::string>();
        }
    } else {
        ctx.error = "expected an object path or {\"path\", \"component\"}, got " + DiagText::Preview(j);
        return nullptr;
    }
    // resolve is a std::function and may be unset; calling it then would throw, so an unset one
    // counts as a path that does not resolve.
    GameObject* go = ctx.resolve ? ctx.resolve(path) : nullptr;
    if (!go) ctx.error = "reference '" + DiagText::Clip(path) + "' does not resolve";
    return go;
}

// Tells apart two failures in ctx.error: a type name the registry does not know, and a known type
// that this object does not carry.
Component* FindComponentByTypeName(GameObject* go, const std::string& typeName, LoadContext& ctx) {
    const TypeInfo* t = TypeRegistry::Find(typeName);
    if (!t) {
        ctx.error = "unknown component type '" + DiagText::Clip(typeName) + "'";
        return nullptr;
    }
    Component* c = go->GetComponentByType(*t);
    if (!c) ctx.error = "object '" + go->transform()->Path() + "' has no " + typeName;
    return c;
}

// Produces the forms that ResolveRefPath reads, with null for no target. The static_cast below is
// unchecked: it relies on an Object that is not a GameObject being a Component.
nlohmann::json WriteObjectRef(const Object* o) {
    if (!o) return nullptr;
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go->transform()->Path();
    auto* c = static_cast<const Component*>(o);
    // A transform is written as its object's bare path, the same text as a reference to the object
    // itself. The type of the field decides on reading which of the two is meant.
    if (dynamic_cast<const Transform*>(c)) return c->transform()->Path();
    nlohmann::json j;
    j["path"] = c->transform()->Path();
    j["component"] = c->type() ? c->type()->name : std::string("?");
    return j;
}

// Looked up on each call instead of being stored in the constructor, so a codec may be created
// before its type is registered. Null means the type is not registered.
const TypeInfo* RecordCodecBase::info() const { return TypeRegistry::Find(type_); }

std::string RecordCodecBase::TypeName() const {
    auto* i = info();
    return i ? i->name : std::string("record");
}

// Applies the keys present in j and leaves other fields alone. Fields are written as they are
// read, so a failure halfway leaves the earlier ones changed; RecordCodec::Read passes a temporary
// for that reason.
bool RecordCodecBase::Read(const nlohmann::json& j, void* f, LoadContext& ctx) const {
    const TypeInfo* i = info();
    if (!i) {
        ctx.error = "record type is not registered";
        return false;
    }
    if (!j.is_object()) {
        ctx.error = "expected an object with the fields of " + i->name + ", got " + DiagText::Preview(j);
        return false;
    }
    for (auto& [key, value] : j.items()) {
        const FieldInfo* field = i->FindField(key);
        // An unknown key is an error, so a misspelt field name cannot pass as a missing one.
        if (!field) {
            ctx.error = i->name + " has no field '" + DiagText::Clip(key) + "'";
            return false;
        }
        if (!field->codec->Read(value, field->address(f), ctx)) {
            // Each level puts its own position in front, so nested failures read as a trail, for
            // example "points: element 2: expected a number, got true".
            ctx.error = DiagText::Clip(key) + ": " + ctx.error;
            return false;
        }
    }
    return true;
}

nlohmann::json RecordCodecBase::Write(const void* f, SaveContext& ctx) const {
    nlohmann::json j = nlohmann::json::object();
    if (const TypeInfo* i = info())
        for (const FieldInfo* field : i->AllFields())
            j[field->name] = field->codec->Write(field->address(const_cast<void*>(f)), ctx);
    return j;
}

// Copies field by field instead of assigning the struct, so that object references inside the
// record are redirected to the clones through ctx. For an unregistered type there are no fields to
// visit and dst stays as it is.
void RecordCodecBase::Copy(const void* src, void* dst, CopyContext& ctx) const {
    if (const TypeInfo* i = info())
        for (const FieldInfo* field : i->AllFields())
            field->codec->Copy(field->address(const_cast<void*>(src)), field->address(dst), ctx);
}

}  // namespace engine::codec_detail
