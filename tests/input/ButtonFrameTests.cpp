/*
 * Scripts control events between frames and checks the down, held and up states that code inside
 * each frame reads, through button names, hashed ids, raw keys and mouse buttons. The rule under
 * test is that a control shows at most one change per frame: changes that arrive together are
 * spread over the following frames, so a quick tap is not lost, yet they may not pile up without
 * limit. The probe collects one record per Step, and the tests compare those records with short
 * patterns such as "DH-".
 */
#include <gtest/gtest.h>

#include "input/InputTestSupport.h"

namespace {

using engine::Input;
using engine::InputFeed;
using engine::KeyCode;
using test::ButtonFrame;

// Events fed before frame i (1-based), and the states of button "Jump" seen inside each frame.
struct FrameCase {
    const char* label;
    // The outer index is the frame; the inner list holds the events fed before it, in order. An
    // empty list is a frame without input.
    std::vector<std::vector<std::function<void()>>> feedBeforeFrame;
    std::vector<const char*> expected;  // "DHU" letters or '-'
};

// These helpers only build a function; the event is sent when the frame loop calls it, so making
// the table touches no input state.
auto down(KeyCode k) { return [k] { InputFeed::KeyDown(k); }; }
auto up(KeyCode k) { return [k] { InputFeed::KeyUp(k); }; }
// Some rows press pad 7 without connecting it first and still expect the press to count.
auto padDown() { return [] { InputFeed::GamepadButtonDown(7, engine::GamepadButton::A); }; }
auto padUp() { return [] { InputFeed::GamepadButtonUp(7, engine::GamepadButton::A); }; }

// In the row with key and pad, two controls hold one button: the pad's press gives no second D in
// frame 2, and the key's release gives no U in frame 3, because the pad still holds it. The U
// comes in frame 4, when the last control lets go.
std::vector<FrameCase> cases() {
    const KeyCode sp = KeyCode::Space;
    return {
        {"press held released", {{down(sp)}, {}, {up(sp)}, {}}, {"DH-", "-H-", "--U", "---"}},
        {"press and release before one frame", {{down(sp), up(sp)}, {}, {}}, {"DH-", "--U", "---"}},
        {"release and press again in one frame", {{down(sp)}, {up(sp), down(sp)}, {}}, {"DH-", "--U", "DH-"}},
        {"three changes in one frame", {{down(sp), up(sp), down(sp)}, {}, {}}, {"DH-", "--U", "DH-"}},
        {"repeated down is one press", {{down(sp)}, {down(sp)}, {up(sp)}}, {"DH-", "-H-", "--U"}},
        {"release of a key never pressed", {{up(sp)}, {}}, {"---", "---"}},
        {"key and pad on one button", {{down(sp)}, {padDown()}, {up(sp)}, {padUp()}, {}}, {"DH-", "-H-", "-H-", "--U", "---"}},
        {"pad press and release", {{[] { InputFeed::GamepadConnected(7); }, padDown()}, {padUp()}}, {"DH-", "--U"}},
        {"unplugged pad releases", {{padDown()}, {[] { InputFeed::GamepadDisconnected(7); }}}, {"DH-", "--U"}},
        {"focus loss releases", {{down(sp)}, {[] { InputFeed::FocusLost(); }}, {}}, {"DH-", "--U", "---"}},
        {"virtual button", {{[] { InputFeed::VirtualButtonDown("Jump"); }}, {}, {[] { InputFeed::VirtualButtonUp("Jump"); }}},
         {"DH-", "-H-", "--U"}},
    };
}

// Reads by position, so a pattern needs three characters in the order D, H, U: "DH-" becomes
// {true, true, false}.
ButtonFrame parse(const char* s) { return {s[0] == 'D', s[1] == 'H', s[2] == 'U'}; }

class ButtonFrames : public test::InputFixture {};

TEST_F(ButtonFrames, WentDownHeldReleasedLastTheirFrames) {
    for (const FrameCase& c : cases()) {
        // The rows share one fixture, and some end with Space still held. Without the reset that
        // press would leak into the next row.
        engine::Input::ResetState();
        std::vector<ButtonFrame> seen, seenKey, seenById;
        const int jump = Input::StringToHash("Jump");
        probe->sample = [&] {
            seen.push_back({Input::GetButtonDown("Jump"), Input::GetButton("Jump"), Input::GetButtonUp("Jump")});
            seenById.push_back({Input::GetButtonDown(jump), Input::GetButton(jump), Input::GetButtonUp(jump)});
        };
        for (size_t f = 0; f < c.expected.size(); ++f) {
            // Allows a row to expect more frames than it feeds; the extra ones run without events.
            if (f < c.feedBeforeFrame.size())
                for (auto& feed : c.feedBeforeFrame[f]) feed();
            Step();
        }
        // Has to stop the test on a mismatch, since the loop below indexes the expected patterns
        // by the same frame number.
        ASSERT_EQ(seen.size(), c.expected.size()) << c.label;
        for (size_t f = 0; f < seen.size(); ++f) {
            EXPECT_EQ(test::Show(seen[f]), test::Show(parse(c.expected[f]))) << c.label << ", frame " << f + 1;
            EXPECT_EQ(test::Show(seenById[f]), test::Show(seen[f])) << c.label << " by id, frame " << f + 1;
        }
    }
}

TEST_F(ButtonFrames, IdsAnswerAsNamesAndAnUnknownIdIsReportedOnce) {
    std::vector<float> byName, byId;
    const int horizontal = Input::StringToHash("Horizontal");
    probe->sample = [&] {
        byName.push_back(Input::GetAxis("Horizontal"));
        byId.push_back(Input::GetAxis(horizontal));
        EXPECT_EQ(Input::GetAxisRaw(horizontal), Input::GetAxisRaw("Horizontal"));
    };
    InputFeed::KeyDown(KeyCode::D);
    Step(5);
    InputFeed::KeyUp(KeyCode::D);
    Step(3);
    // Both ways of asking must agree exactly over five rising and three falling frames.
    EXPECT_EQ(byId, byName);
    // Guards against a match of two lists of zeros: D is still held in the fourth frame.
    EXPECT_GT(byName[3], 0.f);

    log.Clear();
    // Hashing an unknown name reports nothing by itself; the reads below do.
    const int nothing = Input::StringToHash("No Such Button");
    EXPECT_FALSE(Input::GetButton(nothing));
    EXPECT_FALSE(Input::GetButtonDown(nothing));
    EXPECT_EQ(Input::GetAxis(Input::StringToHash("No Such Axis")), 0.f);
    int reported = 0;
    // Each matching line adds 1. Three reads were made with two different ids, so two lines are
    // due.
    for (const std::string& line : log.Diagnostics()) reported += line.find("is not in the input map") != std::string::npos;
    EXPECT_EQ(reported, 2);  // once per id, not once per call
}

TEST_F(ButtonFrames, ControlsTogglingFasterThanFramesDoNotBuildABacklog) {
    std::vector<bool> changed;
    probe->sample = [&] { changed.push_back(Input::GetKeyDown(KeyCode::Space) || Input::GetKeyUp(KeyCode::Space)); };
    // Each frame brings four changes, 200 in all. Played back one per frame, they would go on for
    // some 150 frames after the input stops.
    for (int f = 0; f < 50; ++f) {
        for (int i = 0; i < 2; ++i) {
            InputFeed::KeyDown(KeyCode::Space);
            InputFeed::KeyUp(KeyCode::Space);
        }
        Step();
    }
    // Forgets the busy frames, so index 0 below is the first quiet one.
    changed.clear();
    Step(10);
    // Once the device is quiet the key settles within a frame or two, released.
    int later = 0;
    // The first two quiet frames may still show a change; the other eight may not.
    for (size_t i = 2; i < changed.size(); ++i) later += changed[i];
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(ButtonFrames, RawKeysFollowTheSameRules) {
    std::vector<ButtonFrame> g, l;
    probe->sample = [&] {
        g.push_back({Input::GetKeyDown(KeyCode::G), Input::GetKey(KeyCode::G), Input::GetKeyUp(KeyCode::G)});
        l.push_back({Input::GetKeyDown(KeyCode::L), Input::GetKey(KeyCode::L), Input::GetKeyUp(KeyCode::L)});
    };
    InputFeed::KeyDown(KeyCode::G);
    Step();
    // One key goes down while another goes up before the same frame. Both must show at once, since
    // the limit of one change holds per key, not for the keyboard.
    InputFeed::KeyDown(KeyCode::L);
    InputFeed::KeyUp(KeyCode::G);
    Step();
    InputFeed::KeyUp(KeyCode::L);
    Step();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(test::Show(g[0]), "DH-");
    EXPECT_EQ(test::Show(g[1]), "--U");
    EXPECT_EQ(test::Show(g[2]), "---");
    EXPECT_EQ(test::Show(l[0]), "---");
    EXPECT_EQ(test::Show(l[1]), "DH-");
    EXPECT_EQ(test::Show(l[2]), "--U");
}

TEST_F(ButtonFrames, DownAndUpAreGoneAfterTheEndOfTheFrame) {
    InputFeed::KeyDown(KeyCode::Space);
    Step();
    // The frame has ended: the one-frame states cleared, the held state did not.
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
}

// Reads one mouse button as the mapped "Fire1" and as button 0, which must give the same pattern.
TEST_F(ButtonFrames, MouseButtonsAndAnyKey) {
    std::vector<ButtonFrame> fire, mouse0;
    std::vector<bool> anyDown;
    probe->sample = [&] {
        fire.push_back({Input::GetButtonDown("Fire1"), Input::GetButton("Fire1"), Input::GetButtonUp("Fire1")});
        mouse0.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)});
        anyDown.push_back(Input::anyKeyDown());
    };
    InputFeed::MouseButtonDown(0);
    Step();
    InputFeed::MouseButtonUp(0);
    Step();
    EXPECT_EQ(test::Show(fire[0]), "DH-");
    EXPECT_EQ(test::Show(fire[1]), "--U");
    EXPECT_EQ(test::Show(mouse0[0]), "DH-");
    EXPECT_EQ(test::Show(mouse0[1]), "--U");
    // A mouse press counts for anyKeyDown, but only in its first frame; the release does not.
    EXPECT_EQ(anyDown, (std::vector<bool>{true, false}));
    // Out of range reads false, never a crash.
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_FALSE(Input::GetMouseButton(99));
    EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(9999)));
}

TEST_F(ButtonFrames, TriggerAndStickCountAsPressedPastTheThreshold) {
    std::vector<bool> held;
    probe->sample = [&] { held.push_back(Input::GetButton("Throttle")); };
    InputFeed::GamepadConnected(3);
    for (float v : {0.2f, 0.49f, 0.5f, 0.9f, 0.1f}) {
        InputFeed::GamepadAxisMoved(3, engine::GamepadAxis::RightTrigger, v);
        Step();
    }
    // The trigger stays at 0.1, below the threshold, so only the negative half of the stick can
    // press the button here.
    InputFeed::GamepadAxisMoved(3, engine::GamepadAxis::LeftY, -0.7f);
    Step();
    // The threshold counts as pressed: 0.49 is not enough, 0.5 is.
    EXPECT_EQ(held, (std::vector<bool>{false, false, true, true, false, true}));
}

}  // namespace
