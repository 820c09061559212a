// Pointer dispatch: what is hit first, how presses, drags and releases follow their pointer,
// two pointers at once, and controls that go away while held.
#include "UIFixture.h"
#include "engine/scene/Reflect.h"

using namespace engine;

namespace {

// Records what the event system tells it, as a stick or look field would.
class PointerProbe : public Component, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
public:
    // One recorded call. The canceled flag is taken from the event data only for a release; for a
    // press or drag it is stored as false.
    struct Event {
        char kind;  // 'd' down, 'g' drag, 'u' up
        int pointerId;
        Vector2 position;
        bool canceled;
    };
    std::vector<Event> events;
    // Follows the latest press or release, so after a press it stays true until a release arrives,
    // canceled or not.
    bool pressed = false;
    // Returned by UseDragThreshold. Tests set it to false to act as a control that wants drags
    // from the first movement.
    bool threshold = true;

    void OnPointerDown(const PointerEventData& e) override { events.push_back({'d', e.pointerId, e.position, false}), pressed = true; }
    void OnPointerUp(const PointerEventData& e) override { events.push_back({'u', e.pointerId, e.position, e.canceled}), pressed = false; }
    void OnDrag(const PointerEventData& e) override { events.push_back({'g', e.pointerId, e.position, false}); }
    bool UseDragThreshold() const override { return threshold; }
    // Packs the history into a string such as "dgu" for press, drag, release, so one comparison
    // checks the kinds, their number and their order.
    std::string Kinds() const {
        std::string s;
        for (auto& e : events) s += e.kind;
        return s;
    }
};

}  // namespace

// The body is empty because no scene data calls this component's methods by name; the tests add it
// from code.
BRAWLER_COMPONENT(PointerProbe, Component) {}

namespace {

using EventSystemTest = test::UIFixture;

TEST_F(EventSystemTest, HitOrderFollowsSortingOrderHierarchyAndRaycastFlags) {
    struct Row {
        const char* name;
        std::function<void(GameObject* back, GameObject* front, GameObject* overlayTop)> setup;
        const char* expectedTop;  // "" = nothing
    };
    const Row rows[] = {
        {"later sibling is on top", [](GameObject*, GameObject*, GameObject*) {}, "Front"},
        {"a non-target image lets the pointer through",
         [](GameObject*, GameObject* f, GameObject*) { f->GetComponent<Image>()->raycastTarget = false; }, "Back"},
        {"a group that does not block lets it through",
         [](GameObject*, GameObject* f, GameObject*) { f->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "Back"},
        {"an inactive element is not hit", [](GameObject*, GameObject* f, GameObject*) { f->SetActive(false); }, "Back"},
        {"a disabled image is not hit",
         [](GameObject*, GameObject* f, GameObject*) { f->GetComponent<Image>()->SetEnabled(false); }, "Back"},
        {"a higher sorting order wins over hierarchy",
         [](GameObject*, GameObject*, GameObject* top) { top->transform()->parent()->gameObject()->GetComponent<Canvas>()->sortingOrder = 5; },
         "OverlayTop"},
        {"a transparent image still catches the pointer",
         [](GameObject*, GameObject* f, GameObject*) { f->GetComponent<Image>()->color.a = 0; }, "Front"},
        {"nothing under an inactive canvas",
         [](GameObject* b, GameObject*, GameObject*) { b->transform()->parent()->gameObject()->SetActive(false); }, ""},
    };
    for (const Row& row : rows) {
        SetUp();
        // The images are centred on the same point, (960, 540), so they all lie under the tested
        // position and only order and flags decide. Low has the higher sorting order although High
        // comes later in the hierarchy.
        Canvas* low = MakeCanvas("Low", 1);
        GameObject* back = MakeImage("Back", low->gameObject(), {0, 0}, {400, 400})->gameObject();
        GameObject* front = MakeImage("Front", low->gameObject(), {0, 0}, {200, 200})->gameObject();
        Canvas* high = MakeCanvas("High", 0);  // later in the hierarchy, lower order
        GameObject* top = MakeImage("OverlayTop", high->gameObject(), {0, 0}, {100, 100})->gameObject();
        // Off by default so that the inactive-canvas row can expect no hit at all: this image is
        // on the other canvas and would still catch the pointer there.
        top->GetComponent<Image>()->raycastTarget = false;
        // The row is recognised by its text, so renaming it in the table means changing this line
        // too; otherwise the image stays off and cannot win.
        if (std::string(row.name) == "a higher sorting order wins over hierarchy") top->GetComponent<Image>()->raycastTarget = true;
        row.setup(back, front, top);
        std::vector<RaycastResult> hits;
        EventSystem::RaycastAll({960, 540}, hits);
        if (*row.expectedTop == '\0') {
            EXPECT_TRUE(hits.empty()) << row.name;
        } else {
            // An ASSERT, because front() on an empty list is undefined.
            ASSERT_FALSE(hits.empty()) << row.name;
            EXPECT_EQ(hits.front().gameObject->name(), row.expectedTop) << row.name;
        }
        TearDown();
    }
}

TEST_F(EventSystemTest, PressDragAndReleaseStayWithThePressedObject) {
    Canvas* canvas = MakeCanvas();
    Image* stick = MakeImage("Stick", canvas->gameObject(), {-600, -300}, {300, 300});
    // Only the stick gets a probe. The knob added below covers its middle and is what the press
    // hits first, so the events arrive here only if the search for a handler climbs to the parent.
    auto* probe = stick->gameObject()->AddComponent<PointerProbe>();
    // A child image without handlers passes its press to the parent that has them.
    Image* knob = MakeImage("Knob", stick->gameObject(), {0, 0}, {80, 80});
    (void)knob;
    // The stick's offset from the screen centre gives 960 - 600 = 360 and 540 - 300 = 240. At 300
    // units wide, it covers x 210..510.
    const Vector2 centre(360, 240);

    pointers.Down(3, centre);
    Step();
    EXPECT_EQ(probe->Kinds(), "d");
    pointers.Move(3, centre + Vector2(5, 0));  // under the drag threshold
    Step();
    // The 5-unit move is swallowed, so no drag is recorded yet. Only the larger move below, to x
    // 1260, produces one, and it reports the full new position.
    EXPECT_EQ(probe->Kinds(), "d");
    pointers.Move(3, centre + Vector2(900, 0));  // far outside the stick
    Step();
    ASSERT_EQ(probe->Kinds(), "dg");
    EXPECT_EQ(probe->events.back().position, centre + Vector2(900, 0));
    Step();  // held still: no drag
    EXPECT_EQ(probe->Kinds(), "dg");
    pointers.Up(3);
    Step();
    ASSERT_EQ(probe->Kinds(), "dgu");
    // The id is 3 and not 0, so a system that reported a slot number or a constant in place of the
    // pointer's own id would be caught.
    EXPECT_EQ(probe->events.back().pointerId, 3);
    EXPECT_FALSE(probe->events.back().canceled);
    // After the release nothing may stay registered as pressed, or the next press with this id
    // would start from old state.
    EXPECT_EQ(EventSystem::Get().pressedPointerCount(), 0);
}

TEST_F(EventSystemTest, TwoPointersOnTwoControlsAreIndependent) {
    Canvas* canvas = MakeCanvas();
    auto* stick = MakeImage("Stick", canvas->gameObject(), {-600, -300}, {300, 300})->gameObject()->AddComponent<PointerProbe>();
    auto* look = MakeImage("Look", canvas->gameObject(), {500, 0}, {600, 800})->gameObject()->AddComponent<PointerProbe>();
    // With the threshold off, each of the two moves below must be reported as its own drag, which
    // gives the two g's in "dggu".
    look->threshold = false;
    const Vector2 stickAt(360, 240), lookAt(1460, 540);

    pointers.Down(0, stickAt);
    Step();
    pointers.Down(1, lookAt);
    Step();
    pointers.Move(1, lookAt + Vector2(-700, 0));  // over the stick's side of the screen
    Step();
    // (1460 - 1100, 540 - 300) is (360, 240), exactly where pointer 0 is holding the stick. The
    // drag must still go to the look field, because the target is fixed at the press and not
    // looked up again.
    pointers.Move(1, lookAt + Vector2(-1100, -300));  // right over the stick itself
    Step();
    pointers.Up(1);
    Step();

    EXPECT_EQ(stick->Kinds(), "d");
    EXPECT_TRUE(stick->pressed);
    ASSERT_EQ(look->Kinds(), "dggu");
    for (auto& e : look->events) EXPECT_EQ(e.pointerId, 1);
    // Releasing pointer 1 clears its own entry only; pointer 0 still holds the stick until its own
    // release.
    EXPECT_EQ(EventSystem::Get().pressedObject(0), stick->gameObject());
    EXPECT_EQ(EventSystem::Get().pressedObject(1), nullptr);

    pointers.Up(0);
    Step();
    EXPECT_EQ(stick->Kinds(), "du");
    EXPECT_FALSE(stick->pressed);
}

TEST_F(EventSystemTest, PressAndReleaseInOneFrameGiveDownThenUp) {
    Canvas* canvas = MakeCanvas();
    auto* probe = MakeImage("Button", canvas->gameObject(), {0, 0}, {200, 200})->gameObject()->AddComponent<PointerProbe>();
    pointers.Down(0, {960, 540});
    // No Step between the two calls, so both wait for the same one. A quick tap must not be lost
    // or arrive in the wrong order.
    pointers.Up(0);
    Step();
    EXPECT_EQ(probe->Kinds(), "du");
}

TEST_F(EventSystemTest, AControlDeactivatedWhileHeldIsReleased) {
    struct Row {
        const char* name;
        std::function<void(GameObject*)> takeAway;
    };
    const Row rows[] = {
        {"object deactivated", [](GameObject* go) { go->SetActive(false); }},
        {"parent panel deactivated", [](GameObject* go) { go->transform()->parent()->gameObject()->SetActive(false); }},
        {"handlers disabled",
         [](GameObject* go) {
             // The object carries two components that respond to a press, so both have to be
             // disabled before it has no enabled handler left.
             go->GetComponent<PointerProbe>()->SetEnabled(false);
             go->GetComponent<Button>()->SetEnabled(false);
         }},
    };
    for (const Row& row : rows) {
        SetUp();
        Canvas* canvas = MakeCanvas();
        // Anchored from corner to corner, the panel spans the canvas, so the image centred in it
        // lies under (960, 540).
        GameObject* panel = MakeRect("Panel", canvas->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject();
        GameObject* go = MakeImage("Run", panel, {0, 0}, {200, 200})->gameObject();
        auto* probe = go->AddComponent<PointerProbe>();
        auto* button = go->AddComponent<Button>();
        pointers.Down(0, {960, 540});
        Step();
        // Both handlers on the object must have seen the press; without that, the release checks
        // below would prove nothing.
        ASSERT_TRUE(probe->pressed) << row.name;
        ASSERT_TRUE(button->isPressed()) << row.name;
        row.takeAway(go);
        Step();
        EXPECT_FALSE(probe->pressed) << row.name;
        // Exactly one release must come although the finger has not been lifted, so a control
        // cannot stay stuck down. The canceled flag is what tells it from a real lift.
        ASSERT_EQ(probe->Kinds(), "du") << row.name;
        EXPECT_TRUE(probe->events.back().canceled) << row.name;
        // Back again while the finger is still down: not pressed, and lifting tells nobody.
        go->SetActive(true);
        // Everything a row may have switched off is switched on again here, whichever row it was,
        // so the second half is the same for all three.
        panel->SetActive(true);
        probe->SetEnabled(true);
        button->SetEnabled(true);
        Step();
        EXPECT_FALSE(button->isPressed()) << row.name;
        pointers.Up(0);
        Step();
        // The press ended with the cancellation, so the real lift finds no holder, and a second
        // "u" would mean the pointer was still tied to the object.
        EXPECT_EQ(probe->Kinds(), "du") << row.name;
        TearDown();
    }
}

TEST_F(EventSystemTest, APointerThatVanishesReleasesWhatItHeld) {
    Canvas* canvas = MakeCanvas();
    auto* probe = MakeImage("Button", canvas->gameObject(), {0, 0}, {200, 200})->gameObject()->AddComponent<PointerProbe>();
    pointers.Down(0, {960, 540});
    Step();
    // Unlike Up, this takes the pointer away without a lift. The control still gets its release,
    // but marked as canceled, so it can tell the two apart.
    pointers.Cancel(0);
    Step();
    ASSERT_EQ(probe->Kinds(), "du");
    EXPECT_TRUE(probe->events.back().canceled);
}

TEST_F(EventSystemTest, PressesReachControlsBeforeAnyUpdate) {
    // A component whose Update reads the probe sees the press of this very frame.
    struct Reader : Component {
        PointerProbe* probe = nullptr;
        bool sawPressInFirstUpdate = false;
        int updates = 0;
        void Update() override {
            // The comparison uses the count before the increment, so it is true in the second
            // Update. The first one belongs to the Step before the press, and the second to the
            // Step that delivers it.
            if (updates++ == 1) sawPressInFirstUpdate = probe->pressed;
        }
    };
    Canvas* canvas = MakeCanvas();
    auto* probe = MakeImage("Button", canvas->gameObject(), {0, 0}, {200, 200})->gameObject()->AddComponent<PointerProbe>();
    auto* reader = Make("Reader")->AddComponent<Reader>();
    // Set before the first Step because Update reads through this pointer without a check.
    reader->probe = probe;
    Step();
    pointers.Down(0, {960, 540});
    Step();
    EXPECT_TRUE(reader->sawPressInFirstUpdate);
}

}  // namespace

#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"

namespace {

// The default pointer source: touches by finger id and the left mouse button as pointer -1,
// through the input module's own state.
TEST_F(EventSystemTest, DefaultSourceReadsTouchesAndTheMouseFromInput) {
    // Takes out the fixture's scripted source so that the default one reads Input. From here on
    // the events come from InputFeed.
    EventSystem::Get().SetPointerSource(nullptr);
    Input::ResetState();
    // The mouse must not also appear as a touch, since the right image expects its press under the
    // mouse id, -1.
    Input::SetMouseAsTouch(false);
    Canvas* canvas = MakeCanvas();
    auto* left = MakeImage("Left", canvas->gameObject(), {-500, 0}, {400, 400})->gameObject()->AddComponent<PointerProbe>();
    auto* right = MakeImage("Right", canvas->gameObject(), {500, 0}, {400, 400})->gameObject()->AddComponent<PointerProbe>();
    auto frame = [] {
        // The order matters: RunFrame brings in what was fed, Process turns it into pointer
        // events, and EndFrame closes the frame only after they have been read.
        InputState::Get().RunFrame(1.0f / 60.0f);
        EventSystem::Get().Process();
        InputState::Get().EndFrame();
    };
    InputFeed::FingerDown(9001, {460, 540});
    InputFeed::MouseMove({1460, 540});
    InputFeed::MouseButtonDown(0);
    frame();
    ASSERT_EQ(left->Kinds(), "d");
    // The id is compared with the one Input gives the touch and not with the 9001 that was fed in,
    // so the test does not depend on how finger ids are assigned.
    EXPECT_EQ(left->events[0].pointerId, Input::touches().at(0).fingerId);
    ASSERT_EQ(right->Kinds(), "d");
    EXPECT_EQ(right->events[0].pointerId, -1);
    InputFeed::FingerUp(9001, {460, 540});
    InputFeed::MouseButtonUp(0);
    frame();
    // Another frame with no new input: the histories must stay at "du", so the lifts are not
    // reported again.
    frame();
    EXPECT_EQ(left->Kinds(), "du");
    EXPECT_EQ(right->Kinds(), "du");
    // The input state is shared across the process, so it is cleared for the tests that run
    // afterwards.
    Input::ResetState();
}

}  // namespace
