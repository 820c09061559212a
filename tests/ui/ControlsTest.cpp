// Buttons and sliders from scene data: their handlers run through the scene event lists, their
// tint follows the press and the canvas groups above them.
#include "UIFixture.h"
#include "engine/scene/Reflect.h"

using namespace engine;

namespace {

// Stands in for a menu script: its handlers only record their calls, so a test can tell whether
// and how often an event list ran, and with which value.
class MenuProbe : public Component {
public:
    int clicks = 0;
    // One entry per call, in order, so the size counts notifications and a repeated value would
    // still show.
    std::vector<float> volumes;
    int settings = 0;
    void Clicked() { ++clicks; }
    void SetVolume(float v) { volumes.push_back(v); }
    void SetTouchSenstivity() { ++settings; }  // a handler that takes nothing
};

}  // namespace

BRAWLER_COMPONENT(MenuProbe, Component) {
    // The event lists in kMenu find handlers by these strings, so each must be spelled exactly as
    // in a "method" entry there, odd spelling included.
    r.Method("Clicked", &MenuProbe::Clicked);
    r.Method("SetVolume", &MenuProbe::SetVolume);
    r.Method("SetTouchSenstivity", &MenuProbe::SetTouchSenstivity);
}

namespace {

// A 1920x1080 canvas: the button is 300x100 at the centre; the slider's drag area spans
// x 560..1360 at y 200 (an 800-unit track), its fill is stretched by the value.
const char* kMenu = R"({
  "objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
     "children": [
      {"name": "Menu", "components": [{"type": "MenuProbe"}]},
      {"name": "Play", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [300, 100]}},
        {"type": "Image", "fields": {"color": [0.2, 0.6, 1, 1]}},
        {"type": "Button", "fields": {"onClick": [{"target": "Canvas/Menu", "component": "MenuProbe", "method": "Clicked"}]}}]},
      {"name": "Volume", "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [0, -340], "sizeDelta": [800, 40]}},
        {"type": "Slider", "fields": {"minValue": 0, "maxValue": 2, "value": 0.5,
                                      "fillRect": "Canvas/Volume/Track/Fill", "handleRect": "Canvas/Volume/Track/Handle",
                                      "onValueChanged": [{"target": "Canvas/Menu", "method": "SetVolume"},
                                                         {"target": "Canvas/Menu", "method": "SetTouchSenstivity"}]}}],
       "children": [
        {"name": "Track", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
         "children": [
          {"name": "Fill", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "sizeDelta": [0, 0]}},
                                          {"type": "Image", "fields": {"type": "Filled"}}]},
          {"name": "Handle", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [40, 40]}}, {"type": "Image"}]}]}]}]}
  ]
})";

class ControlsTest : public test::UIFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because Load, log and scene belong to it. The three
        // pointers are looked up afresh on each call, which the table test needs since it sets up
        // anew for each row.
        UIFixture::SetUp();
        ASSERT_TRUE(Load(kMenu)) << testing::PrintToString(log.Diagnostics());
        probe = scene->FindByPath("Canvas/Menu")->GetComponent<MenuProbe>();
        button = scene->FindByPath("Canvas/Play")->GetComponent<Button>();
        slider = scene->FindByPath("Canvas/Volume")->GetComponent<Slider>();
        ASSERT_TRUE(probe && button && slider);
    }
    // Press, move and release are each followed by their own Step, so they are handled one after
    // the other and not merged into one. The move is sent even when the pointer stays in place.
    void Tap(int id, Vector2 at, Vector2 releaseAt) {
        pointers.Down(id, at);
        Step();
        pointers.Move(id, releaseAt);
        Step();
        pointers.Up(id);
        Step();
    }
    MenuProbe* probe = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
};

// The button covers x 810..1110 and y 490..590. A release at (1080, 560) is therefore still on it,
// while (960, 900) and (100, 100) are off it.
TEST_F(ControlsTest, ButtonClicksWhenLiftedOverItself) {
    struct Row {
        const char* name;
        Vector2 press, release;
        std::function<void()> setup;
        int clicks;
    };
    const Row rows[] = {
        {"tap", {960, 540}, {960, 540}, nullptr, 1},
        {"slid a little but lifted on it", {960, 540}, {1080, 560}, nullptr, 1},
        {"lifted outside", {960, 540}, {960, 900}, nullptr, 0},
        {"pressed outside, lifted on it", {100, 100}, {960, 540}, nullptr, 0},
        {"not interactable", {960, 540}, {960, 540}, [this] { button->interactable = false; }, 0},
        {"group above not interactable", {960, 540}, {960, 540},
         [this] { scene->FindByPath("Canvas")->AddComponent<CanvasGroup>()->interactable = false; }, 0},
        {"group above lets pointers through", {960, 540}, {960, 540},
         [this] { button->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, 0},
    };
    for (const Row& row : rows) {
        // The framework has already called SetUp once, and it calls TearDown again after the last
        // row, so both must cope with being called twice in a row. The row lambdas read button
        // when they run, so they reach the newly loaded one.
        SetUp();
        if (row.setup) row.setup();
        Tap(0, row.press, row.release);
        EXPECT_EQ(probe->clicks, row.clicks) << row.name;
        TearDown();
    }
}

TEST_F(ControlsTest, ClickHandlersFromCodeAndPressTint) {
    int listened = 0;
    button->onClick.AddListener([&] { ++listened; });
    // Invoking the event directly runs the handler from the scene data as well as the listener
    // added in code, with no pointer involved. The counts rise to 2 after the real tap below.
    button->onClick.Invoke();
    EXPECT_EQ(probe->clicks, 1);
    EXPECT_EQ(listened, 1);

    Image* image = button->GetComponent<Image>();
    pointers.Down(0, {960, 540});
    Step();
    EXPECT_EQ(image->tint(), button->pressedColor);
    pointers.Up(0);
    Step();
    EXPECT_EQ(image->tint(), button->normalColor);
    EXPECT_EQ(probe->clicks, 2);
    EXPECT_EQ(listened, 2);

    scene->FindByPath("Canvas")->AddComponent<CanvasGroup>()->interactable = false;
    // The group was added after the last Step; the tint is only expected to follow once another
    // one has run.
    Step();
    EXPECT_EQ(image->tint(), button->disabledColor);
    button->Press();  // from code, but not interactable: nothing
    EXPECT_EQ(probe->clicks, 2);
}

TEST_F(ControlsTest, SliderPressAndDragSetTheValueAndNotify) {
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    RectTransform* fill = scene->FindByPath("Canvas/Volume/Track/Fill")->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);  // 0.5 of 0..2
    // Track: x 560..1360, y 180..220.
    pointers.Down(0, {760, 200});  // a quarter along
    // 760 is 200 units into the 800-unit track, a quarter, and a quarter of 0..2 is the 0.5 the
    // slider already holds.
    Step();
    EXPECT_NEAR(slider->value(), 0.5f, 1e-5f);  // already there: no change, no call
    EXPECT_TRUE(probe->volumes.empty());
    pointers.Move(0, {1160, 200});  // three quarters: no threshold for sliders
    Step();
    // 1160 is 600 of 800 units along, so the value becomes 0.75 * 2 = 1.5. One change gives one
    // call to each handler in the list, including the one that takes no argument.
    ASSERT_EQ(probe->volumes.size(), 1u);
    EXPECT_NEAR(probe->volumes[0], 1.5f, 1e-4f);
    EXPECT_EQ(probe->settings, 1);
    EXPECT_NEAR(fill->anchorMax.x, 0.75f, 1e-5f);
    pointers.Move(0, {1900, 900});  // beyond the end, far off the slider: still its drag
    Step();
    // At x 1900 the pointer is past the track's end at 1360, so the value is held at the maximum.
    // This is the second notification; the release that follows adds none.
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    pointers.Up(0);
    Step();
    EXPECT_EQ(probe->volumes.size(), 2u);

    slider->wholeNumbers = true;
    // With whole numbers on, 0.6 is rounded to 1. That differs from the 2 held before, so it
    // brings the third notification.
    slider->SetValue(0.6f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    // 7 is limited to the maximum of 2 although nobody is told: the count below stays at 3.
    slider->SetValueWithoutNotify(7.0f);
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    EXPECT_EQ(probe->volumes.size(), 3u);
    // NaN must leave the value alone and put the slider's path in the log, so the faulty caller
    // can be traced.
    slider->SetValue(NAN);
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    EXPECT_TRUE(log.HasDiagnosticContaining("Canvas/Volume"));
}

TEST_F(ControlsTest, GrabbingTheHandleDoesNotMakeTheValueJump) {
    // Value 0.5 of 0..2: the handle is centred at a quarter of the track, x 760.
    pointers.Down(0, {770, 200});
    // The handle is 40 wide, x 740..780, so the press lands on it 10 units right of its centre.
    // Taken as a track position, it would have set 210 / 800 * 2 = 0.525 and notified.
    Step();
    EXPECT_TRUE(probe->volumes.empty());
    pointers.Move(0, {970, 200});  // 200 units right: a quarter of the track more
    Step();
    ASSERT_EQ(probe->volumes.size(), 1u);
    // The 10-unit grab offset is kept through the drag: 970 - 10 = 960 is 400 of 800 units, which
    // gives 1.0. Without the offset the result would be 1.025, well outside the tolerance.
    EXPECT_NEAR(probe->volumes[0], 1.0f, 1e-4f);
}

}  // namespace
