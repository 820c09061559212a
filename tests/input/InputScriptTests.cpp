/*
 * Loads small text timelines into InputScript, steps the frame loop and checks what Input reports,
 * frame by frame. Down and up states last one frame, so they are read by a sampler that the probe
 * calls inside Update, and the collected values are compared after stepping. The script and input
 * state are global; the fixture stops the script and resets the input around each test, and loops
 * that load several scripts must do so between rows. Refused scripts are judged by their logged
 * diagnostics and by Jump staying untouched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "input/InputTestSupport.h"

namespace {

using engine::Input;
using engine::InputScript;
using engine::KeyCode;

// Adds a Jump recorder to the input fixture, which supplies the small test map, the probe and the
// diagnostic log.
class Scripts : public test::InputFixture {
protected:
    // Runs the frames and returns "DHU" of button Jump per frame.
    std::vector<std::string> JumpFrames(int frames) {
        std::vector<std::string> out;
        // The lambda writes to a local vector by reference, so it must be taken off the probe
        // before this method returns; a later Step would otherwise write to a dead object.
        probe->sample = [&] {
            out.push_back(test::Show({Input::GetButtonDown("Jump"), Input::GetButton("Jump"), Input::GetButtonUp("Jump")}));
        };
        Step(frames);
        probe->sample = nullptr;
        return out;
    }
};

// One script and the Jump states it must produce. The length of the jump list also decides how
// many frames are run.
struct TimelineCase {
    const char* label;
    const char* script;
    std::vector<std::string> jump;  // frames 1..n
};

// Seconds take effect on the first frame that reaches them: at 60 fps frame 2 is at 0.033 s and
// frame 3 at 0.05 s, so 0.04s lands on frame 3. Relative times start from frame 1, which puts a
// leading +1 on frame 2. A release on the same frame as its press shows one frame later, so the
// press is still seen.
const TimelineCase kTimelines[] = {
    {"press and release by frame", "2 press Jump\n4 release Jump\n", {"---", "DH-", "-H-", "--U", "---"}},
    {"tap", "1 tap Jump", {"DH-", "--U", "---"}},
    {"hold for frames", "2 hold Jump 3", {"---", "DH-", "-H-", "-H-", "--U"}},
    {"relative times", "+1 press Jump\n+2 release Jump", {"---", "DH-", "-H-", "--U"}},
    {"game seconds", "0.04s press Jump  # frame 3 at 60 fps\n0.09s release Jump  # frame 6", {"---", "---", "DH-", "-H-", "-H-", "--U", "---"}},
    {"hold for seconds", "1 hold Jump 0.06s", {"DH-", "-H-", "-H-", "-H-", "--U"}},
    {"key drives the bound button", "1 key down Space\n3 key up Space", {"DH-", "-H-", "--U"}},
    {"pad drives the bound button", "1 pad tap a", {"DH-", "--U"}},
    {"press and release in one frame", "2 press Jump\n2 release Jump", {"---", "DH-", "--U"}},
    {"lines out of time order", "4 release Jump\n2 press Jump", {"---", "DH-", "-H-", "--U"}},
    {"frames and seconds mixed", "5 release Jump\n0.04s press Jump", {"---", "---", "DH-", "-H-", "--U"}},
    {"comments and blank lines", "# a comment\n\n   \n2 press Jump # trailing\n", {"---", "DH-", "-H-"}},
};

TEST_F(Scripts, TimelinesDriveTheButtonFrameByFrame) {
    for (const TimelineCase& c : kTimelines) {
        // Each row expects its list to begin at frame 1, so the loop is reset before the scene is
        // built. JumpFrames samples through the fixture's probe member, which therefore has to
        // point at a component of the new scene.
        engine::FrameLoop::ResetForTests();
        scene = engine::SceneManager::CreateEmptyScene("test");
        probe = Make("probe")->AddComponent<test::InputProbe>();
        Input::ResetState();
        // A failed assertion leaves the whole test, so the rows after a script that does not load
        // are not run; a wrong timeline below only marks its own row.
        ASSERT_TRUE(InputScript::LoadText(c.script, "case.txt")) << c.label;
        auto seen = JumpFrames(static_cast<int>(c.jump.size()));
        EXPECT_EQ(seen, c.jump) << c.label;
        // Some rows end with Jump still pressed, such as the one with comments and blank lines.
        // Stopping here and resetting the input at the top of the loop keeps that out of the next
        // row.
        InputScript::Stop();
    }
}

// Runs several kinds of input on one timeline, with several lines sharing a frame. The axis name
// on frame 4 is quoted because it contains a space.
TEST_F(Scripts, AxesTouchesMouseAndKeys) {
    ASSERT_TRUE(InputScript::LoadText(R"(
1 axis Horizontal 0.25
1 touch down 0 100 200
1 touch down 5 300 50
2 touch move 0 110 220
2 mouse move 40 60
2 key down G
3 touch up 0 110 220
3 mouse scroll 1
3 key up G
4 axis "Mouse X" -2
)", "mixed.txt"));
    // A copy of the facade's answers for one frame, taken during Update so that the one-frame
    // values can be checked after all five frames have run.
    struct Seen {
        float h = 0, mx = 0, wheel = 0;
        int touches = 0;
        engine::Touch first;
        bool g = false, gDown = false;
        engine::Vector2 mouse;
    };
    std::vector<Seen> frames;
    probe->sample = [&] {
        Seen s;
        s.h = Input::GetAxis("Horizontal");
        s.mx = Input::GetAxis("Mouse X");
        s.wheel = Input::mouseScrollDelta().y;
        s.touches = Input::touchCount();
        // GetTouch logs a diagnostic for an index out of range, so it is asked only when there is
        // a touch; otherwise first keeps its default.
        if (s.touches) s.first = Input::GetTouch(0);
        s.g = Input::GetKey(KeyCode::G);
        s.gDown = Input::GetKeyDown(KeyCode::G);
        s.mouse = Input::mousePosition();
        frames.push_back(s);
    };
    Step(5);
    // Must be fatal, because the checks below index the vector directly. frames[0] is script frame
    // 1.
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].h, 0.25f);
    EXPECT_EQ(frames[0].touches, 2);
    EXPECT_EQ(frames[0].first.fingerId, 0);
    EXPECT_EQ(frames[0].first.phase, engine::TouchPhase::Began);
    EXPECT_EQ(Input::touches().size(), 1u);  // after frame 5 only touch 5 remains
    EXPECT_EQ(frames[1].first.phase, engine::TouchPhase::Moved);
    // The script moves the finger from y 200 to y 220 between frames 1 and 2, which gives 20.
    EXPECT_EQ(frames[1].first.deltaPosition.y, 20.f);
    EXPECT_TRUE(frames[1].gDown);
    EXPECT_EQ(frames[1].mouse.x, 40.f);
    // A lifted finger stays in the list for the frame in which it ends, so it is still the first
    // touch here.
    EXPECT_EQ(frames[2].first.phase, engine::TouchPhase::Ended);
    EXPECT_EQ(frames[2].wheel, 1.f);
    EXPECT_FALSE(frames[2].g);
    EXPECT_EQ(frames[3].mx, -2.f);
    EXPECT_EQ(frames[4].touches, 1);
    // Script finger 5 is reported as fingerId 1: id 0 was taken when it went down, and it keeps
    // its id after the other finger has left.
    EXPECT_EQ(frames[4].first.fingerId, 1);
    EXPECT_FALSE(InputScript::running());
}

// A faulty script and a fragment of the message it must log. The line number in the fragment
// counts from the start of this script alone; the test adds the line it puts in front.
struct BadScript {
    const char* script;
    const char* diagnostic;
};

const BadScript kBadScripts[] = {
    {"press Jump", "bad.txt:1: expected a frame number or seconds"},
    {"1.5 press Jump", "bad.txt:1: expected a frame number or seconds"},
    {"-3 press Jump", "bad.txt:1: expected a frame number"},
    {"\n\n2", "bad.txt:3: missing action"},
    {"1 jump", "bad.txt:1: unknown action 'jump'"},
    {"1 press Jupm", "bad.txt:1: button 'Jupm' is not in the input map"},
    {"1 press", "bad.txt:1: expected 'T press|release|tap BUTTON'"},
    {"1 hold Jump", "bad.txt:1: expected 'T hold BUTTON DURATION'"},
    {"1 hold Jump soon", "bad.txt:1: expected a duration"},
    {"1 axis Horizontal lots", "bad.txt:1: expected a number for the axis value"},
    {"1 axis Mouse X 2", "bad.txt:1: expected 'T axis AXIS VALUE'"},
    {"1 key down Spacebar", "bad.txt:1: unknown key 'Spacebar'"},
    {"1 key press G", "bad.txt:1: unknown key action 'press'"},
    {"1 mouse down 9", "bad.txt:1: expected a mouse button"},
    {"1 touch down 0 10", "bad.txt:1: expected 'T touch down|move ID X Y'"},
    {"1 touch down -1 10 10", "bad.txt:1: expected a touch id"},
    {"1 touch up 0", "bad.txt:1: expected 'T touch up ID X Y'"},
    {"1 pad down z", "bad.txt:1: unknown pad button 'z'"},
    {"1 pad axis middle 1", "bad.txt:1: unknown pad axis 'middle'"},
    {"1 press \"Jump", "bad.txt:1: unclosed quote"},
    {"1s press Jump\n+2 release Jump", "bad.txt:2: a relative time must use the unit"},
    // Values no device sends: refused at load rather than fed into the game.
    {"1 axis \"Mouse X\" 1e30", "bad.txt:1: the axis value must be within -1000..1000, got '1e30'"},
    {"1 axis Horizontal 1e39", "bad.txt:1: the axis value must be within -1000..1000"},
    {"1 axis Horizontal nan", "bad.txt:1: expected a number for the axis value"},
    {"1 mouse move 640 -inf", "bad.txt:1: expected a number for y"},
    {"1 mouse move 2e5 10", "bad.txt:1: x must be within -100000..100000"},
    {"1 mouse scroll 1e9", "bad.txt:1: the scroll must be within -1000..1000"},
    {"1 touch down 0 10 1e30", "bad.txt:1: y must be within -100000..100000"},
    {"1 pad axis leftx 1.5", "bad.txt:1: a stick axis must be within -1..1, got '1.5'"},
    {"1 pad axis righttrigger -0.5", "bad.txt:1: a trigger must be within 0..1"},
};

TEST_F(Scripts, BadLinesRefuseTheWholeScriptNamingFileAndLine) {
    for (const BadScript& c : kBadScripts) {
        // Without this a row could pass on an earlier row's message: "expected a frame number" is
        // also the beginning of "expected a frame number or seconds".
        log.Clear();
        std::string text = std::string("1 press Jump\n") + c.script;  // a good line first: nothing may run
        // Shift the expected line number by the good line in front.
        std::string expected = c.diagnostic;
        // Rewrites the number between the first two colons. For "bad.txt:3: missing action" they
        // are at 7 and 9, the text between them is 3, and the result is "bad.txt:4: missing
        // action".
        auto colon = expected.find(':');
        auto colon2 = expected.find(':', colon + 1);
        int line = std::stoi(expected.substr(colon + 1, colon2 - colon - 1)) + 1;
        expected = expected.substr(0, colon + 1) + std::to_string(line) + expected.substr(colon2);
        EXPECT_FALSE(InputScript::LoadText(text, "bad.txt")) << c.script;
        EXPECT_TRUE(log.HasDiagnosticContaining(expected)) << c.script << " wanted: " << expected;
        EXPECT_TRUE(log.HasDiagnosticContaining("bad.txt: input script refused")) << c.script;
        EXPECT_FALSE(InputScript::running()) << c.script;
    }
    // Had the good first line survived one of the refusals, frame 1 would show "DH-".
    auto seen = JumpFrames(2);
    EXPECT_EQ(seen[0], "---");
}

TEST_F(Scripts, LoadsFromAFileAndRefusesAMissingOne) {
    const char* tmp = std::getenv("BRAWLER_TEST_TMP");
    // Uses the directory named by the environment variable, or the system's temporary directory
    // when it is not set.
    std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(dir);
    auto file = dir / "input_script_test.txt";
    {
        // The inner scope closes the stream, so the text is flushed to disk before LoadFile reads
        // it.
        std::ofstream out(file);
        out << "1 press Jump\n2 release Jump\n";
    }
    EXPECT_TRUE(InputScript::LoadFile(file.string()));
    EXPECT_EQ(JumpFrames(2), (std::vector<std::string>{"DH-", "--U"}));
    EXPECT_FALSE(InputScript::LoadFile((dir / "no_such_script.txt").string()));
    EXPECT_TRUE(log.HasDiagnosticContaining("--input-script: cannot read"));
    std::filesystem::remove(file);
}

TEST_F(Scripts, ALaterLoadReplacesTheTimeline) {
    ASSERT_TRUE(InputScript::LoadText("5 press Jump", "a.txt"));
    ASSERT_TRUE(InputScript::LoadText("1 tap Jump", "b.txt"));
    // Six frames go past frame 5, where the replaced script would have pressed Jump.
    auto seen = JumpFrames(6);
    EXPECT_EQ(seen, (std::vector<std::string>{"DH-", "--U", "---", "---", "---", "---"}));
}

}  // namespace

namespace {

TEST_F(Scripts, TheDocumentedExampleRunsAgainstTheGamesMap) {
    // Replaces the fixture's small map with the game's own, so the names and sensitivities used
    // below come from there.
    ASSERT_TRUE(engine::Input::LoadMap("input.json"));
    ASSERT_TRUE(engine::InputScript::LoadText(R"(
# frame-based
1    axis Vertical 1
30   tap Jump
+10  mouse move 640 360
+1   mouse move 700 360
1s   axis Vertical 0
1.2s touch down 0 1180 180
+0.1s touch up 0 1180 180
)", "docs/input-script.md"));
    // The timeline resolves to the tap on frame 30, mouse moves on 40 and 41, the axis change at 1
    // s (about frame 60), the touch at 1.2 s and its end at 1.3 s (about frame 78). Ninety steps
    // run past all of it.
    int jumps = 0, touchBegan = 0;
    float lookX = 0, vertical = 0;
    probe->sample = [&] {
        jumps += engine::Input::GetButtonDown("Jump");
        // Keeps the largest value of all frames, so the first mouse move is covered too: if
        // placing the pointer at 640 counted as travel from 0, this would be 64 instead of 6.
        lookX = std::max(lookX, engine::Input::GetAxis("Mouse X"));
        // Frame 59 is the last one before the 1 s line, so Vertical must still hold the value set
        // on frame 1.
        if (engine::Time::frameCount() == 59) vertical = engine::Input::GetAxis("Vertical");
        for (auto& t : engine::Input::touches()) touchBegan += t.phase == engine::TouchPhase::Began;
    };
    Step(90);
    EXPECT_EQ(jumps, 1);
    EXPECT_NEAR(lookX, 6.f, 1e-4f);  // 60 px at sensitivity 0.1
    EXPECT_EQ(vertical, 1.f);
    EXPECT_EQ(engine::Input::GetAxis("Vertical"), 0.f);
    EXPECT_EQ(touchBegan, 1);
    EXPECT_FALSE(engine::InputScript::running());
}

}  // namespace
