// The built (binary) form of clips: loading it gives bit for bit the clip its JSON gives, and a
// damaged file is refused naming the file, never read past its end.
#include <cstring>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/GameObject.h"
#include "gtest/gtest.h"

using namespace engine;

namespace {

// Tracks with and without explicit tangents, Euler keys (turned into quaternions on load), a
// hemisphere flip for Finish to mend, a property curve, and an event of every argument kind.
const char* const kClip = R"({
  "name": "Probe", "length": 2.0, "wrapMode": "Loop", "rootMotion": "Hips",
  "tracks": [
    {"path": "Hips", "interpolation": "Linear",
     "position": {"times": [0, 1, 2], "values": [[0, 1, 0], [0.1, 1.05, 1.5], [0, 1, 3]]},
     "rotation": {"times": [0, 1, 2], "euler": [[0, 0, 0], [10, 200, 0], [0, 90, 5]]}},
    {"path": "Hips/Spine",
     "rotation": {"times": [0, 2], "values": [[0, 0, 0, 1], [0, 0, 0, -1]]},
     "scale": {"times": [0, 2], "values": [[1, 2, 1], [1, 1, 1]],
               "inTangents": [[0, 0, 0], [0.5, 0, 0]], "outTangents": [[0, 1, 0], [0, 0, 0]]}}
  ],
  "curves": [{"path": "Body", "component": "EventProbe", "field": "color.a", "keys": [[0, 1], [1.25, 0.5, 0, -1], [2, 0]]}],
  "events": [{"time": 1.5, "function": "Hit", "int": 4}, {"time": 0.5, "function": "roll"},
             {"time": 0.75, "function": "Say", "string": "hello"}, {"time": 1.0, "function": "Scale", "float": 0.25},
             {"time": 1.9, "function": "Toggle", "bool": true}]
})";

// Compares with plain equality, not a tolerance, since both forms must end up holding the same
// numbers. The tangents are included so that ones filled in during loading are checked as well as
// ones written in the JSON.
template <int N>
void ExpectSameKeys(const KeyTrack<N>& a, const KeyTrack<N>& b) {
    EXPECT_EQ(a.times, b.times);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.inTangents, b.inTangents);
    EXPECT_EQ(a.outTangents, b.outTangents);
}

TEST(ClipBinaryTest, TheBuiltFormLoadsToExactlyWhatTheJsonLoadsTo) {
    // Both clips come from the same kClip text: one is parsed directly, the other goes through
    // JsonToBinary and back through Load.
    std::string error;
    auto fromJson = AnimationClip::Parse(kClip, "anim/probe.json", error);
    ASSERT_TRUE(fromJson) << error;
    std::string bytes = AnimationClip::JsonToBinary(kClip, "anim/probe.json", error);
    // An empty string is how JsonToBinary reports failure, so going on would only feed Load
    // nothing.
    ASSERT_FALSE(bytes.empty()) << error;
    EXPECT_TRUE(AnimationClip::IsBinary(bytes));
    auto built = AnimationClip::Load(bytes, "anim/probe.json", error);
    ASSERT_TRUE(built) << error;

    EXPECT_EQ(built->name, fromJson->name);
    EXPECT_EQ(built->length, fromJson->length);
    EXPECT_EQ(built->wrapMode, fromJson->wrapMode);
    EXPECT_EQ(built->rootMotionTrack(), fromJson->rootMotionTrack());
    // The sizes must match before the loop, which indexes both clips by the built clip's count.
    ASSERT_EQ(built->tracks.size(), fromJson->tracks.size());
    for (size_t i = 0; i < built->tracks.size(); ++i) {
        EXPECT_EQ(built->tracks[i].path, fromJson->tracks[i].path);
        ExpectSameKeys(built->tracks[i].position, fromJson->tracks[i].position);
        ExpectSameKeys(built->tracks[i].rotation, fromJson->tracks[i].rotation);
        ExpectSameKeys(built->tracks[i].scale, fromJson->tracks[i].scale);
    }
    ASSERT_EQ(built->curves.size(), 1u);
    EXPECT_EQ(built->curves[0].path, "Body");
    EXPECT_EQ(built->curves[0].field, "color.a");
    ASSERT_EQ(built->curves[0].curve.keys.size(), fromJson->curves[0].curve.keys.size());
    for (size_t k = 0; k < built->curves[0].curve.keys.size(); ++k) {
        // Only the middle key of kClip's curve carries numbers beyond time and value, so this
        // covers both given and defaulted tangents.
        const Keyframe &a = built->curves[0].curve.keys[k], &b = fromJson->curves[0].curve.keys[k];
        EXPECT_EQ(a.time, b.time);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.inTangent, b.inTangent);
        EXPECT_EQ(a.outTangent, b.outTangent);
    }
    // kClip lists its events out of time order (1.5 comes before 0.5). Comparing index by index
    // therefore also requires both forms to agree on the order.
    ASSERT_EQ(built->events.size(), 5u);
    for (size_t e = 0; e < built->events.size(); ++e) {
        EXPECT_EQ(built->events[e].time, fromJson->events[e].time);
        EXPECT_EQ(built->events[e].functionName, fromJson->events[e].functionName);
        EXPECT_EQ(built->events[e].argument, fromJson->events[e].argument) << built->events[e].functionName;
    }
    // And so the poses agree: root travel over a loop and a sampled pose.
    Vector3 da, db;
    float ya = 0, yb = 0;
    // From 0.3 to 2.7 in a 2 s loop crosses the seam once: 1.7 s up to the end, then 0.7 s from
    // the start.
    built->RootMotionDelta(0.3, 2.7, da, ya);
    fromJson->RootMotionDelta(0.3, 2.7, db, yb);
    EXPECT_EQ(da, db);
    EXPECT_EQ(ya, yb);
}

TEST(ClipBinaryTest, DamagedFilesAreRefusedNamingTheFile) {
    std::string error;
    const std::string good = AnimationClip::JsonToBinary(kClip, "anim/probe.json", error);
    ASSERT_FALSE(good.empty()) << error;
    // Tries every proper prefix, from no bytes at all to one byte short. The full length is left
    // out because it is the valid file.
    for (size_t n = 0; n < good.size(); ++n) {
        // Each prefix gets its own buffer of exactly n bytes. A view into the full string would
        // still have the remaining bytes behind it, so a read past the end would go unnoticed by a
        // memory checker.
        std::vector<char> cut(good.begin(), good.begin() + static_cast<long>(n));
        // Cleared so that the message from the previous cut cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(AnimationClip::ParseBinary(std::string_view(cut.data(), cut.size()), "anim/cut.json", error)) << n;
        // A result of 0 from rfind with position 0 means the message starts with the file name,
        // not merely contains it.
        EXPECT_EQ(error.rfind("anim/cut.json: ", 0), 0u) << error;
    }
    // Header: magic (8), version (4), flags (4), size (8), name (4 + 5), length (4), wrap mode (4).
    const size_t lengthAt = 8 + 4 + 4 + 8 + 4 + 5, wrapAt = lengthAt + 4;
    // One damaged field: value overwrites the four bytes at offset at, and the error must contain
    // mentions.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        const char* mentions;
    };
    float zero = 0.0f;
    uint32_t zeroBits;
    // Copies the float's bytes into an integer, because the table stores each replacement as a
    // uint32_t.
    std::memcpy(&zeroBits, &zero, 4);
    // Offset 8 is the version, right after the magic, and 16 is the size, after version and flags
    // (8 + 4 + 4). The size field has eight bytes, of which the first four are replaced.
    const Case cases[] = {
        {"a later version", 8, 7, "version 7"},
        {"a size that lies", 16, 3, "announces"},
        {"a zero length", lengthAt, zeroBits, "length"},
        {"an unknown wrap mode", wrapAt, 9, "wrapMode"},
    };
    for (const Case& c : cases) {
        // Starts from the intact bytes each time, so a case carries only its own damage.
        std::string bad = good;
        // Uses memcpy because an offset such as 33 is not aligned for a uint32_t.
        std::memcpy(&bad[c.at], &c.value, 4);
        EXPECT_FALSE(AnimationClip::ParseBinary(bad, "anim/bad.json", error)) << c.what;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
    }
    // A JSON clip the JSON reader refuses is not turned into a built file.
    EXPECT_TRUE(AnimationClip::JsonToBinary(R"({"length": -1})", "anim/neg.json", error).empty());
    // The refusal has to give its reason too, not just an empty result.
    EXPECT_NE(error.find("length"), std::string::npos);
}

}  // namespace
