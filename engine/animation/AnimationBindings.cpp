/*
 * Ties the tracks and curves of a set of clips to transforms and component fields, then samples,
 * blends and writes them. Build gives each animated path or field a slot and each clip a map from
 * its tracks and curves to those slots; poses are arrays indexed by the same slots, so the caller
 * must size them to the slot counts. A blended frame goes through Accumulate for each clip, then a
 * resolve step that divides by the weights, optionally Mix for layers, and last Write. WriteSingle
 * is the short way for one clip at full weight and must give the same values as the long one.
 * Targets may die at any time, so they are checked before use.
 */
#include "engine/animation/AnimationBindings.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldCodecs.h"
#include "engine/scene/Reflection.h"

namespace engine {
namespace {

// The address points into the component, so the owner is checked before it is followed; a slot
// whose owner is gone reads as its default. component is an axis for the Transform kinds and a
// parameter index for the Animator.
float readProperty(const AnimationBindings::PropertySlot& p) {
    using K = AnimationBindings::PropertyKind;
    Component* c = p.owner.get();
    if (!c) return p.defaultValue;
    switch (p.kind) {
        case K::Float: return *static_cast<float*>(p.address);
        case K::Double: return static_cast<float>(*static_cast<double*>(p.address));
        case K::LocalPosition: return static_cast<Transform*>(c)->localPosition()[p.component];
        case K::LocalScale: return static_cast<Transform*>(c)->localScale()[p.component];
        case K::LocalEulerAngles: return static_cast<Transform*>(c)->localEulerAngles()[p.component];
        case K::AnimatorParameter: return static_cast<Animator*>(c)->CurveParameter(p.component, p.defaultValue);
    }
    return p.defaultValue;
}

// Values that are not finite are dropped, which leaves the field as it was.
void writeProperty(const AnimationBindings::PropertySlot& p, float v) {
    using K = AnimationBindings::PropertyKind;
    Component* c = p.owner.get();
    if (!c || !std::isfinite(v)) return;
    switch (p.kind) {
        case K::Float: *static_cast<float*>(p.address) = v; break;
        case K::Double: *static_cast<double*>(p.address) = v; break;
        // One slot drives one axis, so the vector is read, changed in that axis and set again.
        // Curves on x and y thus keep each other's result.
        case K::LocalPosition: {
            auto* t = static_cast<Transform*>(c);
            Vector3 x = t->localPosition();
            x[p.component] = v;
            t->SetLocalPosition(x);
            break;
        }
        case K::LocalScale: {
            auto* t = static_cast<Transform*>(c);
            Vector3 x = t->localScale();
            x[p.component] = v;
            t->SetLocalScale(x);
            break;
        }
        case K::LocalEulerAngles: {
            auto* t = static_cast<Transform*>(c);
            Vector3 x = t->localEulerAngles();
            x[p.component] = v;
            t->SetLocalEulerAngles(x);
            break;
        }
        case K::AnimatorParameter: static_cast<Animator*>(c)->SetCurveParameter(p.component, v); break;
    }
}

int axisOf(const std::string& sub) {
    if (sub == "x") return 0;
    if (sub == "y") return 1;
    if (sub == "z") return 2;
    return -1;
}

// An empty path means the root itself.
GameObject* findBelow(GameObject* root, const std::string& path) {
    if (path.empty()) return root;
    Transform* t = root->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

// Samples the tracks of one clip at one time. The tools bake a clip's bones on one shared time
// line, so the key segment is found once for all of them; a track with keys of its own searches
// for itself.
struct TimelineSampler {
    float t;
    // The segment holds for one clip at one time only, so a new sampler is needed for each clip
    // and each time.
    KeySpan shared{};
    bool located = false;

    template <class Track>
    void operator()(const Track& track, float* out) {
        if (!track.onClipTimeline) {
            track.Evaluate(t, out);
            return;
        }
        // Located on the first track that needs it, so a clip whose tracks all have keys of their
        // own does not pay for the search.
        if (!located) {
            shared = track.Locate(t);
            located = true;
        }
        track.EvaluateAt(shared, out);
    }
};

}  // namespace

// Slot numbers given out earlier mean nothing after this.
void AnimationBindings::Clear() {
    transforms.clear();
    properties.clear();
    clipMaps.clear();
}

// Gives a transform a slot whether or not a clip keys it, and adds the given channels to those
// written. For a new slot the present local values become the defaults. Adding one after Build
// makes WriteSingle refuse, and poses must then be resized to the new slot count.
int AnimationBindings::Keep(Transform* t, const std::string& path, uint8_t channels) {
    if (!t) return -1;
    int slot = SlotOf(t);
    if (slot < 0) {
        TransformSlot ts;
        ts.path = path;
        ts.target = t;
        ts.defaultPosition = t->localPosition();
        ts.defaultRotation = t->localRotation();
        ts.defaultScale = t->localScale();
        transforms.push_back(std::move(ts));
        slot = static_cast<int>(transforms.size()) - 1;
    }
    transforms[slot].channels |= channels;
    return slot;
}

// Compares targets, and a slot whose target is gone holds null, so a null t could match it. Keep
// turns null away first for that reason.
int AnimationBindings::SlotOf(const Transform* t) const {
    for (size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].target.get() == t) return static_cast<int>(i);
    return -1;
}

// Finds or makes the slot for a path. A path that leads nowhere also gets a slot, with a null
// target, so that the next clip keying it finds the entry and returns -1 without a second warning.
int AnimationBindings::TransformSlotFor(GameObject* root, const std::string& path, const std::string& owner,
                                        const AnimationClip& clip) {
    for (size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].path == path) return transforms[i].target ? static_cast<int>(i) : -1;
    TransformSlot slot;
    slot.path = path;
    GameObject* go = findBelow(root, path);
    if (!go) {
        Diag::Warning(owner + ": clip '" + clip.name + "' animates '" + path + "', which is not below the object; skipped");
    } else {
        Transform* t = go->transform();
        slot.target = t;
        slot.defaultPosition = t->localPosition();
        slot.defaultRotation = t->localRotation();
        slot.defaultScale = t->localScale();
    }
    // Pushed in both cases, so an unresolved path also takes up an entry in each pose.
    transforms.push_back(std::move(slot));
    return go ? static_cast<int>(transforms.size()) - 1 : -1;
}

// Finds or makes the slot for one curve. The label is the key, so curves of different clips on the
// same field share a slot: an empty path, component "Light" and field "color.r" give
// ".:Light.color.r". Each channel of a vector or colour has a slot of its own, because a curve
// yields a single float.
int AnimationBindings::PropertySlotFor(GameObject* root, const PropertyCurve& curve, const std::string& owner,
                                       const AnimationClip& clip) {
    std::string label = (curve.path.empty() ? std::string(".") : curve.path) + ":" + curve.component + "." + curve.field;
    for (size_t i = 0; i < properties.size(); ++i)
        if (properties[i].label == label) return properties[i].owner ? static_cast<int>(i) : -1;
    PropertySlot slot;
    slot.label = label;
    // Stores an ownerless slot under the label, so later clips with the same curve get -1 without
    // a further warning.
    auto fail = [&](const std::string& why) {
        Diag::Warning(owner + ": clip '" + clip.name + "' curve '" + label + "': " + why + "; skipped");
        slot.owner = nullptr;
        properties.push_back(slot);
        return -1;
    };
    GameObject* go = findBelow(root, curve.path);
    if (!go) return fail("no object at that path");
    std::string field = curve.field, sub;
    // Splits at the first dot: "color.r" becomes field "color" and channel "r". Without a dot the
    // channel stays empty.
    if (auto dot = field.find('.'); dot != std::string::npos) {
        sub = field.substr(dot + 1);
        field = field.substr(0, dot);
    }
    if (curve.component == "Animator") {
        // A float curve on the Animator drives the float parameter of the same name, so the
        // clip itself can carry values the game reads back with GetFloat (foot lift and the like).
        auto* animator = go->GetComponent<Animator>();
        if (!animator) return fail("the object has no Animator");
        if (!sub.empty()) return fail("an Animator curve names a float parameter, without a channel");
        const int index = animator->CurveParameterIndex(field);
        if (index < 0) return fail("the Animator's controller has no float parameter '" + field + "'");
        slot.kind = PropertyKind::AnimatorParameter;
        slot.component = index;
        slot.owner = animator;
        // The default is asked of the Animator, while the other kinds take the value the field has
        // at binding.
        slot.defaultValue = animator->CurveParameterDefault(index);
        properties.push_back(std::move(slot));
        return static_cast<int>(properties.size()) - 1;
    }
    // The Transform kinds go through its getters and setters, so no address is stored for them.
    if (curve.component == "Transform") {
        int axis = axisOf(sub);
        if (axis < 0) return fail("expected .x, .y or .z");
        if (field == "localPosition") slot.kind = PropertyKind::LocalPosition;
        else if (field == "localScale") slot.kind = PropertyKind::LocalScale;
        else if (field == "localEulerAngles") slot.kind = PropertyKind::LocalEulerAngles;
        else return fail("Transform animates localPosition, localScale or localEulerAngles");
        slot.component = axis;
        slot.owner = go->transform();
    } else {
        // Any other component is reached through its reflected type, and the curve ends up as the
        // plain address of one float or double.
        const TypeInfo* type = TypeRegistry::Find(curve.component);
        if (!type || !type->isComponent) return fail("no component type of that name");
        Component* c = go->GetComponentByType(*type);
        if (!c) return fail("the object has no " + curve.component);
        const FieldInfo* info = type->FindField(field);
        if (!info) return fail("no field '" + field + "' on " + curve.component);
        // A field declared on a base type is addressed from that base.
        void* ownerAddress = nullptr;
        // FindField may return a field of a base type. The walk finds the type whose own list
        // holds that very entry, and toSelf turns the component pointer into a pointer to that
        // part, which can lie at another address than the component itself.
        for (const TypeInfo* t = type; t && !ownerAddress; t = t->base)
            for (auto& f : t->fields)
                if (&f == info) ownerAddress = t->toSelf(c);
        if (!ownerAddress) return fail("field '" + field + "' could not be addressed");
        void* address = info->address(ownerAddress);
        std::string kind = info->codec->TypeName();
        if (kind == "float" && sub.empty()) {
            slot.kind = PropertyKind::Float;
            slot.address = address;
        } else if (kind == "double" && sub.empty()) {
            // Doubles need a kind of their own, because writing a float through the address would
            // set only part of the value.
            slot.kind = PropertyKind::Double;
            slot.address = address;
        } else if (kind == "Color") {
            auto* col = static_cast<Color*>(address);
            // A channel is a float inside the colour, so its address makes it an ordinary Float
            // slot.
            float* channel = sub == "r" ? &col->r : sub == "g" ? &col->g : sub == "b" ? &col->b : sub == "a" ? &col->a : nullptr;
            if (!channel) return fail("a Color field is animated by channel: .r, .g, .b or .a");
            slot.kind = PropertyKind::Float;
            slot.address = channel;
        } else if (kind == "Vector2" || kind == "Vector3") {
            int axis = axisOf(sub);
            if (axis < 0 || (kind == "Vector2" && axis > 1)) return fail("a vector field is animated by axis: .x, .y or .z");
            slot.kind = PropertyKind::Float;
            // Steps from x to the wanted axis, which relies on the components lying one after
            // another in memory. Axis 2 of a Vector2 would point past its end and was refused
            // above.
            slot.address = kind == "Vector2" ? static_cast<void*>(&static_cast<Vector2*>(address)->x + axis)
                                             : static_cast<void*>(&static_cast<Vector3*>(address)->x + axis);
        } else {
            return fail("fields of type " + kind + " cannot be animated");
        }
        slot.owner = c;
    }
    // Reads through the slot itself, so kind, address, component and owner must be set before
    // this.
    slot.defaultValue = readProperty(slot);
    properties.push_back(std::move(slot));
    return static_cast<int>(properties.size()) - 1;
}

// Works in two passes. The first gives out the slots for all clips; the second fills in what each
// clip leaves alone, which can be told only when the total number of slots is known. clipMaps has
// one entry for each entry of clips, null ones included, so a clip's index in the list is also its
// index here.
void AnimationBindings::Build(GameObject* root, const std::vector<const AnimationClip*>& clips, const std::string& owner) {
    Clear();
    if (!root) return;
    clipMaps.resize(clips.size());
    for (size_t c = 0; c < clips.size(); ++c) {
        const AnimationClip* clip = clips[c];
        if (!clip) continue;
        ClipMap& map = clipMaps[c];
        // -1 marks a track or curve without a target; the sampling loops skip it.
        map.trackSlot.resize(clip->tracks.size(), -1);
        map.curveSlot.resize(clip->curves.size(), -1);
        for (size_t i = 0; i < clip->tracks.size(); ++i) {
            const BoneTrack& tr = clip->tracks[i];
            int slot = TransformSlotFor(root, tr.path, owner, *clip);
            map.trackSlot[i] = slot;
            if (slot < 0) continue;
            // A slot's channels are the union over all clips. A channel that no clip keys and Keep
            // did not ask for is not written, so the game can set a bone's scale while clips only
            // turn it.
            if (!tr.position.empty()) transforms[slot].channels |= kPosition;
            if (!tr.rotation.empty()) transforms[slot].channels |= kRotation;
            if (!tr.scale.empty()) transforms[slot].channels |= kScale;
        }
        for (size_t i = 0; i < clip->curves.size(); ++i) map.curveSlot[i] = PropertySlotFor(root, clip->curves[i], owner, *clip);
    }
    for (ClipMap& map : clipMaps) {
        // Lets WriteSingle notice slots that Keep adds later.
        map.transformCount = transforms.size();
        std::vector<int> keyed(transforms.size(), 0);
        // Two tracks on one slot are both taken in by the sums, while a direct write would keep
        // only the last, so such a clip must not be written alone.
        for (int slot : map.trackSlot)
            if (slot >= 0 && ++keyed[slot] > 1) map.writesAlone = false;
        // With three slots and tracks on 0 and 2, the list holds slot 1.
        for (size_t i = 0; i < transforms.size(); ++i)
            if (!keyed[i]) map.unkeyedSlots.push_back(static_cast<int>(i));
        // The reverse of curveSlot: for each property slot the curve that drives it, or -1. Two
        // curves on one slot rule out the direct write, as with tracks.
        map.propertyCurve.assign(properties.size(), -1);
        for (size_t i = 0; i < map.curveSlot.size(); ++i) {
            const int slot = map.curveSlot[i];
            if (slot < 0) continue;
            if (map.propertyCurve[slot] >= 0) map.writesAlone = false;
            map.propertyCurve[slot] = static_cast<int>(i);
        }
    }
}

// Writes one clip at full weight without building a pose. The result has to match the sums to the
// last bit, so the odd-looking arithmetic below must stay. On false nothing has been written and
// the caller must use the sums; live needs one entry for each slot, null where the target is gone.
bool AnimationBindings::WriteSingle(const AnimationClip& clip, int clipIndex, float t,
                                    const std::vector<Transform*>& live) const {
    if (clipIndex < 0 || clipIndex >= static_cast<int>(clipMaps.size())) return false;
    const ClipMap& map = clipMaps[clipIndex];
    // Slots added after Build (Keep) are not in the map: the sums handle them.
    if (!map.writesAlone || map.transformCount != transforms.size() || map.propertyCurve.size() != properties.size() ||
        live.size() != transforms.size())
        return false;
    // The fields are read before any bone is written, as ResolveOverCurrent does. A keyed one is
    // (0 + v * 1 + current * 0) * 1, the sums' arithmetic at weight 1.
    static thread_local std::vector<float> fields;
    // Kept between calls so that its memory is reused, one for each thread.
    fields.resize(properties.size());
    for (size_t i = 0; i < properties.size(); ++i) {
        const float current = readProperty(properties[i]);
        const int c = map.propertyCurve[i];
        // The product with 0 has an effect: if the current value is infinite or NaN, the result is
        // NaN and writeProperty leaves the field alone, just as after the sums.
        fields[i] = c < 0 ? current : ((0.0f + clip.curves[c].curve.Evaluate(t) * 1.0f) + current * 0.0f) * 1.0f;
    }
    static thread_local std::vector<Transform*> written;
    written.clear();
    TimelineSampler sample{t};
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const int slot = map.trackSlot[i];
        if (slot < 0) continue;
        Transform* target = live[slot];
        if (!target) continue;
        const BoneTrack& tr = clip.tracks[i];
        const TransformSlot& ts = transforms[slot];
        bool changed = false;
        // The channel may be set because of another clip. If this one has no keys for it, p stays
        // the current value and is assigned unchanged.
        if (ts.channels & kPosition) {
            Vector3 p = target->localPosition();
            if (!tr.position.empty()) {
                float v[3];
                sample(tr.position, v);
                // What the sums make of it: +0 plus the value (a -0 becomes +0), times 1.
                p = Vector3(0.0f + v[0], 0.0f + v[1], 0.0f + v[2]);
            }
            changed |= target->AssignLocalPosition(p);
        }
        if (ts.channels & kRotation) {
            Quaternion q = target->localRotation();
            if (!tr.rotation.empty()) {
                float v[4];
                sample(tr.rotation, v);
                const Quaternion& d = ts.defaultRotation;
                // q and -q are the same rotation, and the sign nearer the default is taken. With
                // default (0, 0, 0, 1) and key (0, 0, 0, -1) the product is -1, so the key is
                // flipped to w = 1.
                const float s = (v[0] * d.x + v[1] * d.y + v[2] * d.z + v[3] * d.w) < 0.0f ? -1.0f : 1.0f;
                q = Quaternion(0.0f + v[0] * s, 0.0f + v[1] * s, 0.0f + v[2] * s, 0.0f + v[3] * s).Normalized();
            }
            changed |= target->AssignLocalRotation(q);
        }
        if (ts.channels & kScale) {
            Vector3 sc = target->localScale();
            if (!tr.scale.empty()) {
                float v[3];
                sample(tr.scale, v);
                sc = Vector3(0.0f + v[0], 0.0f + v[1], 0.0f + v[2]);
            }
            changed |= target->AssignLocalScale(sc);
        }
        // Assigning does not mark the transform as changed here; the list is marked in one go
        // after the last bone.
        if (changed) written.push_back(target);
    }
    // Channels no playing clip keys are written back as they stand, as the sums' pass does.
    for (int slot : map.unkeyedSlots) {
        Transform* target = live[slot];
        if (!target) continue;
        const uint8_t ch = transforms[slot].channels;
        bool changed = false;
        if (ch & kPosition) changed |= target->AssignLocalPosition(target->localPosition());
        if (ch & kRotation) changed |= target->AssignLocalRotation(target->localRotation());
        if (ch & kScale) changed |= target->AssignLocalScale(target->localScale());
        if (changed) written.push_back(target);
    }
    Transform::MarkChanged(written);
    // Fields come after the bones, in the same order as Write, so a curve on a transform's axis
    // wins over a track on the same bone.
    for (size_t i = 0; i < properties.size(); ++i) writeProperty(properties[i], fields[i]);
    return true;
}

// Adds one clip's values times its weight to sum, and the weight itself to each channel it keys.
// Two clips at 0.25 and 0.75 with x = 0 and x = 4 give a sum of 3 at weight 1. The object is not
// read or written, and sum must be cleared before the first clip of a pass. With bones false only
// the curves are sampled.
void AnimationBindings::Accumulate(const AnimationClip& clip, int clipIndex, float t, float weight, bool stripRoot,
                                   AnimationPose& sum, bool bones) const {
    if (weight <= 0.0f || clipIndex < 0 || clipIndex >= static_cast<int>(clipMaps.size())) return;
    const ClipMap& map = clipMaps[clipIndex];
    // Without stripping the index is -1, which matches no track.
    const int rootTrack = stripRoot ? clip.rootMotionTrack() : -1;
    const size_t n = bones ? clip.tracks.size() : 0;
    TimelineSampler sample{t};
    for (size_t i = 0; i < n; ++i) {
        const int slot = map.trackSlot[i];
        if (slot < 0) continue;
        const BoneTrack& tr = clip.tracks[i];
        const TransformSlot& ts = transforms[slot];
        // Both start from the defaults because StripRootMotion takes position and rotation
        // together, even when the track keys just one of them.
        Vector3 p = ts.defaultPosition;
        Quaternion q = ts.defaultRotation;
        if (!tr.position.empty()) sample(tr.position, &p.x);
        if (!tr.rotation.empty()) {
            float v[4];
            sample(tr.rotation, v);
            q = Quaternion(v[0], v[1], v[2], v[3]);
        }
        // Must come before the values are added, since the sums cannot be split by clip
        // afterwards.
        if (static_cast<int>(i) == rootTrack) clip.StripRootMotion(t, p, q);
        if (!tr.position.empty()) {
            sum.position[slot] += p * weight;
            sum.positionWeight[slot] += weight;
        }
        if (!tr.rotation.empty()) {
            // Blend on the bind pose's hemisphere so opposite signs of one rotation do not cancel.
            // Interpolated unit keys stay within a hair of unit length; the sum is normalised
            // when the pose is resolved.
            const Quaternion& d = ts.defaultRotation;
            float s = (q.x * d.x + q.y * d.y + q.z * d.z + q.w * d.w) < 0.0f ? -weight : weight;
            Quaternion& r = sum.rotation[slot];
            r.x += q.x * s, r.y += q.y * s, r.z += q.z * s, r.w += q.w * s;
            sum.rotationWeight[slot] += weight;
        }
        if (!tr.scale.empty()) {
            Vector3 s;
            sample(tr.scale, &s.x);
            sum.scale[slot] += s * weight;
            sum.scaleWeight[slot] += weight;
        }
    }
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const int slot = map.curveSlot[i];
        if (slot < 0) continue;
        sum.property[slot] += clip.curves[i].curve.Evaluate(t) * weight;
        sum.propertyWeight[slot] += weight;
    }
    // Counts the clip in full whatever it keys. A channel whose own weight stays below this total
    // is one that some clip leaves alone, and the resolve step fills up the difference.
    sum.totalWeight += weight;
}

// Gives each slot the value it had when it was bound, as a base for ResolveOver that does not
// depend on the last frame's result.
void AnimationBindings::FillDefaults(AnimationPose& out) const {
    for (size_t i = 0; i < transforms.size(); ++i) {
        out.position[i] = transforms[i].defaultPosition;
        out.rotation[i] = transforms[i].defaultRotation;
        out.scale[i] = transforms[i].defaultScale;
    }
    for (size_t i = 0; i < properties.size(); ++i) out.property[i] = properties[i].defaultValue;
}

// Slots whose target is gone get their defaults, so no entry is left over from an earlier pose.
void AnimationBindings::ReadCurrent(AnimationPose& out) const {
    for (size_t i = 0; i < transforms.size(); ++i) {
        if (Transform* t = transforms[i].target.get()) {
            out.position[i] = t->localPosition();
            out.rotation[i] = t->localRotation();
            out.scale[i] = t->localScale();
        } else {
            out.position[i] = transforms[i].defaultPosition;
            out.rotation[i] = transforms[i].defaultRotation;
            out.scale[i] = transforms[i].defaultScale;
        }
    }
    for (size_t i = 0; i < properties.size(); ++i) out.property[i] = readProperty(properties[i]);
}

// Turns sums into values, with io filling the share the clips leave open. With total 1, channel
// weight 0.25, sum 2 and io 4 the rest is 0.75, giving (2 + 3) * 1 = 5. Totals above 1 are scaled
// back: values 2 and 4 at weight 1 each sum to 6, and 6 / 2 = 3. Channels without weight keep io,
// and so does the whole pose when the total is 0.
void AnimationBindings::ResolveOver(const AnimationPose& sum, AnimationPose& io) const {
    const float total = sum.totalWeight;
    if (total <= 0.0f) return;
    const float inv = 1.0f / total;
    for (size_t i = 0; i < transforms.size(); ++i) {
        if (float w = sum.positionWeight[i]; w > 0.0f) {
            // The clamp keeps the base from being subtracted if a channel's weight comes out above
            // the total.
            float rest = Mathf::Max(0.0f, total - w);
            io.position[i] = (sum.position[i] + io.position[i] * rest) * inv;
        }
        if (float w = sum.rotationWeight[i]; w > 0.0f) {
            float rest = Mathf::Max(0.0f, total - w);
            Quaternion b = io.rotation[i];
            const Quaternion& a = sum.rotation[i];
            // If the base lies on the opposite hemisphere its share is added with the sign turned,
            // so that the two do not cancel. No division by the total is needed here, because
            // normalising removes the scale.
            if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f) rest = -rest;
            io.rotation[i] = Quaternion(a.x + b.x * rest, a.y + b.y * rest, a.z + b.z * rest, a.w + b.w * rest).Normalized();
        }
        if (float w = sum.scaleWeight[i]; w > 0.0f) {
            float rest = Mathf::Max(0.0f, total - w);
            io.scale[i] = (sum.scale[i] + io.scale[i] * rest) * inv;
        }
    }
    for (size_t i = 0; i < properties.size(); ++i) {
        if (float w = sum.propertyWeight[i]; w > 0.0f) {
            float rest = Mathf::Max(0.0f, total - w);
            io.property[i] = (sum.property[i] + io.property[i] * rest) * inv;
        }
    }
}

// Takes a snapshot of plain pointers with null for targets that are gone. It must be taken again
// once an object may have died; Animation does so when the hierarchy epoch moves.
void AnimationBindings::LiveTargets(std::vector<Transform*>& out) const {
    out.resize(transforms.size());
    for (size_t i = 0; i < transforms.size(); ++i) out[i] = transforms[i].target.get();
}

// Blends over the object's present values instead of a prepared base, and reads only the
// transforms it needs. live must hold one entry for each slot.
void AnimationBindings::ResolveOverCurrent(const AnimationPose& sum, const std::vector<Transform*>& live,
                                           AnimationPose& out) const {
    const float total = sum.totalWeight;
    // With nothing summed the pose is simply the object as it stands, so writing it changes
    // nothing.
    if (total <= 0.0f) {
        ReadCurrent(out);
        return;
    }
    const float inv = 1.0f / total;
    // What ReadCurrent followed by ResolveOver gives, value for value. A channel the clips cover
    // whole takes nothing from the transform: its share (sum + current * 0) is the sum itself,
    // since a sum built up from +0 is never -0. Only the channels some clip leaves partly or
    // wholly alone read the transform.
    for (size_t i = 0; i < transforms.size(); ++i) {
        const TransformSlot& ts = transforms[i];
        const Transform* t = live[i];
        // Channel and total weights are added up from the same numbers in the same order, so a
        // channel keyed by each clip reaches the total exactly and no tolerance is needed.
        if (float w = sum.positionWeight[i]; w >= total) {
            out.position[i] = sum.position[i] * inv;
        } else {
            const Vector3 current = t ? t->localPosition() : ts.defaultPosition;
            out.position[i] = w > 0.0f ? (sum.position[i] + current * Mathf::Max(0.0f, total - w)) * inv : current;
        }
        if (float w = sum.rotationWeight[i]; w >= total) {
            out.rotation[i] = sum.rotation[i].Normalized();
        } else {
            const Quaternion b = t ? t->localRotation() : ts.defaultRotation;
            if (w > 0.0f) {
                float rest = Mathf::Max(0.0f, total - w);
                const Quaternion& a = sum.rotation[i];
                if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f) rest = -rest;
                out.rotation[i] =
                    Quaternion(a.x + b.x * rest, a.y + b.y * rest, a.z + b.z * rest, a.w + b.w * rest).Normalized();
            } else {
                out.rotation[i] = b;
            }
        }
        if (float w = sum.scaleWeight[i]; w >= total) {
            out.scale[i] = sum.scale[i] * inv;
        } else {
            const Vector3 current = t ? t->localScale() : ts.defaultScale;
            out.scale[i] = w > 0.0f ? (sum.scale[i] + current * Mathf::Max(0.0f, total - w)) * inv : current;
        }
    }
    for (size_t i = 0; i < properties.size(); ++i) {
        // Fields are read even when the clips cover them whole, which gives the same arithmetic as
        // WriteSingle, including for a current value that is not finite.
        const float current = readProperty(properties[i]);
        if (float w = sum.propertyWeight[i]; w > 0.0f) {
            float rest = Mathf::Max(0.0f, total - w);
            out.property[i] = (sum.property[i] + current * rest) * inv;
        } else {
            out.property[i] = current;
        }
    }
}

// Lays one resolved pose over another. An empty mask means full weight everywhere; otherwise it
// needs an entry for each slot, and 0 leaves that slot of base alone.
void AnimationBindings::Mix(const AnimationPose& layer, float weight, const std::vector<float>& transformMask,
                            const std::vector<float>& propertyMask, bool additive, AnimationPose& base) const {
    if (weight <= 0.0f) return;
    for (size_t i = 0; i < transforms.size(); ++i) {
        float w = weight * (transformMask.empty() ? 1.0f : transformMask[i]);
        if (w <= 0.0f) continue;
        const TransformSlot& ts = transforms[i];
        if (additive) {
            // An additive layer counts by its distance from the default: with default 1, layer 3
            // and w 0.5 the base moves by 1. A layer that equals the default changes nothing.
            base.position[i] += (layer.position[i] - ts.defaultPosition) * w;
            // The turn from the default to the layer's rotation, in the bone's own frame. It is
            // scaled by going only part of the way from identity and applied after the base.
            Quaternion delta = ts.defaultRotation.Inverse() * layer.rotation[i];
            base.rotation[i] = (base.rotation[i] * Quaternion::Slerp(Quaternion::identity(), delta, w)).Normalized();
            base.scale[i] += (layer.scale[i] - ts.defaultScale) * w;
        } else {
            base.position[i] = Vector3::LerpUnclamped(base.position[i], layer.position[i], w);
            base.rotation[i] = Quaternion::Lerp(base.rotation[i], layer.rotation[i], w);
            base.scale[i] = Vector3::LerpUnclamped(base.scale[i], layer.scale[i], w);
        }
    }
    for (size_t i = 0; i < properties.size(); ++i) {
        float w = weight * (propertyMask.empty() ? 1.0f : propertyMask[i]);
        if (w <= 0.0f) continue;
        if (additive) base.property[i] += (layer.property[i] - properties[i].defaultValue) * w;
        else base.property[i] = Mathf::LerpUnclamped(base.property[i], layer.property[i], w);
    }
}

// Looks each target up as it goes, so it needs no snapshot. With bones false just the fields are
// written.
void AnimationBindings::Write(const AnimationPose& out, bool bones) const {
    if (bones && !transforms.empty())
        WriteBones(out, [this](size_t i) { return transforms[i].target.get(); });
    WriteProperties(out);
}

// For a caller that already has the snapshot from LiveTargets; it must match the present slots.
void AnimationBindings::Write(const AnimationPose& out, const std::vector<Transform*>& live) const {
    if (!transforms.empty()) WriteBones(out, [&live](size_t i) { return live[i]; });
    WriteProperties(out);
}

// Both Write overloads share this loop and differ only in how target finds the transform for a
// slot. Null targets are skipped.
template <class Target>
void AnimationBindings::WriteBones(const AnimationPose& out, Target target) const {
    // The whole skeleton is written, then each changed subtree marked once.
    static thread_local std::vector<Transform*> written;
    // The list outlives the call, so without this the previous object's transforms would be marked
    // again.
    written.clear();
    for (size_t i = 0; i < transforms.size(); ++i) {
        const TransformSlot& ts = transforms[i];
        Transform* t = target(i);
        if (!t) continue;
        bool changed = false;
        // Only channels that were asked for are assigned. The pose has values for the others too,
        // but writing them would overwrite what the game sets there.
        if (ts.channels & kPosition) changed |= t->AssignLocalPosition(out.position[i]);
        if (ts.channels & kRotation) changed |= t->AssignLocalRotation(out.rotation[i]);
        if (ts.channels & kScale) changed |= t->AssignLocalScale(out.scale[i]);
        if (changed) written.push_back(t);
    }
    Transform::MarkChanged(written);
}

// Writes each property slot, keyed or not, so out must hold real values throughout. ReadCurrent,
// FillDefaults and ResolveOverCurrent fill them all; ResolveOver alone does not.
void AnimationBindings::WriteProperties(const AnimationPose& out) const {
    for (size_t i = 0; i < properties.size(); ++i) writeProperty(properties[i], out.property[i]);
}

}  // namespace engine
