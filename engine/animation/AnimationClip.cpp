/*
 * Turns animation clips from JSON or from a compact binary form into AnimationClip objects, and
 * answers questions about their time, events and root motion. Load looks at the bytes and hands
 * them to ParseBinary or Parse; both check every field, report a fault as file, place and reason,
 * and end in Finish. Finish must run before a clip is played: it sorts events, evens out rotation
 * keys and sets rootTrack_, on which the event and root-motion methods rely. JsonToBinary skips
 * Finish, so the stored data is as it was read and the finishing happens when the binary is
 * loaded.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/BinaryStream.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {

using nlohmann::json;

// Reading stops at the first fault; the message names where in the file it is.
struct Reader {
    // Empty means no fault so far; the loops in ParseUnfinished test it to stop, and its last step
    // turns a non-empty text into a null result.
    std::string error;
    // Returns false in every case, so a reader can report and leave in one statement. A later call
    // leaves the first message in place, since that one names the real cause.
    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where + ": " + what;
        return false;
    }
};

// The type is tested first because get<double> throws on anything but a number. The test is made
// on the double, so a value may still shrink to 0 when it is later stored as a float.
bool finiteNumber(const json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// Requires exactly n entries. On a fault out may already hold the entries before the bad one, so
// callers must drop the whole result when this returns false.
bool readFloats(const json& j, int n, float* out, Reader& r, const std::string& where) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        return r.Fail(where, "expected a list of " + std::to_string(n) + " numbers, got " + j.dump());
    for (int i = 0; i < n; ++i) {
        if (!finiteNumber(j[i])) return r.Fail(where, "expected a finite number, got " + j[i].dump());
        out[i] = j[i].get<float>();
    }
    return true;
}

// The setting is handed down: the file's value is the default for its tracks and curves, and each
// of those may override it. An absent key keeps the inherited value; anything but the two exact
// spellings, a number included, is a fault. The result matters only where no explicit tangents are
// given.
bool readInterpolation(const json& owner, bool inherited, bool& linear, Reader& r, const std::string& where) {
    linear = inherited;
    auto it = owner.find("interpolation");
    if (it == owner.end()) return true;
    if (*it == "Linear") linear = true;
    else if (*it == "Hermite") linear = false;
    else return r.Fail(where + ".interpolation", "expected \"Hermite\" or \"Linear\", got " + it->dump());
    return true;
}

// Reads one channel: N is 3 for position and scale, 4 for rotation quaternions. Keys are checked
// and stored first, since the tangents are either read against their number or worked out from
// them.
template <int N>
bool readTrack(const json& j, KeyTrack<N>& track, bool linear, bool euler, Reader& r, const std::string& where) {
    if (!j.is_object()) return r.Fail(where, "expected an object with times and values");
    auto times = j.find("times");
    auto values = j.find(euler ? "euler" : "values");
    if (times == j.end() || !times->is_array() || times->empty())
        return r.Fail(where + ".times", "expected a non-empty list of times");
    if (values == j.end() || !values->is_array() || values->size() != times->size())
        return r.Fail(where + (euler ? ".euler" : ".values"), "expected one value per time");
    const int n = static_cast<int>(times->size());
    track.times.resize(n);
    // Values lie flat, N floats per key: component c of key k is at k * N + c, so key 2 of a
    // rotation starts at index 8.
    track.values.resize(static_cast<size_t>(n) * N);
    for (int k = 0; k < n; ++k) {
        const json& t = (*times)[k];
        if (!finiteNumber(t)) return r.Fail(where + ".times", "expected a finite number, got " + t.dump());
        track.times[k] = t.get<float>();
        // Written as a negated "greater" so that equal times fail too. The comparison is on the
        // stored floats: 1.0 and 1.00000001 differ in the text but become the same float and are
        // refused, which keeps every segment between two keys longer than zero.
        if (k > 0 && !(track.times[k] > track.times[k - 1]))
            return r.Fail(where + ".times", "times must increase (key " + std::to_string(k) + ")");
        std::string at = where + ".values[" + std::to_string(k) + "]";
        // Compiled only for four-component tracks, because the conversion writes o[3], which would
        // run into the next key of a three-component one.
        if constexpr (N == 4) {
            if (euler) {
                float e[3];
                if (!readFloats((*values)[k], 3, e, r, where + ".euler[" + std::to_string(k) + "]")) return false;
                Quaternion q = Quaternion::Euler(e[0], e[1], e[2]);
                float* o = &track.values[k * 4];
                o[0] = q.x, o[1] = q.y, o[2] = q.z, o[3] = q.w;
                continue;
            }
        }
        if (!readFloats((*values)[k], N, &track.values[k * N], r, at)) return false;
    }
    auto in = j.find("inTangents");
    auto out = j.find("outTangents");
    if ((in == j.end()) != (out == j.end()))
        return r.Fail(where, "inTangents and outTangents come together");
    // Explicit tangents win over the interpolation setting. They have N numbers per key, so a
    // rotation given as euler angles still needs four per tangent, in quaternion components.
    if (in != j.end()) {
        if (!in->is_array() || !out->is_array() || static_cast<int>(in->size()) != n ||
            static_cast<int>(out->size()) != n)
            return r.Fail(where, "expected one in and one out tangent per key");
        track.inTangents.resize(track.values.size());
        track.outTangents.resize(track.values.size());
        for (int k = 0; k < n; ++k) {
            if (!readFloats((*in)[k], N, &track.inTangents[k * N], r, where + ".inTangents[" + std::to_string(k) + "]") ||
                !readFloats((*out)[k], N, &track.outTangents[k * N], r, where + ".outTangents[" + std::to_string(k) + "]"))
                return false;
        }
    } else if (linear) {
        track.SetLinearTangents();
    } else {
        track.SetSmoothTangents();
    }
    return true;
}

// Reads the keys of a property curve, each a list of two numbers, or of four when it brings its
// own tangents; the two forms may be mixed in one curve.
bool readCurve(const json& j, AnimationCurve& curve, bool linear, Reader& r, const std::string& where) {
    if (!j.is_array() || j.empty()) return r.Fail(where, "expected a non-empty list of [time, value] keys");
    bool explicitTangents = false;
    for (size_t k = 0; k < j.size(); ++k) {
        const json& key = j[k];
        std::string at = where + "[" + std::to_string(k) + "]";
        if (!key.is_array() || (key.size() != 2 && key.size() != 4))
            return r.Fail(at, "expected [time, value] or [time, value, inTangent, outTangent]");
        float f[4] = {0, 0, 0, 0};
        if (!readFloats(key, static_cast<int>(key.size()), f, r, at)) return false;
        if (k > 0 && !(f[0] > curve.keys.back().time)) return r.Fail(at, "times must increase");
        curve.keys.push_back({f[0], f[1], f[2], f[3]});
        // A single four-number key makes the whole curve explicit: no tangents are worked out, and
        // its two-number keys keep the zeros from f, which makes them flat.
        if (key.size() == 4) explicitTangents = true;
    }
    if (!explicitTangents) {
        if (linear) curve.SetLinearTangents();
        else curve.SetSmoothTangents();
    }
    return true;
}

// Reads one event with at most one argument. The time is only checked to be finite here; Finish
// moves it into the clip, whose length this function does not know.
bool readEvent(const json& j, AnimationEvent& e, Reader& r, const std::string& where) {
    if (!j.is_object()) return r.Fail(where, "expected an object with time and function");
    auto t = j.find("time");
    auto f = j.find("function");
    if (t == j.end() || !finiteNumber(*t)) return r.Fail(where + ".time", "expected a finite number");
    if (f == j.end() || !f->is_string() || f->get<std::string>().empty())
        return r.Fail(where + ".function", "expected an operation name");
    e.time = t->get<float>();
    e.functionName = f->get<std::string>();
    // Each argument kind found overwrites e.argument, so the count is what reveals a second one.
    // With none, the argument keeps its initial state, which WriteBinary stores as ArgTag::None.
    int args = 0;
    if (auto a = j.find("int"); a != j.end()) {
        // A number written as 1.0 is not an integer to the JSON library and is refused here, while
        // "float" accepts 1 as well as 1.0.
        if (!a->is_number_integer()) return r.Fail(where + ".int", "expected an integer");
        e.argument = a->get<int>(), ++args;
    }
    if (auto a = j.find("float"); a != j.end()) {
        if (!finiteNumber(*a)) return r.Fail(where + ".float", "expected a finite number");
        e.argument = a->get<float>(), ++args;
    }
    if (auto a = j.find("string"); a != j.end()) {
        if (!a->is_string()) return r.Fail(where + ".string", "expected a string");
        e.argument = a->get<std::string>(), ++args;
    }
    if (auto a = j.find("bool"); a != j.end()) {
        if (!a->is_boolean()) return r.Fail(where + ".bool", "expected true or false");
        e.argument = a->get<bool>(), ++args;
    }
    if (args > 1) return r.Fail(where, "an event takes at most one argument");
    return true;
}

// Heading in degrees around the up axis, taken from where the rotation points the forward vector:
// forward turned to +x gives 90, to -x gives -90.
float yawOf(const Quaternion& q) {
    Vector3 f = q * Vector3::forward();
    // When forward points almost straight up or down, its flat part is shorter than 1e-6 and its
    // direction is only rounding noise, so the heading counts as 0.
    if (f.x * f.x + f.z * f.z < 1e-12f) return 0.0f;
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

// The initialiser exists for its side effect: the loader is registered while static objects are
// set up. The order of that set-up across source files is not fixed by the language, so
// RegisterLoader must work without relying on another file's statics being ready.
const bool g_loaderRegistered = [] {
    Assets::RegisterLoader<AnimationClip>([](const std::string& path, std::string& error) -> std::shared_ptr<AnimationClip> {
        auto bytes = Content::ReadText(path, &error);
        if (!bytes) return nullptr;
        return AnimationClip::Load(*bytes, path, error);
    });
    return true;
}();

}  // namespace

// Brings a parsed clip into the state that playback relies on. Works on the clip's own data in
// place, and must run again if tracks, events, length or rootMotionPath change afterwards.
void AnimationClip::Finish() {
    // WrapTime and the loop counts divide by length. ParseUnfinished checks it as a double, so a
    // length of 1e-60 passes there and becomes 0 as a float; this catches it.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        Diag::Error("animation clip '" + name + "': length " + std::to_string(length) + " is not positive; 1 s used");
        length = 1.0f;
    }
    // ForEachEvent walks this order forwards or backwards without sorting. The stable sort keeps
    // events of equal time in the order the file lists them.
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    for (auto& e : events) {
        // ForEachEvent looks only at times inside the clip's passes, so an event beyond the end
        // could be missed. In a 2 s clip an event at 2.5 moves to 2. Clamping sorted times cannot
        // put them out of order, so no second sort is needed.
        if (e.time < 0.0f || e.time > length) {
            Diag::Warning("animation clip '" + name + "': event '" + e.functionName + "' at " +
                          std::to_string(e.time) + " s lies outside the clip; moved to its edge");
            e.time = Mathf::Clamp(e.time, 0.0f, length);
        }
    }
    for (auto& t : tracks) {
        // Keys are kept unit length (sampling relies on it), and neighbouring keys on one
        // hemisphere: opposite signs would interpolate the long way round.
        auto& v = t.rotation.values;
        for (size_t k = 0; k + 3 < v.size(); k += 4) {
            Quaternion q = Quaternion(v[k], v[k + 1], v[k + 2], v[k + 3]).Normalized();
            v[k] = q.x, v[k + 1] = q.y, v[k + 2] = q.z, v[k + 3] = q.w;
        }
        // Each key is compared with the one before it, which has already been settled, so one pass
        // carries the sign through the whole track. Keys (0,0,0,1) and (0,0,0,-1) are the same
        // rotation with dot product -1; the second becomes (0,0,0,1).
        for (size_t k = 4; k < v.size(); k += 4) {
            float d = v[k] * v[k - 4] + v[k + 1] * v[k - 3] + v[k + 2] * v[k - 2] + v[k + 3] * v[k - 1];
            if (d < 0.0f) {
                for (int c = 0; c < 4; ++c) v[k + c] = -v[k + c];
                // A negated value has a negated slope, so the tangents must change sign with their
                // key or the curve would leave it in the wrong direction.
                if (!t.rotation.inTangents.empty())
                    for (int c = 0; c < 4; ++c) {
                        t.rotation.inTangents[k + c] = -t.rotation.inTangents[k + c];
                        t.rotation.outTangents[k + c] = -t.rotation.outTangents[k + c];
                    }
            }
        }
        t.position.Prepare();
        t.rotation.Prepare();
        t.scale.Prepare();
        // Reached with missing tangents when a binary file stores none for a channel, which
        // readKeys allows. Comes after the sign pass so that the slopes are taken between the
        // aligned keys.
        if (t.rotation.inTangents.size() != v.size()) t.rotation.SetSmoothTangents();
        if (t.position.inTangents.size() != t.position.values.size()) t.position.SetSmoothTangents();
        if (t.scale.inTangents.size() != t.scale.values.size()) t.scale.SetSmoothTangents();
    }
    // The tools bake every bone of a clip on one time line; a track whose times are exactly the
    // first keyed track's shares its segment search when the clip is sampled.
    const std::vector<float>* timeline = nullptr;
    for (auto& t : tracks) {
        // The first channel with more than one key sets the time line; a constant channel with a
        // single key has no segment to share. The pointer refers into tracks, so the list must not
        // change before the flags below are set.
        for (auto* k : {&t.position.times, &t.rotation.times, &t.scale.times})
            if (!timeline && k->size() > 1) timeline = k;
    }
    for (auto& t : tracks) {
        t.position.onClipTimeline = timeline && t.position.times == *timeline;
        t.rotation.onClipTimeline = timeline && t.rotation.times == *timeline;
        t.scale.onClipTimeline = timeline && t.scale.times == *timeline;
    }
    // Cleared first, so that -1 stands for "no root motion" whatever an earlier run left. If
    // several tracks carry the path, the last one is used.
    rootTrack_ = -1;
    if (!rootMotionPath.empty()) {
        for (size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].path == rootMotionPath) rootTrack_ = static_cast<int>(i);
        if (rootTrack_ < 0)
            Diag::Warning("animation clip '" + name + "': root motion names '" + rootMotionPath +
                          "', which the clip has no track for; no root motion");
    }
}

// Maps any playback time into 0..length. For a looping clip of 2 s, 5 gives 1 and -0.5 gives 1.5,
// because floor rounds down below zero as well; exactly 4 gives 0, not 2. The clamp removes
// rounding that lands just outside. Other clips hold their first or last moment.
float AnimationClip::WrapTime(double t) const {
    if (isLooping()) {
        double w = t - std::floor(t / length) * length;
        return static_cast<float>(std::clamp(w, 0.0, static_cast<double>(length)));
    }
    return static_cast<float>(std::clamp(t, 0.0, static_cast<double>(length)));
}

// Calls fn for each event passed while time moves from one value to the other, in the order it is
// passed, also when playing backwards. Times are unwrapped: for a looping clip they keep growing
// over the passes. The end is included and the start is not, unless includeFrom is set, so that
// consecutive updates sharing a boundary do not fire its event twice.
void AnimationClip::ForEachEvent(double from, double to, bool includeFrom,
                                 const std::function<void(const AnimationEvent&)>& fn) const {
    if (events.empty()) return;
    const double len = length;
    // A clip that does not loop has only one pass. Once both times lie beyond its end they clamp
    // to the same value, and the next test returns without firing again.
    if (!isLooping()) {
        from = std::clamp(from, 0.0, len);
        to = std::clamp(to, 0.0, len);
    }
    if (from == to && !includeFrom) return;
    const bool forward = to >= from;
    const double lo = forward ? from : to, hi = forward ? to : from;
    auto inRange = [&](double t) {
        if (forward) return (t > from || (includeFrom && t == from)) && t <= to;
        return (t < from || (includeFrom && t == from)) && t >= to;
    };
    if (!isLooping()) {
        if (forward) {
            for (const auto& e : events)
                if (inRange(e.time)) fn(e);
        } else {
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (inRange(it->time)) fn(*it);
        }
        return;
    }
    // Pass k covers k * len up to (k + 1) * len, with negative numbers before time 0. For len 2,
    // moving from 1.0 to 4.5 visits passes 0 to 2; an event at 0.5 has the times 0.5, 2.5 and 4.5,
    // and fires for the last two.
    long first = static_cast<long>(std::floor(lo / len));
    long last = static_cast<long>(std::floor(hi / len));
    // Bounds the work of one huge time step. The passes kept are the first in the direction of
    // play: the lowest numbers going forward, the highest going backward.
    if (last - first >= maxPasses) {
        Diag::Warning("animation clip '" + name + "': " + std::to_string(last - first) +
                      " loops in one update; events of the first " + std::to_string(maxPasses) + " fired");
        if (forward) last = first + maxPasses - 1;
        else first = last - maxPasses + 1;
    }
    if (forward) {
        for (long k = first; k <= last; ++k)
            for (const auto& e : events)
                if (inRange(e.time + static_cast<double>(k) * len)) fn(e);
    } else {
        for (long k = last; k >= first; --k)
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (inRange(it->time + static_cast<double>(k) * len)) fn(*it);
    }
}

// Gives the root track's place on the ground and its heading at clip time t. Height, pitch and
// roll are left out, so they stay in the bones. Callers must have checked that rootTrack_ is not
// negative.
void AnimationClip::RootPoseAt(float t, Vector3& p, float& yaw) const {
    const BoneTrack& tr = tracks[rootTrack_];
    // Starts as the identity; position fills only the first three entries, rotation all four. A
    // channel without keys gives the zero position or heading set before its test.
    float v[4] = {0, 0, 0, 1};
    p = Vector3::zero();
    if (!tr.position.empty()) {
        tr.position.Evaluate(t, v);
        p = {v[0], 0.0f, v[2]};
    }
    yaw = 0.0f;
    if (!tr.rotation.empty()) {
        tr.rotation.Evaluate(t, v);
        yaw = yawOf(Quaternion(v[0], v[1], v[2], v[3]).Normalized());
    }
}

// Travel and turn of the root between two unwrapped times, expressed relative to the heading at
// from, so the caller can apply it to an object facing any way. Zero without a root track.
void AnimationClip::RootMotionDelta(double from, double to, Vector3& deltaPosition, float& deltaYaw) const {
    deltaPosition = Vector3::zero();
    deltaYaw = 0.0f;
    if (rootTrack_ < 0 || from == to) return;
    const double len = length;
    // One segment inside a single pass: travel seen from the heading at its start.
    auto segment = [&](float s, float e) {
        Vector3 ps, pe;
        float ys, ye;
        RootPoseAt(s, ps, ys);
        RootPoseAt(e, pe, ye);
        // Undoing the heading at the start of the segment makes the travel local. The next line
        // turns it by the yaw gathered so far: if the first pass ended 90 degrees round, the
        // second pass's travel is added turned by 90 degrees. The yaw must therefore be updated
        // after the position.
        Vector3 local = Quaternion::AngleAxis(-ys, Vector3::up()) * (pe - ps);
        deltaPosition += Quaternion::AngleAxis(deltaYaw, Vector3::up()) * local;
        deltaYaw += Mathf::DeltaAngle(ys, ye);
    };
    if (!isLooping()) {
        // Time outside the clip adds no travel, since both ends clamp to the same edge.
        segment(static_cast<float>(std::clamp(from, 0.0, len)), static_cast<float>(std::clamp(to, 0.0, len)));
        return;
    }
    const bool forward = to > from;
    long kFrom = static_cast<long>(std::floor(from / len));
    long kTo = static_cast<long>(std::floor(to / len));
    // A backward pass that lands exactly on a loop start belongs to the pass above it.
    float wFrom = WrapTime(from), wTo = WrapTime(to);
    // Each loop is cut where the root jumps back to its start, so that jump is not counted as
    // travel. With length 1, from 0.5 to 2.25 crosses two loop starts and gives the segments 0.5
    // to 1, 0 to 1 and 0 to 0.25. Beyond maxPasses the extra full loops are dropped.
    if (forward) {
        long passes = std::min<long>(kTo - kFrom, maxPasses);
        if (passes == 0) return segment(wFrom, wTo);
        segment(wFrom, length);
        for (long k = 1; k < passes; ++k) segment(0.0f, length);
        segment(0.0f, wTo);
    } else {
        // The mirror image: play runs down to 0, then on from the end of the pass before. From
        // 2.25 to 0.5 gives 0.25 to 0, 1 to 0 and 1 to 0.5.
        long passes = std::min<long>(kFrom - kTo, maxPasses);
        if (passes == 0) return segment(wFrom, wTo);
        segment(wFrom, 0.0f);
        for (long k = 1; k < passes; ++k) segment(length, 0.0f);
        segment(length, wTo);
    }
}

// Takes out of a sampled root pose the part that RootMotionDelta reports, so it is not applied
// twice. Only x, z and the heading return to their values at time 0; position.y and the tilt stay
// as sampled.
void AnimationClip::StripRootMotion(float t, Vector3& position, Quaternion& rotation) const {
    if (rootTrack_ < 0) return;
    Vector3 p0;
    float y0, yt;
    Vector3 pt;
    RootPoseAt(0.0f, p0, y0);
    RootPoseAt(t, pt, yt);
    position.x = p0.x;
    position.z = p0.z;
    // The correction is multiplied on the left so that it turns about the vertical axis of the
    // parent space, not the bone's own tilted one. A heading of 30 at t with 10 at the start is
    // turned by -20.
    rotation = Quaternion::AngleAxis(Mathf::DeltaAngle(yt, y0), Vector3::up()) * rotation;
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& jsonText, const std::string& file,
                                                    std::string& error) {
    auto clip = ParseUnfinished(jsonText, file, error);
    if (clip) clip->Finish();
    return clip;
}

// Builds a clip from JSON without calling Finish. Any fault gives null with error set, and the
// half-filled clip is dropped.
std::shared_ptr<AnimationClip> AnimationClip::ParseUnfinished(const std::string& jsonText, const std::string& file,
                                                              std::string& error) {
    // With exceptions switched off, a syntax error comes back as a discarded value, which the next
    // line tests.
    json j = json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file + ": not a JSON object";
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    Reader r;
    clip->name = j.value("name", std::string());
    // Without a slash, find_last_of gives npos and adding 1 wraps to 0, so the whole name is kept.
    // Only the last extension goes: "clips/hero.run.json" gives "hero.run".
    if (clip->name.empty()) {
        // The file name without folders and extension.
        std::string base = file.substr(file.find_last_of('/') + 1);
        clip->name = base.substr(0, base.find_last_of('.'));
    }
    auto len = j.find("length");
    if (len == j.end() || !finiteNumber(*len) || !(len->get<double>() > 0.0)) {
        error = file + ": length: expected a positive number of seconds";
        return nullptr;
    }
    clip->length = len->get<float>();
    if (auto w = j.find("wrapMode"); w != j.end()) {
        if (*w == "Loop") clip->wrapMode = WrapMode::Loop;
        else if (*w == "Once" || *w == "Clamp") clip->wrapMode = WrapMode::Once;
        else if (*w == "ClampForever") clip->wrapMode = WrapMode::ClampForever;
        else {
            error = file + ": wrapMode: expected \"Once\", \"Loop\" or \"ClampForever\", got " + w->dump();
            return nullptr;
        }
    }
    if (auto rm = j.find("rootMotion"); rm != j.end() && !rm->is_null()) {
        if (!rm->is_string()) {
            error = file + ": rootMotion: expected the path of the root track";
            return nullptr;
        }
        clip->rootMotionPath = rm->get<std::string>();
    }
    bool linear = false;
    if (!readInterpolation(j, false, linear, r, file)) {
        error = r.error;
        return nullptr;
    }
    if (auto tracks = j.find("tracks"); tracks != j.end()) {
        // No return is needed here: Fail fills r.error, which keeps this loop and the later
        // sections from running and leads to the common exit at the end.
        if (!tracks->is_array()) r.Fail(file + ": tracks", "expected a list");
        for (size_t i = 0; r.error.empty() && i < tracks->size(); ++i) {
            const json& t = (*tracks)[i];
            std::string where = file + ": tracks[" + std::to_string(i) + "]";
            BoneTrack track;
            bool trackLinear = linear;
            if (!t.is_object()) {
                r.Fail(where, "expected an object");
                break;
            }
            track.path = t.value("path", std::string());
            if (!readInterpolation(t, linear, trackLinear, r, where)) break;
            if (auto p = t.find("position"); p != t.end() && !readTrack(*p, track.position, trackLinear, false, r, where + ".position")) break;
            if (auto p = t.find("rotation"); p != t.end()) {
                // The form is told by the presence of the "euler" key, which wins if "values" is
                // there too.
                bool euler = p->is_object() && p->contains("euler");
                if (!readTrack(*p, track.rotation, trackLinear, euler, r, where + ".rotation")) break;
            }
            if (auto p = t.find("scale"); p != t.end() && !readTrack(*p, track.scale, trackLinear, false, r, where + ".scale")) break;
            clip->tracks.push_back(std::move(track));
        }
    }
    if (auto curves = j.find("curves"); r.error.empty() && curves != j.end()) {
        if (!curves->is_array()) r.Fail(file + ": curves", "expected a list");
        for (size_t i = 0; r.error.empty() && i < curves->size(); ++i) {
            const json& c = (*curves)[i];
            std::string where = file + ": curves[" + std::to_string(i) + "]";
            if (!c.is_object()) {
                r.Fail(where, "expected an object");
                break;
            }
            PropertyCurve pc;
            pc.path = c.value("path", std::string());
            pc.component = c.value("component", std::string());
            pc.field = c.value("field", std::string());
            // An empty path is accepted, but without a component and a field there is nothing the
            // curve could drive. ParseBinary holds to the same rule.
            if (pc.component.empty() || pc.field.empty()) {
                r.Fail(where, "expected a component type and a field name");
                break;
            }
            bool curveLinear = linear;
            if (!readInterpolation(c, linear, curveLinear, r, where)) break;
            auto keys = c.find("keys");
            if (keys == c.end()) {
                r.Fail(where + ".keys", "missing");
                break;
            }
            if (!readCurve(*keys, pc.curve, curveLinear, r, where + ".keys")) break;
            clip->curves.push_back(std::move(pc));
        }
    }
    if (auto events = j.find("events"); r.error.empty() && events != j.end()) {
        if (!events->is_array()) r.Fail(file + ": events", "expected a list");
        for (size_t i = 0; r.error.empty() && i < events->size(); ++i) {
            AnimationEvent e;
            if (!readEvent((*events)[i], e, r, file + ": events[" + std::to_string(i) + "]")) break;
            clip->events.push_back(std::move(e));
        }
    }
    if (!r.error.empty()) {
        error = r.error;
        return nullptr;
    }
    return clip;
}

namespace {

// Field order is part of the file format and must match readKeys. Empty arrays are written too, so
// a channel without keys still takes its place.
template <int N>
void writeKeys(BinaryWriter& w, const KeyTrack<N>& t) {
    w.Array(t.times);
    w.Array(t.values);
    w.Array(t.inTangents);
    w.Array(t.outTangents);
}

// Reads one channel and checks it as strictly as the JSON reader, as sampling indexes these arrays
// by key. For a cut-off stream why stays empty and the caller takes the reader's own message
// instead.
template <int N>
bool readKeys(BinaryReader& r, KeyTrack<N>& t, std::string& why) {
    r.Array(t.times);
    r.Array(t.values);
    r.Array(t.inTangents);
    r.Array(t.outTangents);
    if (!r.ok()) return false;
    const size_t n = t.times.size(), values = n * N;
    // Tangents are either complete on both sides or absent on both; when absent, Finish works them
    // out. No keys at all is valid and means the channel is not animated.
    if (t.values.size() != values || (t.inTangents.size() != values && !t.inTangents.empty()) ||
        t.outTangents.size() != t.inTangents.size()) {
        why = std::to_string(n) + " keys with " + std::to_string(t.values.size()) + " values and " +
              std::to_string(t.inTangents.size()) + "/" + std::to_string(t.outTangents.size()) + " tangents";
        return false;
    }
    for (size_t k = 0; k < n; ++k)
        if (!std::isfinite(t.times[k]) || (k > 0 && !(t.times[k] > t.times[k - 1]))) {
            why = "times must be finite and increase (key " + std::to_string(k) + ")";
            return false;
        }
    for (const auto* list : {&t.values, &t.inTangents, &t.outTangents})
        for (float v : *list)
            if (!std::isfinite(v)) {
                why = "a value or tangent is not finite";
                return false;
            }
    return true;
}

// These numbers are stored in clip files, so existing ones must keep their meaning; a new kind
// needs a new number and a case in both WriteBinary and ParseBinary.
enum class ArgTag : uint8_t { None = 0, Int = 1, Float = 2, String = 3, Bool = 4 };

}  // namespace

// Writes what the clip holds now, in the order ParseBinary reads it. What Finish derives, such as
// rootTrack_ and onClipTimeline, is not stored, because loading works it out again.
std::string AnimationClip::WriteBinary() const {
    BinaryWriter w;
    w.Raw(kBinaryMagic.data(), kBinaryMagic.size());
    w.U32(kBinaryVersion);
    w.U32(0);
    size_t sizeAt = w.bytes.size();
    // Holds the place of the payload size, which is not known until everything has been written.
    w.U64(0);
    w.Str(name);
    w.F32(length);
    // Stored as the enum's number, so reordering WrapMode would change the meaning of existing
    // files.
    w.U32(static_cast<uint32_t>(wrapMode));
    w.Str(rootMotionPath);
    w.U32(static_cast<uint32_t>(tracks.size()));
    for (const BoneTrack& t : tracks) {
        w.Str(t.path);
        writeKeys(w, t.position);
        writeKeys(w, t.rotation);
        writeKeys(w, t.scale);
    }
    w.U32(static_cast<uint32_t>(curves.size()));
    for (const PropertyCurve& c : curves) {
        w.Str(c.path);
        w.Str(c.component);
        w.Str(c.field);
        w.Array(c.curve.keys);
    }
    w.U32(static_cast<uint32_t>(events.size()));
    for (const AnimationEvent& e : events) {
        w.F32(e.time);
        w.Str(e.functionName);
        if (const int* i = std::get_if<int>(&e.argument)) w.U8(static_cast<uint8_t>(ArgTag::Int)), w.I32(*i);
        else if (const float* f = std::get_if<float>(&e.argument)) w.U8(static_cast<uint8_t>(ArgTag::Float)), w.F32(*f);
        else if (const std::string* s = std::get_if<std::string>(&e.argument)) w.U8(static_cast<uint8_t>(ArgTag::String)), w.Str(*s);
        else if (const bool* b = std::get_if<bool>(&e.argument)) w.U8(static_cast<uint8_t>(ArgTag::Bool)), w.U8(*b ? 1 : 0);
        else w.U8(static_cast<uint8_t>(ArgTag::None));
    }
    // The size counts what follows its own 8 bytes, the same amount ParseBinary has left once it
    // has read the field. With the field at offset 16, a file of 1000 bytes stores 976.
    w.PatchU64(sizeAt, static_cast<uint64_t>(w.bytes.size() - sizeAt - 8));
    // The move is needed because a member of a local object would otherwise be copied on return.
    return std::move(w.bytes);
}

// Returns an empty string with error set when the JSON is faulty. Event times outside the clip
// pass through unchanged; their warning comes when the result is loaded.
std::string AnimationClip::JsonToBinary(const std::string& jsonText, const std::string& file, std::string& error) {
    auto clip = ParseUnfinished(jsonText, file, error);
    return clip ? clip->WriteBinary() : std::string();
}

std::shared_ptr<AnimationClip> AnimationClip::Load(std::string_view bytes, const std::string& file, std::string& error) {
    if (IsBinary(bytes)) return ParseBinary(bytes, file, error);
    return Parse(std::string(bytes), file, error);
}

// Reads the layout of WriteBinary and distrusts each count, size and number in it, since damaged
// data would otherwise end up as indices or sampled values.
std::shared_ptr<AnimationClip> AnimationClip::ParseBinary(std::string_view bytes, const std::string& file,
                                                          std::string& error) {
    BinaryReader r(bytes);
    auto fail = [&](const std::string& where, const std::string& why) -> std::shared_ptr<AnimationClip> {
        error = file + ": " + where + ": " + why;
        return nullptr;
    };
    char magic[8];
    r.Raw(magic, sizeof magic);
    // ok() is tested first, because after a short read the magic buffer may hold nothing
    // meaningful.
    if (!r.ok() || std::string_view(magic, 8) != kBinaryMagic) return fail("header", "not a binary clip (no \"BRAWLCLP\")");
    uint32_t version = r.U32();
    r.U32();  // flags, none yet
    uint64_t size = r.U64();
    if (!r.ok()) return fail("header", r.failure());
    if (version != kBinaryVersion)
        return fail("header", "version " + std::to_string(version) + ", this build reads version " + std::to_string(kBinaryVersion));
    // Compared before any content is read, so a truncated or extended file is named as such
    // instead of failing somewhere in the middle.
    if (size != r.remaining())
        return fail("header", "announces " + std::to_string(size) + " bytes, the file holds " + std::to_string(r.remaining()) +
                                  (size > r.remaining() ? " (truncated)" : " (trailing bytes)"));
    auto clip = std::make_shared<AnimationClip>();
    clip->name = r.Str();
    clip->length = r.F32();
    uint32_t wrap = r.U32();
    clip->rootMotionPath = r.Str();
    if (!r.ok()) return fail("header", r.failure());
    if (!std::isfinite(clip->length) || !(clip->length > 0.0f)) return fail("length", "expected a positive number of seconds");
    // Relies on ClampForever being the last mode; the cast below must only see numbers the enum
    // names.
    if (wrap > static_cast<uint32_t>(WrapMode::ClampForever)) return fail("wrapMode", "unknown mode " + std::to_string(wrap));
    clip->wrapMode = static_cast<WrapMode>(wrap);
    uint32_t tracks = r.U32();
    // The least a track can take is 52 bytes: 4 for the path's length and 4 for the count of each
    // of its 12 arrays, four per channel. Testing before the resize keeps a damaged count from
    // asking for a huge amount of memory.
    if (!r.Fits(tracks, 4 + 12 * 4)) return fail("tracks", r.failure());
    clip->tracks.resize(tracks);
    for (uint32_t i = 0; i < tracks; ++i) {
        BoneTrack& t = clip->tracks[i];
        std::string where = "tracks[" + std::to_string(i) + "]", why;
        t.path = r.Str();
        if (!readKeys(r, t.position, why)) return fail(where + ".position", r.ok() ? why : r.failure());
        if (!readKeys(r, t.rotation, why)) return fail(where + ".rotation", r.ok() ? why : r.failure());
        if (!readKeys(r, t.scale, why)) return fail(where + ".scale", r.ok() ? why : r.failure());
    }
    uint32_t curves = r.U32();
    // At least 16 bytes per curve: the lengths of three strings and the key count.
    if (!r.Fits(curves, 16)) return fail("curves", r.failure());
    clip->curves.resize(curves);
    for (uint32_t i = 0; i < curves; ++i) {
        PropertyCurve& c = clip->curves[i];
        std::string where = "curves[" + std::to_string(i) + "]";
        c.path = r.Str();
        c.component = r.Str();
        c.field = r.Str();
        r.Array(c.curve.keys);
        if (!r.ok()) return fail(where, r.failure());
        if (c.component.empty() || c.field.empty()) return fail(where, "expected a component type and a field name");
        if (c.curve.keys.empty()) return fail(where + ".keys", "expected at least one key");
        for (size_t k = 0; k < c.curve.keys.size(); ++k) {
            const Keyframe& key = c.curve.keys[k];
            if (!std::isfinite(key.time) || !std::isfinite(key.value) || !std::isfinite(key.inTangent) ||
                !std::isfinite(key.outTangent))
                return fail(where + ".keys[" + std::to_string(k) + "]", "not finite");
            if (k > 0 && !(key.time > c.curve.keys[k - 1].time))
                return fail(where + ".keys[" + std::to_string(k) + "]", "times must increase");
        }
    }
    uint32_t events = r.U32();
    // At least 9 bytes per event: 4 for the time, 4 for the name's length and 1 for the argument
    // kind.
    if (!r.Fits(events, 9)) return fail("events", r.failure());
    clip->events.resize(events);
    for (uint32_t i = 0; i < events; ++i) {
        AnimationEvent& e = clip->events[i];
        std::string where = "events[" + std::to_string(i) + "]";
        e.time = r.F32();
        e.functionName = r.Str();
        // The enum has a fixed underlying type, so any byte is a valid value of it and unknown
        // ones reach the default case.
        auto tag = static_cast<ArgTag>(r.U8());
        switch (tag) {
            case ArgTag::None: break;
            case ArgTag::Int: e.argument = static_cast<int>(r.I32()); break;
            case ArgTag::Float: e.argument = r.F32(); break;
            case ArgTag::String: e.argument = r.Str(); break;
            case ArgTag::Bool: e.argument = r.U8() != 0; break;
            default: return fail(where, "unknown argument kind " + std::to_string(static_cast<int>(tag)));
        }
        if (!r.ok()) return fail(where, r.failure());
        if (!std::isfinite(e.time)) return fail(where + ".time", "expected a finite number");
        if (e.functionName.empty()) return fail(where + ".function", "expected an operation name");
        if (const float* f = std::get_if<float>(&e.argument); f && !std::isfinite(*f))
            return fail(where + ".float", "expected a finite number");
    }
    // The size in the header matched, so bytes left over here mean the sections themselves took
    // less than was announced.
    if (r.remaining() != 0) return fail("end", std::to_string(r.remaining()) + " bytes past the last section");
    clip->Finish();
    return clip;
}

}  // namespace engine
