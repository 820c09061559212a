#pragma once
// What a set of clips animates below one object: each transform path and property curve is
// resolved once, when the object binds its clips, to a slot; sampling then writes slots by
// index. The bind pose (the values found at bind time) fills channels a clip leaves alone.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationPose.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

class AnimationBindings {
public:
    enum Channel : uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };

    struct TransformSlot {
        Ref<Transform> target;
        std::string path;
        Vector3 defaultPosition;
        Quaternion defaultRotation;
        Vector3 defaultScale;
        uint8_t channels = 0;  // Channel bits some clip animates
    };
    enum class PropertyKind { Float, Double, LocalPosition, LocalScale, LocalEulerAngles, AnimatorParameter };
    struct PropertySlot {
        Ref<Component> owner;
        PropertyKind kind = PropertyKind::Float;
        void* address = nullptr;  // Float / Double
        int component = 0;        // 0..2 for the Transform kinds; the parameter index for AnimatorParameter
        float defaultValue = 0.0f;
        std::string label;        // "Panel/Image.color.a", for diagnostics
    };
    struct ClipMap {
        std::vector<int> trackSlot;  // per clip track, -1 when its path is missing
        std::vector<int> curveSlot;  // per property curve, -1 when unresolved
        // For writing the clip alone (WriteSingle), filled by Build: the transform slots none of
        // its tracks key, the curve keying each property slot (-1: none), and whether no slot
        // is keyed twice (two tracks or curves on one path add up, which only the sums do).
        std::vector<int> unkeyedSlots;
        std::vector<int> propertyCurve;
        size_t transformCount = 0;  // slots when the map was made (Keep adds more)
        bool writesAlone = true;
    };

    std::vector<TransformSlot> transforms;
    std::vector<PropertySlot> properties;
    std::vector<ClipMap> clipMaps;  // same order as the clips given to Build

    // Resolves every clip's tracks and curves below root. Paths that do not resolve get one
    // warning each naming the owner, the clip and the path, and are skipped from then on.
    void Build(GameObject* root, const std::vector<const AnimationClip*>& clips, const std::string& owner);
    void Clear();
    // Makes sure a transform is written every pass on the given channels (from the bind pose
    // when no clip animates it), as a humanoid's bones must be before IK bends them again.
    int Keep(Transform* t, const std::string& path, uint8_t channels);
    // Slot of a transform, -1 when no clip animates it.
    int SlotOf(const Transform* t) const;

    // Adds the clip sampled at local time t, times weight. With stripRoot the clip's root-motion
    // track keeps its start spot and heading (its travel is read separately). Without bones only
    // the property curves are sampled (a pass that leaves the skeleton where it is).
    void Accumulate(const AnimationClip& clip, int clipIndex, float t, float weight, bool stripRoot,
                    AnimationPose& sum, bool bones = true) const;

    void FillDefaults(AnimationPose& out) const;
    void ReadCurrent(AnimationPose& out) const;
    // inOut becomes the weighted average of sum, with the share no clip wrote taken from inOut.
    void ResolveOver(const AnimationPose& sum, AnimationPose& inOut) const;
    // The slots' transforms as they stand (null where one is gone), looked up once for a pass
    // that reads and then writes them with nothing run in between.
    void LiveTargets(std::vector<Transform*>& out) const;
    // ReadCurrent then ResolveOver in one pass, reading a transform only where the clips leave
    // some share of a channel to it.
    void ResolveOverCurrent(const AnimationPose& sum, const std::vector<Transform*>& live, AnimationPose& out) const;
    // Blends layer into base by weight; masks (per slot, 0..1) may be empty for "everything".
    // Additive layers add their difference from the bind pose instead.
    void Mix(const AnimationPose& layer, float weight, const std::vector<float>& transformMask,
             const std::vector<float>& propertyMask, bool additive, AnimationPose& base) const;
    // One clip alone at weight 1 written straight from its keys at local time t: value for
    // value what Accumulate (weight 1, root kept), ResolveOverCurrent and Write give, without
    // the sums. False, with nothing done, for a clip map that needs them (writesAlone unset).
    bool WriteSingle(const AnimationClip& clip, int clipIndex, float t, const std::vector<Transform*>& live) const;
    // Writes the animated channels of out to the transforms (unless bones is false) and fields.
    void Write(const AnimationPose& out, bool bones = true) const;
    // The same onto transforms LiveTargets looked up.
    void Write(const AnimationPose& out, const std::vector<Transform*>& live) const;

private:
    template <class Target>
    void WriteBones(const AnimationPose& out, Target target) const;
    void WriteProperties(const AnimationPose& out) const;
    int TransformSlotFor(GameObject* root, const std::string& path, const std::string& owner, const AnimationClip& clip);
    int PropertySlotFor(GameObject* root, const PropertyCurve& curve, const std::string& owner, const AnimationClip& clip);
};

}  // namespace engine
