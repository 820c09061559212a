#pragma once
// A keyframed clip: local pose curves per transform path, float curves for reflected fields,
// events, a length and a wrap mode. Loaded from content files (docs/animation-formats.md: JSON as
// people and tests write it, or the binary form the content build writes) or built in code.
// Immutable once loaded: many Animators share one clip.
#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationEvent.h"
#include "engine/animation/BoneTrack.h"
#include "engine/animation/PropertyCurve.h"
#include "engine/animation/WrapMode.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class AnimationClip {
public:
    std::string name;
    float length = 1.0f;               // s, > 0
    WrapMode wrapMode = WrapMode::Once;
    // Path of the track whose horizontal travel and yaw become root motion ("" = none): the
    // pose keeps that bone over its start spot and the Animator hands the travel to the object.
    std::string rootMotionPath;
    std::vector<BoneTrack> tracks;
    std::vector<PropertyCurve> curves;
    std::vector<AnimationEvent> events;  // sorted by time

    bool isLooping() const { return wrapMode == WrapMode::Loop; }
    int rootMotionTrack() const { return rootTrack_; }

    // Call after building or editing a clip in code: sorts events, aligns rotation hemispheres,
    // finds the root track, and checks lengths. Diagnostics name the clip.
    void Finish();

    // Local time (0..length) for an unwrapped play time.
    float WrapTime(double t) const;

    // Visits every event whose time lies in the play interval, once per pass: (from, to] when
    // moving forward, [to, from) backward, and both ends when includeFrom (the first update
    // after a start). Times are unwrapped play seconds; looping clips repeat their events per
    // loop. At most maxPasses loops are walked in one call (a pathological speed cannot hang).
    void ForEachEvent(double from, double to, bool includeFrom, const std::function<void(const AnimationEvent&)>& fn) const;

    // Root travel between two unwrapped play times, in the space of the root track's parent:
    // horizontal position change expressed in the root's starting heading, and yaw change in
    // degrees. Loops are walked segment by segment.
    void RootMotionDelta(double from, double to, Vector3& deltaPosition, float& deltaYaw) const;
    // The root track's pose at local time t with its travel removed (x/z at the start spot,
    // yaw at the start heading).
    void StripRootMotion(float t, Vector3& position, Quaternion& rotation) const;

    static std::shared_ptr<AnimationClip> Parse(const std::string& jsonText, const std::string& file,
                                                std::string& error);

    // Binary form: a versioned header ("BRAWLCLP"), then the clip as read from its JSON and before
    // Finish, so loading it and finishing gives exactly what the JSON gives. A wrong header or
    // version, a size that does not match, or a section that does not fit is refused, naming
    // the file; nothing is read past the end.
    static constexpr std::string_view kBinaryMagic{"BRAWLCLP", 8};
    static constexpr uint32_t kBinaryVersion = 1;
    static bool IsBinary(std::string_view bytes) { return bytes.substr(0, kBinaryMagic.size()) == kBinaryMagic; }
    // Either form, told apart by the first bytes.
    static std::shared_ptr<AnimationClip> Load(std::string_view bytes, const std::string& file, std::string& error);
    static std::shared_ptr<AnimationClip> ParseBinary(std::string_view bytes, const std::string& file, std::string& error);
    // The content build's step: JSON text in, binary bytes out (empty, with the reason, on a bad clip).
    static std::string JsonToBinary(const std::string& jsonText, const std::string& file, std::string& error);

    static constexpr int maxPasses = 64;

private:
    static std::shared_ptr<AnimationClip> ParseUnfinished(const std::string& jsonText, const std::string& file,
                                                          std::string& error);
    std::string WriteBinary() const;
    void RootPoseAt(float t, Vector3& p, float& yaw) const;
    int rootTrack_ = -1;
};

}  // namespace engine
