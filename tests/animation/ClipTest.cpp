// Clips: curve evaluation, the content format, property curves and event passes.
#include <cmath>

#include "AnimationTestRig.h"
#include "engine/scene/Reflect.h"
#include "support/SceneFixture.h"

// Clips refer to these names as plain text: a property curve names the component and one of its
// fields, an event names a method. The strings used in the tests, such as "color.a", "roll" and
// "Hit", must therefore match what is registered here.
BRAWLER_COMPONENT_NAMED(animtest::EventProbe, engine::Component, "EventProbe") {
    r.Field("alpha", &animtest::EventProbe::alpha);
    r.Field("color", &animtest::EventProbe::color);
    r.Field("offset", &animtest::EventProbe::offset);
    r.Method("roll", &animtest::EventProbe::roll);
    r.Method("Hit", &animtest::EventProbe::Hit);
}

using namespace engine;
using namespace animtest;

namespace {

// Samples a curve before, between, on and after its keys. Times outside the key range must return
// the nearest end value rather than extend the line, so -1 s gives 1 and 9 s gives -1.
TEST(AnimationCurveTest, LinearKeysFollowTheLineAndEndsHold) {
    AnimationCurve c;
    c.keys = {{0.0f, 1.0f}, {2.0f, 5.0f}, {3.0f, -1.0f}};
    // Tangents are worked out from the neighbouring keys, so this has to follow the assignment of
    // the key list.
    c.SetLinearTangents();
    struct Row { float t, expected; };
    // Expected values from the straight segments (1 -> 5 over 2 s, 5 -> -1 over 1 s).
    for (Row r : {Row{-1.0f, 1.0f}, Row{0.5f, 1.0f + 4.0f * 0.25f}, Row{1.0f, 3.0f}, Row{2.5f, 5.0f - 6.0f * 0.5f},
                  Row{3.0f, -1.0f}, Row{9.0f, -1.0f}})
        EXPECT_NEAR(c.Evaluate(r.t), r.expected, 1e-5f) << "t=" << r.t;
}

// Two properties are checked: the curve meets each key exactly, and smoothing does not overshoot
// between rising keys. The second half then tests tangents written by hand.
TEST(AnimationCurveTest, SmoothKeysPassThroughKeysAndStayInsideAMonotonicRun) {
    AnimationCurve c;
    c.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 4.0f}, {3.0f, 9.0f}};
    c.SetSmoothTangents();
    for (auto& k : c.keys) EXPECT_NEAR(c.Evaluate(k.time), k.value, 1e-5f);
    float prev = c.Evaluate(0.0f);
    // The walk compares each sample with the one before it, so a dip anywhere between keys shows
    // up at steps of 0.05 s. The small allowance covers float rounding.
    for (float t = 0.05f; t <= 3.0f; t += 0.05f) {
        float v = c.Evaluate(t);
        EXPECT_GE(v, prev - 1e-5f) << "t=" << t;  // rising keys give a rising curve
        prev = v;
    }
    // Hermite with explicit tangents: the slope at a key is the tangent given.
    AnimationCurve h;
    // A key holds time, value, arriving tangent and leaving tangent. Between these two keys the
    // leaving slope 2 and the arriving slope -3 apply, which makes the curve -t^3 - t^2 + 2t.
    h.keys = {{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, -3.0f, 0.0f}};
    // One-sided differences carry an error that grows with the step. For this curve 0.001 s gives
    // about 1.999 at the start and -2.996 at the end, both inside the 0.01 tolerance.
    const float e = 1e-3f;
    EXPECT_NEAR((h.Evaluate(e) - h.Evaluate(0.0f)) / e, 2.0f, 1e-2f);
    EXPECT_NEAR((h.Evaluate(1.0f) - h.Evaluate(1.0f - e)) / e, -3.0f, 1e-2f);
}

// Reads one clip that uses each kind of content: position, Euler rotation and scale tracks, a
// curve on one colour channel, and events with and without an argument.
TEST(AnimationClipFormatTest, ParsesTracksCurvesAndEvents) {
    const char* text = R"({
      "name": "Walk", "length": 2.0, "wrapMode": "Loop", "rootMotion": "Hips",
      "tracks": [
        {"path": "Hips", "interpolation": "Linear",
         "position": {"times": [0, 2], "values": [[0, 1, 0], [0, 1, 3]]},
         "rotation": {"times": [0, 2], "euler": [[0, 0, 0], [0, 90, 0]]}},
        {"path": "Hips/Spine", "scale": {"times": [0], "values": [[1, 2, 1]]}}
      ],
      "curves": [{"path": "", "component": "EventProbe", "field": "color.a", "keys": [[0, 1], [2, 0]], "interpolation": "Linear"}],
      "events": [{"time": 1.5, "function": "Hit", "int": 4}, {"time": 0.5, "function": "roll"}]
    })";
    std::string error;
    auto clip = AnimationClip::Parse(text, "clips/walk.json", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "Walk");
    EXPECT_TRUE(clip->isLooping());
    // The root motion path "Hips" has been resolved to an index into the tracks, here the first
    // one.
    EXPECT_EQ(clip->rootMotionTrack(), 0);
    ASSERT_EQ(clip->tracks.size(), 2u);
    float p[3];
    // Half-way through the 2 s segment, z is half of 3.
    clip->tracks[0].position.Evaluate(1.0f, p);
    EXPECT_NEAR(p[2], 1.5f, 1e-5f);
    float q[4];
    clip->tracks[0].rotation.Evaluate(2.0f, q);
    // Rotations written as Euler angles are stored as quaternions, so the four floats are compared
    // with the engine's own conversion of the same angles.
    EXPECT_TRUE(Quaternion(q[0], q[1], q[2], q[3]) == Quaternion::Euler(0, 90, 0));
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].functionName, "roll");  // sorted by time
    // The text lists "Hit" first, but its time of 1.5 s puts it second after sorting. Reading the
    // argument as an int also checks its stored type, since std::get throws on another
    // alternative.
    EXPECT_EQ(std::get<int>(clip->events[1].argument), 4);
    EXPECT_NEAR(clip->curves[0].curve.Evaluate(1.0f), 0.5f, 1e-5f);
}

// A refused clip must return null and leave a message that leads the author to the exact place,
// down to the array index.
TEST(AnimationClipFormatTest, RefusesBadDataNamingFileAndField) {
    struct Row { const char* text; const char* needle; };
    // Each row breaks one rule and names the text expected in the message. Among them, key times
    // must increase, so a repeated 0 is refused; a quaternion needs four numbers; a curve needs a
    // component and at least one key; an event may carry one argument, not both an int and a
    // string.
    const Row rows[] = {
        {"[1,2]", "not a JSON object"},
        {R"({"length": 0})", "length"},
        {R"({"length": 1, "wrapMode": "Sometimes"})", "wrapMode"},
        {R"({"length": 1, "tracks": [{"path": "A", "position": {"times": [0, 0], "values": [[0,0,0],[1,1,1]]}}]})", "tracks[0].position.times"},
        {R"({"length": 1, "tracks": [{"path": "A", "rotation": {"times": [0], "values": [[0,0,1]]}}]})", "tracks[0].rotation.values[0]"},
        {R"({"length": 1, "tracks": [{"path": "A", "position": {"times": [0], "values": [[0,"x",0]]}}]})", "tracks[0].position.values[0]"},
        {R"({"length": 1, "curves": [{"component": "EventProbe", "field": "alpha", "keys": []}]})", "curves[0].keys"},
        {R"({"length": 1, "curves": [{"field": "alpha", "keys": [[0, 1]]}]})", "curves[0]"},
        {R"({"length": 1, "events": [{"time": 0.5}]})", "events[0].function"},
        {R"({"length": 1, "events": [{"time": 0.5, "function": "Hit", "int": 1, "string": "x"}]})", "events[0]"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(AnimationClip::Parse(r.text, "clips/bad.json", error)) << r.text;
        // The file name and the field are checked separately, so the wording around them can
        // change without breaking the test.
        EXPECT_NE(error.find("clips/bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(r.needle), std::string::npos) << error;
    }
}

// ---------------------------------------------------------------------------------------------
// Events: once per pass through their time, whatever the frame length.

using ClipEventTest = test::SceneFixture;

// Builds a clip that moves nothing and serves as a carrier for two events at a quarter and three
// quarters of its length. The probe records them as "roll" and "Hit 7".
std::shared_ptr<AnimationClip> eventClip(WrapMode wrap, float length = 1.0f) {
    auto c = MoveClip("Events", "", Vector3::zero(), Vector3::zero(), length, wrap);
    c->events = {{0.25f * length, "roll", {}}, {0.75f * length, "Hit", MethodArg(7)}};
    // Finish runs after the events are set, because MoveClip knew nothing of them.
    c->Finish();
    return c;
}

// Passes of a looping clip through time e within [0, T] (start included).
int passes(float e, float length, double total) { return total < e ? 0 : static_cast<int>(std::floor((total - e) / length)) + 1; }

// The same clip runs through both the Animation and the Animator component, at frame lengths from
// a sixtieth of a second to several loops in a single frame. The number and order of calls must
// not depend on either choice.
TEST_F(ClipEventTest, LoopingClipFiresEachEventOncePerPassAtAnyFrameRate) {
    // The limit is raised above the longest frame used here, 3.6 s. With a lower limit the long
    // frames would be cut short and the pass counts would not match.
    Time::SetMaximumDeltaTime(10.0f);
    const double total = 3.6;
    for (double dt : {1.0 / 60.0, 1.0 / 7.0, 0.3, 1.2, 3.6}) {
        for (bool useAnimator : {false, true}) {
            GameObject* go = Make(useAnimator ? "A" : "P");
            auto* probe = go->AddComponent<EventProbe>();
            auto clip = eventClip(WrapMode::Loop);
            if (useAnimator) {
                auto* an = go->AddComponent<Animator>();
                an->SetController(Controller(R"({"layers": [{"states": [{"name": "Loop", "clip": "e"}]}]})", {{"e", clip}}));
            } else {
                auto* player = go->AddComponent<Animation>();
                player->AddClip(clip);
                player->Play("Events");
            }
            // The frame count is rounded, so the time played can differ slightly from 3.6 s. For
            // 1/7 s it is 25 frames, or about 3.571 s, which still gives four passes of "roll" at
            // 0.25 and three of "Hit" at 0.75, as 3.6 s does.
            int frames = static_cast<int>(std::lround(total / dt));
            Step(frames, dt);
            SCOPED_TRACE(std::string(useAnimator ? "Animator" : "Animation") + " dt=" + std::to_string(dt));
            EXPECT_EQ(probe->Count("roll"), passes(0.25f, 1.0f, total));
            EXPECT_EQ(probe->Count("Hit 7"), passes(0.75f, 1.0f, total));
            // Within each pass the earlier event comes first, even when one frame spans loops.
            for (size_t i = 0; i < probe->calls.size(); ++i)
                EXPECT_EQ(probe->calls[i], i % 2 == 0 ? "roll" : "Hit 7") << i;
            // Removed at once, so the next combination starts with no earlier player still
            // running.
            DestroyImmediate(go);
        }
    }
}

// Events on the very edges of a clip are the easy ones to lose or repeat: one at time 0 has to
// fire on the first frame, and one at the end must not fire again while the last pose is held.
TEST_F(ClipEventTest, NonLoopingClipFiresStartAndEndEventsOnce) {
    GameObject* go = Make("P");
    auto* probe = go->AddComponent<EventProbe>();
    auto clip = eventClip(WrapMode::ClampForever, 0.5f);
    clip->events = {{0.0f, "roll", {}}, {0.5f, "Hit", MethodArg(1)}};
    // Finish is called again because the event list was replaced after the first call.
    clip->Finish();
    auto* player = go->AddComponent<Animation>();
    player->AddClip(clip);
    player->Play("Events");
    // At 60 frames a second this is 2 s, four times the clip's length, so most of the run is spent
    // holding the end.
    Step(120);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"roll", "Hit 1"}));
    EXPECT_TRUE(player->IsPlaying("Events"));  // ClampForever holds and keeps playing
}

TEST_F(ClipEventTest, BackwardPlayFiresEventsInReverseOrder) {
    GameObject* go = Make("P");
    auto* probe = go->AddComponent<EventProbe>();
    auto* player = go->AddComponent<Animation>();
    player->AddClip(eventClip(WrapMode::Once));
    (*player)["Events"].speed = -1.0f;
    // The speed is already negative here, and Play uses it to choose the starting end of the clip.
    player->Play("Events");
    EXPECT_FLOAT_EQ((*player)["Events"].time, 1.0f);  // a backward start begins at the end
    // 90 frames are 1.5 s, enough to run back past 0 and let the Once clip stop.
    Step(90);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Hit 7", "roll"}));
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipEventTest, EventWithoutReceiverIsReportedNotFatal) {
    GameObject* go = Make("Lonely");
    auto clip = eventClip(WrapMode::Once);
    auto* player = go->AddComponent<Animation>();
    player->AddClip(clip);
    player->Play("Events");
    // 70 frames go past the 1 s end, so both events come due with nobody to receive them.
    Step(70);
    EXPECT_TRUE(log.HasDiagnosticContaining("no component has an operation named 'roll'"));
}

// ---------------------------------------------------------------------------------------------
// Property curves write reflected fields and transform channels.

using PropertyCurveTest = test::SceneFixture;

// Drives a whole float field, single channels of a colour and a vector, and a transform channel
// from one clip. A curve whose field does not exist must not keep the others from being applied.
TEST_F(PropertyCurveTest, CurvesWriteFieldsColourChannelsAndLocalScale) {
    GameObject* root = Make("Panel");
    GameObject* child = Make("Image", root->transform());
    auto* probe = child->AddComponent<EventProbe>();
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Fade";
    clip->length = 1.0f;
    // The path is relative to the object that holds the player, so these curves reach the
    // component on the child, not the panel.
    auto curve = [&](const char* comp, const char* field, float a, float b) {
        PropertyCurve pc;
        pc.path = "Image";
        pc.component = comp;
        pc.field = field;
        pc.curve = AnimationCurve::Linear(0.0f, a, 1.0f, b);
        clip->curves.push_back(pc);
    };
    curve("EventProbe", "alpha", 1.0f, 0.0f);
    curve("EventProbe", "color.a", 0.0f, 1.0f);
    curve("EventProbe", "offset.y", 2.0f, 4.0f);
    curve("Transform", "localScale.x", 1.0f, 3.0f);
    curve("EventProbe", "missing", 0.0f, 1.0f);  // reported and skipped
    clip->Finish();
    auto* player = root->AddComponent<Animation>();
    player->AddClip(clip);
    player->Play("Fade");
    (*player)["Fade"].time = 0.0f;
    Step(1, 0.5);
    // Expected values come from the time the state reports, so they hold whatever frame length was
    // really applied. At 0.5, for instance, offset.y is 3 and localScale.x is 2.
    const float t = (*player)["Fade"].time;
    EXPECT_NEAR(probe->alpha, 1.0f - t, 1e-4f);
    EXPECT_NEAR(probe->color.a, t, 1e-4f);
    EXPECT_NEAR(probe->offset.y, 2.0f + 2.0f * t, 1e-4f);
    EXPECT_NEAR(child->transform()->localScale().x, 1.0f + 2.0f * t, 1e-4f);
    EXPECT_TRUE(log.HasDiagnosticContaining("no field 'missing' on EventProbe"));
    // Another second carries the clip beyond its end.
    Step(60);
    EXPECT_NEAR(probe->alpha, 0.0f, 1e-5f);  // the last pose stays after a Once clip ends
    EXPECT_FALSE(player->isPlaying());
}

}  // namespace
