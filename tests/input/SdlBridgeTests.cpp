// The SDL bridge fed with hand-built events (SDL itself is not started: no window, no devices).
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/backend/SdlInputBridge.h"
#include "input/InputTestSupport.h"

namespace {

using engine::FeedSdlEvent;
using engine::Input;
using engine::KeyCode;

// Only the scancode identifies the key; the layout-dependent keycode stays zero, so a test passes
// only if the bridge goes by physical position.
SDL_Event key(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    return e;
}

// Events fed before a Step show up in the frame that Step runs, so each test feeds first, steps,
// and then reads Input.
class SdlBridge : public test::InputFixture {};

TEST_F(SdlBridge, KeysByPhysicalPositionAndRepeatsIgnored) {
    // Both 0 and 9 are listed because SDL numbers the 0 key after 9, while the digits of KeyCode
    // are named Alpha0 to Alpha9; a plain offset would get one end wrong.
    struct Row {
        SDL_Scancode sc;
        KeyCode key;
    } rows[] = {
        {SDL_SCANCODE_G, KeyCode::G},         {SDL_SCANCODE_L, KeyCode::L},       {SDL_SCANCODE_P, KeyCode::P},
        {SDL_SCANCODE_ESCAPE, KeyCode::Escape}, {SDL_SCANCODE_SPACE, KeyCode::Space}, {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
        {SDL_SCANCODE_0, KeyCode::Alpha0},    {SDL_SCANCODE_9, KeyCode::Alpha9},  {SDL_SCANCODE_UP, KeyCode::UpArrow},
        {SDL_SCANCODE_F12, KeyCode::F12},     {SDL_SCANCODE_KP_0, KeyCode::Keypad0},
    };
    // Press and release get a frame each, and every key is up again before the next row. The
    // repeat check below needs Space to be up when it starts.
    for (const Row& r : rows) {
        SDL_Event d = key(SDL_KEYDOWN, r.sc);
        FeedSdlEvent(&d);
        Step();
        EXPECT_TRUE(Input::GetKey(r.key)) << engine::KeyCodeName(r.key);
        SDL_Event u = key(SDL_KEYUP, r.sc);
        FeedSdlEvent(&u);
        Step();
        EXPECT_FALSE(Input::GetKey(r.key)) << engine::KeyCodeName(r.key);
    }
    // An auto-repeat is not a press: the down state stays with the first event.
    std::vector<bool> downs;
    // Installed after the table loop, so it records just the two frames that follow: the real
    // press, then the repeat together with the release.
    probe->sample = [&] { downs.push_back(Input::GetKeyDown(KeyCode::Space)); };
    SDL_Event d = key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    FeedSdlEvent(&d);
    Step();
    SDL_Event rep = key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1);
    FeedSdlEvent(&rep);
    SDL_Event up = key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    FeedSdlEvent(&up);
    Step();
    EXPECT_EQ(downs, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(SdlBridge, SynthesisedMouseClicksFromFingersAreDropped) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // SDL puts this id in mouse events that it makes up from touches. Accepting them would report
    // one finger as both a touch and a click.
    e.button.which = SDL_TOUCH_MOUSEID;
    FeedSdlEvent(&e);
    Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    // The same event with an ordinary mouse id goes through, which shows that the id alone caused
    // the drop. The test map binds Fire1 to Mouse0.
    e.button.which = 0;
    FeedSdlEvent(&e);
    Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetButton("Fire1"));
}

// SDL's finger numbers are told apart only within one touch device, so the device id has to be
// part of the finger's identity. The two events here differ in nothing else.
TEST_F(SdlBridge, FingersKeepSeparateIdsPerDevice) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 0;
    FeedSdlEvent(&e);
    e.tfinger.touchId = 2;  // a second touch device reusing finger number 0
    FeedSdlEvent(&e);
    Step();
    EXPECT_EQ(Input::touchCount(), 2);
    // The event still carries touchId 2, so it lifts the second device's finger and the first must
    // stay as it was. The count remains 2 because an ended touch is listed for one more frame.
    e.type = SDL_FINGERUP;
    FeedSdlEvent(&e);
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).phase, engine::TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Stationary);
}

TEST_F(SdlBridge, ControllerAxesScaleToUnitRangeAndButtonsMap) {
    // Announces the pad straight to the feed, as there is no device to open. The id must match the
    // which field of the events below.
    engine::InputFeed::GamepadConnected(4);
    SDL_Event a{};
    a.type = SDL_CONTROLLERAXISMOTION;
    a.caxis.which = 4;
    a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // The negative side of SDL's range is one step longer than the positive: -32768 / 32767 is
    // slightly below -1, yet the axis must read exactly -1.
    a.caxis.value = -32768;
    FeedSdlEvent(&a);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.which = 4;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    FeedSdlEvent(&b);
    float h = 0;
    bool jumpDown = false;
    probe->sample = [&] {
        h = Input::GetAxisRaw("Horizontal");
        jumpDown = Input::GetButtonDown("Jump");
    };
    Step();
    EXPECT_EQ(h, -1.f);
    EXPECT_TRUE(jumpDown);
}

// No key-up event is fed after W goes down, so the focus event alone has to release it; otherwise
// the key would stay held.
TEST_F(SdlBridge, FocusLossReleasesHeldKeys) {
    SDL_Event d = key(SDL_KEYDOWN, SDL_SCANCODE_W);
    FeedSdlEvent(&d);
    Step();
    SDL_Event f{};
    f.type = SDL_WINDOWEVENT;
    f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    FeedSdlEvent(&f);
    Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    FeedSdlEvent(nullptr);  // tolerated
}

}  // namespace

namespace {

// SDL's dummy video driver gives a real window id and size without any display.
class SdlWindowBridge : public test::InputFixture {
protected:
    // The driver hint has to be set before the video subsystem starts, since the driver is chosen
    // then. If an assertion fails here, the test body is skipped but TearDown still runs.
    void SetUp() override {
        test::InputFixture::SetUp();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("t", 0, 0, 200, 100, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // The screen size is set through a free function and outlives the fixture, so it is put
        // back for the tests that follow.
        engine::SetSdlScreenSize(0, 0);
        engine::CloseSdlGameControllers();
        // The window is null when SetUp failed before creating it. It has to be destroyed while
        // the video subsystem is still running.
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        test::InputFixture::TearDown();
    }
    SDL_Window* window = nullptr;
};

TEST_F(SdlWindowBridge, PositionsAreScreenPixelsFromTheBottomLeft) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    // The 200 x 100 window is found through this id. SDL counts y downwards from the top, so the
    // mouse at y 20 becomes 100 - 20 = 80.
    m.motion.windowID = SDL_GetWindowID(window);
    m.motion.x = 10;
    m.motion.y = 20;
    m.motion.xrel = 4;
    m.motion.yrel = 6;  // down the window = negative y for us
    FeedSdlEvent(&m);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.windowID = SDL_GetWindowID(window);
    // Finger positions are fractions of the window: x is 0.25 * 200 = 50, and y is flipped to 0.75
    // * 100 = 75.
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.25f;
    FeedSdlEvent(&f);
    // The delta is captured during the frame, while the positions below can still be read after
    // it.
    engine::Vector2 delta;
    probe->sample = [&] { delta = Input::mouseDelta(); };
    Step();
    EXPECT_EQ(Input::mousePosition().x, 10.f);
    EXPECT_EQ(Input::mousePosition().y, 80.f);
    EXPECT_EQ(delta.x, 4.f);
    EXPECT_EQ(delta.y, -6.f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position.x, 50.f);
    EXPECT_EQ(Input::GetTouch(0).position.y, 75.f);

    // A render resolution at half the window: positions follow it.
    engine::SetSdlScreenSize(100, 50);
    // The same event now gives half the numbers: x goes from 10 to 5 and y from 80 to 40.
    FeedSdlEvent(&m);
    Step();
    EXPECT_EQ(Input::mousePosition().x, 5.f);
    EXPECT_EQ(Input::mousePosition().y, 40.f);
}

}  // namespace
