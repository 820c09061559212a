/*
 * Checks how input map JSON is read into buttons, axes and controls, and what is logged when it is
 * wrong. The table of bad maps drives one parameterised test: each text must be refused with a
 * message naming the file and the path to the fault, and the map loaded before must stay in use.
 * The other tests parse single control names, load the game's own map file, and read names that no
 * map defines. They start from the fixture's map, which is why "Jump" and "Slow" serve as proof
 * that nothing was replaced.
 */
#include <gtest/gtest.h>

#include "engine/input/InputMap.h"
#include "input/InputTestSupport.h"

namespace {

using engine::Input;

struct BadMap {
    const char* label;
    const char* json;
    const char* diagnostic;  // expected within one diagnostic line
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const BadMap& c, std::ostream* os) { *os << c.label; }

// Paths in the messages count list entries from zero: in ["Space", "Spacee"] the bad name is
// buttons.Jump[1]. Some rows leave out the file name, as the test only looks for the text within a
// line.
const BadMap kBadMaps[] = {
    {"not json", "{\"buttons\": ", "bad.json: not valid JSON"},
    {"top level list", "[1, 2]", "bad.json: expected an object"},
    {"unknown top field", R"({"buttonz": {}})", "bad.json: buttonz: unknown field"},
    {"buttons not object", R"({"buttons": ["Jump"]})", "bad.json: buttons: expected an object"},
    {"unknown key", R"({"buttons": {"Jump": ["Space", "Spacee"]}})", "bad.json: buttons.Jump[1]: unknown control 'Spacee'"},
    {"control not string", R"({"buttons": {"Jump": [32]}})", "bad.json: buttons.Jump[0]: expected a control name"},
    {"unknown pad button", R"({"buttons": {"Jump": ["pad z"]}})", "bad.json: buttons.Jump[0]: unknown control 'pad z'"},
    {"mouse button out of range", R"({"buttons": {"Fire1": ["Mouse9"]}})", "buttons.Fire1[0]: unknown control 'Mouse9'"},
    {"axis not list", R"({"axes": {"Horizontal": {"type": "keys"}}})", "bad.json: axes.Horizontal: expected a list"},
    {"source without type", R"({"axes": {"Horizontal": [{"positive": ["D"]}]}})", "bad.json: axes.Horizontal[0].type"},
    {"unknown source type", R"({"axes": {"Horizontal": [{"type": "wheel"}]}})", "axes.Horizontal[0].type: unknown source type 'wheel'"},
    {"misspelt field", R"({"axes": {"Horizontal": [{"type": "keys", "sensitivty": 3}]}})", "axes.Horizontal[0].sensitivty: unknown field"},
    {"negative sensitivity", R"({"axes": {"Horizontal": [{"type": "keys", "sensitivity": -1}]}})", "axes.Horizontal[0].sensitivity: out of range"},
    {"dead zone of one", R"({"axes": {"Vertical": [{"type": "gamepad", "axis": "lefty", "dead": 1}]}})", "axes.Vertical[0].dead: out of range"},
    {"unknown pad axis", R"({"axes": {"Vertical": [{"type": "gamepad", "axis": "middley"}]}})", "axes.Vertical[0].axis: expected a pad axis"},
    {"mouse axis z", R"({"axes": {"Mouse X": [{"type": "mouse", "axis": "z"}]}})", "axes.Mouse X[0].axis"},
    {"snap not bool", R"({"axes": {"Horizontal": [{"type": "keys", "snap": 1}]}})", "axes.Horizontal[0].snap: expected true or false"},
    {"bad key in axis", R"({"axes": {"Horizontal": [{"type": "keys", "positive": ["Dee"]}]}})", "axes.Horizontal[0].positive[0]: unknown control 'Dee'"},
    {"threshold zero", R"({"padButtonThreshold": 0})", "bad.json: padButtonThreshold: out of range"},
};

// Carries the table row as a test parameter; the plain tests use the sibling fixture, which has
// none.
class InputMapParsing : public test::InputFixture, public ::testing::WithParamInterface<BadMap> {};
class InputMaps : public test::InputFixture {};

TEST_P(InputMapParsing, RefusesTheFileNamingFileAndKeyAndKeepsThePreviousMap) {
    const BadMap& c = GetParam();
    EXPECT_FALSE(Input::LoadMapFromText(c.json, "bad.json"));
    EXPECT_TRUE(log.HasDiagnosticContaining(c.diagnostic)) << c.label;
    // The closing summary line is not demanded of the two rows whose text yields no top-level
    // object, as there are no fields to check in them.
    EXPECT_TRUE(log.HasDiagnosticContaining("bad.json: input map refused") || std::string(c.label) == "not json" ||
                std::string(c.label) == "top level list")
        << c.label;
    // Not half applied: the earlier map is intact.
    EXPECT_TRUE(Input::HasButton("Jump"));
    EXPECT_TRUE(Input::HasAxis("Slow"));
}

INSTANTIATE_TEST_SUITE_P(BadMaps, InputMapParsing, ::testing::ValuesIn(kBadMaps),
                         [](const ::testing::TestParamInfo<BadMap>& p) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "dead zone of one" becomes dead_zone_of_one. Labels must
                             // still differ after this, because duplicate names are rejected.
                             std::string n = p.param.label;
                             // The cast below matters: isalnum is undefined for a negative char.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(InputMaps, EveryFaultOfAFileIsReported) {
    // Two faults in separate buttons show that reading goes on after the first one, and that both
    // are counted in the summary.
    EXPECT_FALSE(Input::LoadMapFromText(R"({"buttons": {"A": ["Nope"], "B": ["pad q"]}})", "two.json"));
    EXPECT_TRUE(log.HasDiagnosticContaining("two.json: buttons.A[0]"));
    EXPECT_TRUE(log.HasDiagnosticContaining("two.json: buttons.B[0]"));
    EXPECT_TRUE(log.HasDiagnosticContaining("(2 fault(s))"));
}

TEST_F(InputMaps, ControlNamesParseToTheirKinds) {
    using K = engine::InputControl::Kind;
    // What code means depends on kind: a key code, a mouse button number, a pad button or a pad
    // axis.
    struct Row {
        const char* text;
        K kind;
        int code;
    } rows[] = {
        {"Space", K::Key, static_cast<int>(engine::KeyCode::Space)},
        {"leftshift", K::Key, static_cast<int>(engine::KeyCode::LeftShift)},
        {"g", K::Key, static_cast<int>(engine::KeyCode::G)},
        {"Mouse1", K::MouseButton, 1},
        {"pad start", K::PadButton, static_cast<int>(engine::GamepadButton::Start)},
        {"pad righttrigger", K::PadAxisPositive, static_cast<int>(engine::GamepadAxis::RightTrigger)},
        {"pad lefty-", K::PadAxisNegative, static_cast<int>(engine::GamepadAxis::LeftY)},
    };
    // Letter case does not matter ("leftshift", "g"). A trigger without a sign means its positive
    // side, and a trailing minus picks the negative half of an axis.
    for (const Row& r : rows) {
        auto c = engine::InputControl::Parse(r.text);
        // Must end the test on failure, because the next lines dereference the result.
        ASSERT_TRUE(c) << r.text;
        EXPECT_EQ(c->kind, r.kind) << r.text;
        EXPECT_EQ(c->code, r.code) << r.text;
    }
    // "pad leftx" is refused for lacking a sign, unlike a trigger. "Mouse8" is past the last
    // button, and "Space " shows that blanks are not trimmed.
    for (const char* bad : {"None", "", "pad", "pad leftx", "Mouse", "Mouse8", "Space "})
        EXPECT_FALSE(engine::InputControl::Parse(bad)) << bad;
}

TEST_F(InputMaps, TheGamesMapHasEveryNameTheGameAsksFor) {
    // Stops here on failure; otherwise the names below would be looked up in the fixture's map
    // instead of the game's.
    ASSERT_TRUE(Input::LoadMap("input.json"));
    EXPECT_TRUE(log.Diagnostics().empty());
    for (const char* b : {"Fire1", "Fire2", "Jump", "Run", "Roll", "Crouch", "Reload", "Interact", "Next", "Previous"})
        EXPECT_TRUE(Input::HasButton(b)) << b;
    // "Crouch" is in both lists: a button and an axis may share a name.
    for (const char* a : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Crouch", "Mouse ScrollWheel"})
        EXPECT_TRUE(Input::HasAxis(a)) << a;
}

TEST_F(InputMaps, AMissingMapFileIsReported) {
    EXPECT_FALSE(Input::LoadMap("no_such_input_map.json"));
    EXPECT_TRUE(log.HasDiagnosticContaining("cannot read the input map 'no_such_input_map.json'"));
    // A file that cannot be read leaves the earlier map in place, just like one that is refused.
    EXPECT_TRUE(Input::HasButton("Jump"));
}

TEST_F(InputMaps, UnknownNamesReadAsNothingWithOneDiagnostic) {
    // Both start at values the reads must overwrite, so the test also fails if the probe never
    // runs.
    bool pressed = true;
    float axis = 1;
    probe->sample = [&] {
        // The first read is false, so the second runs too: two reads a frame, six in three frames,
        // and still a single line in the log.
        pressed = Input::GetButton("Jupm") || Input::GetButtonDown("Jupm");
        axis = Input::GetAxis("Horizontl");
    };
    Step(3);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(axis, 0.f);
    int buttonLines = 0, axisLines = 0;
    for (auto& d : log.Diagnostics()) {
        buttonLines += d.find("button 'Jupm' is not in the input map") != std::string::npos;
        axisLines += d.find("axis 'Horizontl' is not in the input map") != std::string::npos;
    }
    EXPECT_EQ(buttonLines, 1);
    EXPECT_EQ(axisLines, 1);
}

}  // namespace
