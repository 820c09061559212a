/*
 * Plays a text script of timed input. LoadText turns the lines into steps and, only if every line
 * is good, puts them into two queues, one by frame number and one by game seconds. Each frame
 * ScriptSystem takes the steps that are due, restores their order and feeds them through InputFeed
 * as a device would; a hold comes back later as a release step. Queues, sequence counter and pad
 * flag are shared by the whole file, so one script plays at a time and loading another replaces
 * it.
 */
#include "engine/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <algorithm>
#include <cstdio>
#include <queue>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputMap.h"
#include "engine/scene/Content.h"
#include "engine/scene/DiagText.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

// What a script may ask for, far beyond what any device sends in a frame.
constexpr double kMaxAxisValue = 1000;         // a named axis: keys give -1..1, a mouse its pixels
constexpr double kMaxScreenPosition = 100000;  // px, either side of the screen
constexpr double kMaxScroll = 1000;            // wheel notches in one event

// Scripted fingers get device ids of their own so they never merge with a real finger.
constexpr int64_t kScriptTouchBase = int64_t{1} << 60;

// Serves both as a point in time (Step::when) and as a length (Step::hold). Frame numbers are
// whole, and a double holds them exactly far beyond the length of any run.
struct When {
    bool seconds = false;  // game seconds, else frame number
    double at = 0;
};

// One parsed action. The op decides which of the other fields are read; the rest are ignored. A
// tap has no op of its own, because the parser writes it as a hold of one frame.
struct Step {
    enum class Op {
        Press, Release, Hold, Axis,
        KeyDown, KeyUp, KeyHold,
        MouseMove, MouseDown, MouseUp, MouseHold, MouseScroll,
        TouchDown, TouchMove, TouchUp, TouchCancel,
        PadDown, PadUp, PadHold, PadAxis
    };
    When when;
    Op op = Op::Press;
    std::string name;   // button or axis name
    int code = 0;       // key, mouse button, pad button or axis
    int64_t id = 0;     // touch id
    float x = 0, y = 0; // position, axis value, scroll
    When hold;          // duration of a hold (at = length)
};

// Pending steps, earliest first, one queue per unit (frames and seconds rise independently).
// Ties and the order within a frame follow `seq`: file order, then releases in the order
// their holds began. Only due steps are ever looked at, so a long script costs nothing per
// frame for the steps still ahead of it.
struct Queued {
    double at;
    uint64_t seq;
    Step step;
};
// priority_queue keeps its largest element on top, so the comparison is turned round to bring the
// earliest out first. Of (at 5, seq 3) and (at 5, seq 0), the second comes out first.
struct Later {
    bool operator()(const Queued& a, const Queued& b) const { return a.at != b.at ? a.at > b.at : a.seq > b.seq; }
};
using Queue = std::priority_queue<Queued, std::vector<Queued>, Later>;
Queue g_byFrame, g_bySeconds;
// Runs across both queues, so steps of either unit can be put into one order. A release gets its
// number when its hold is fed, after every step of the file: with "5 hold Fire 10" and then "15
// press Fire", both the press (1) and the release (2) fall on frame 15, and the press is fed
// first.
uint64_t g_nextSeq = 0;
bool g_padConnected = false;

void enqueue(Step s) {
    Queue& q = s.when.seconds ? g_bySeconds : g_byFrame;
    double at = s.when.at;
    q.push(Queued{at, g_nextSeq++, std::move(s)});
}

void clearQueues() {
    g_byFrame = Queue();
    g_bySeconds = Queue();
    g_nextSeq = 0;
}

bool due(const When& w) {
    // The small slack lets a step at 1.0 play when added-up frame times land on 0.9999999999,
    // instead of holding it back another frame.
    if (w.seconds) return Time::time() + 1e-9 >= w.at;
    // At or past, not equal: a step for frame 3 in a script loaded on frame 10 still plays.
    return static_cast<double>(Time::frameCount()) >= w.at;
}

// A length runs from the moment the hold is fed, not from the time written in the script, and
// keeps its own unit. A hold of 10 fed on frame 5 ends on frame 15; one of "0.5s" fed at 2.0 game
// seconds ends at 2.5, even if the hold itself was scheduled by frame.
When nowPlus(const When& d) {
    When w = d;
    w.at += d.seconds ? Time::time() : static_cast<double>(Time::frameCount());
    return w;
}

// Announces the script's pad just before its first event; events keep their order, so the connect
// arrives ahead of the button or axis. A script without pad steps never makes a pad appear.
void ensurePad() {
    if (g_padConnected) return;
    InputFeed::GamepadConnected(InputFeed::kScriptPad);
    g_padConnected = true;
}

// Feeds one step; a hold queues its own release.
void feedStep(const Step& s, std::vector<Step>& later) {
    using Op = Step::Op;
    // The release is a copy of the hold with op and time replaced, so it carries the same name or
    // code. It goes to `later` and not to the queues, which the caller fills once the whole batch
    // is fed.
    auto releaseLater = [&](Op op) {
        Step r = s;
        r.op = op;
        r.when = nowPlus(s.hold);
        later.push_back(r);
    };
    switch (s.op) {
        case Op::Press: InputFeed::VirtualButtonDown(s.name); break;
        case Op::Release: InputFeed::VirtualButtonUp(s.name); break;
        case Op::Hold: InputFeed::VirtualButtonDown(s.name); releaseLater(Op::Release); break;
        case Op::Axis: InputFeed::VirtualAxis(s.name, s.x); break;
        case Op::KeyDown: InputFeed::KeyDown(static_cast<KeyCode>(s.code)); break;
        case Op::KeyUp: InputFeed::KeyUp(static_cast<KeyCode>(s.code)); break;
        case Op::KeyHold: InputFeed::KeyDown(static_cast<KeyCode>(s.code)); releaseLater(Op::KeyUp); break;
        // A script gives only the place, so this uses the overload without a delta.
        case Op::MouseMove: InputFeed::MouseMove({s.x, s.y}); break;
        case Op::MouseDown: InputFeed::MouseButtonDown(s.code); break;
        case Op::MouseUp: InputFeed::MouseButtonUp(s.code); break;
        case Op::MouseHold: InputFeed::MouseButtonDown(s.code); releaseLater(Op::MouseUp); break;
        case Op::MouseScroll: InputFeed::MouseWheel({s.x, s.y}); break;
        case Op::TouchDown: InputFeed::FingerDown(kScriptTouchBase + s.id, {s.x, s.y}); break;
        case Op::TouchMove: InputFeed::FingerMove(kScriptTouchBase + s.id, {s.x, s.y}); break;
        case Op::TouchUp: InputFeed::FingerUp(kScriptTouchBase + s.id, {s.x, s.y}); break;
        case Op::TouchCancel: InputFeed::FingerCancel(kScriptTouchBase + s.id); break;
        case Op::PadDown: ensurePad(); InputFeed::GamepadButtonDown(InputFeed::kScriptPad, static_cast<GamepadButton>(s.code)); break;
        case Op::PadUp: ensurePad(); InputFeed::GamepadButtonUp(InputFeed::kScriptPad, static_cast<GamepadButton>(s.code)); break;
        case Op::PadHold:
            ensurePad();
            InputFeed::GamepadButtonDown(InputFeed::kScriptPad, static_cast<GamepadButton>(s.code));
            releaseLater(Op::PadUp);
            break;
        case Op::PadAxis: ensurePad(); InputFeed::GamepadAxisMoved(InputFeed::kScriptPad, static_cast<GamepadAxis>(s.code), s.x); break;
    }
}

class ScriptSystem final : public EngineSystem {
public:
    const char* SystemName() const override { return "input script"; }
    int Priority() const override { return InputScript::kPriority; }
    void PlatformEvents() override {
        std::vector<Queued> dueNow;
        // Both queues give up their due steps before the first one is fed, so that the two units
        // can be merged below.
        for (Queue* q : {&g_byFrame, &g_bySeconds})
            while (!q->empty() && due(q->top().step.when)) {
                // top() is const, so moving the step out takes a cast. It is sound because pop()
                // follows at once and the ordering fields, at and seq, are plain numbers that a
                // move leaves as they were.
                dueNow.push_back(std::move(const_cast<Queued&>(q->top())));
                q->pop();
            }
        if (dueNow.empty()) return;
        std::sort(dueNow.begin(), dueNow.end(), [](const Queued& a, const Queued& b) { return a.seq < b.seq; });
        std::vector<Step> later;
        for (auto& d : dueNow) feedStep(d.step, later);
        // Releases queue only now, so none is fed in the frame its hold began (a zero-length
        // hold releases a frame later, as the feed would defer it anyway).
        for (auto& r : later) enqueue(std::move(r));
    }
};
ScriptSystem g_system;

// Splits a line into words; "double quotes" keep names with spaces ("Mouse X") together.
bool tokenize(std::string_view line, std::vector<std::string>& out, std::string& error) {
    // A quote opens a quoted word only where a word begins; further in, it is an ordinary
    // character. A # starts a comment except between quotes. Empty quotes give an empty word, so
    // callers cannot assume that a word has characters.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "unclosed quote";
                return false;
            }
            out.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#') ++end;
        out.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

std::optional<double> number(std::string_view t) {
    double v = 0;
    // The text has to be a number to its very end, so "12x" fails, and so does "+3", as from_chars
    // takes no plus sign. It does read "inf" and "nan", which the isfinite test turns away.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "12" = frame 12, "1.5s" = 1.5 game seconds.
std::optional<When> when(std::string_view t) {
    When w;
    if (!t.empty() && t.back() == 's') {
        w.seconds = true;
        t.remove_suffix(1);
    }
    auto v = number(t);
    // A lone "s" ends up here as well: without its suffix it is empty, which is no number.
    if (!v || *v < 0) return std::nullopt;
    // Frames are whole, so "12.5" is refused while "12.5s" is fine.
    if (!w.seconds && *v != std::floor(*v)) return std::nullopt;
    w.at = *v;
    return w;
}

// Turns script text into steps. A bad line is reported and skipped so that one run shows the
// faults of the whole script; after even one fault Parse returns false, and the steps gathered so
// far are incomplete and not meant for use.
class ScriptParser {
public:
    ScriptParser(const std::string& source) : source_(source) {}

    bool Parse(std::string_view text, std::vector<Step>& out) {
        int lineNo = 0;
        size_t pos = 0;
        std::optional<When> previous;
        // After the last line pos is one past the end, which stops the loop. A text that ends in a
        // newline gives one more, empty line, which is skipped like any blank line.
        while (pos <= text.size()) {
            size_t nl = text.find('\n', pos);
            std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
            ++lineNo;
            line_ = lineNo;
            std::vector<std::string> w;
            std::string error;
            if (!tokenize(line, w, error)) {
                Fail(error);
                continue;
            }
            if (w.empty()) continue;
            Step s;
            // "+N" / "+Ns": after the previous line's time, in the same unit.
            std::string_view t = w[0];
            // The plus sign has to come off here because number() refuses it. The test for an
            // empty word is needed since a quoted "" can stand first on the line.
            bool relative = !t.empty() && t[0] == '+';
            if (relative) t.remove_prefix(1);
            auto at = when(t);
            if (!at) {
                Fail("expected a frame number or seconds ('12', '1.5s', '+3'), got '" + DiagText::Clip(w[0]) + "'");
                continue;
            }
            if (relative) {
                // With no line before it, a frame offset counts from frame 1 and a seconds offset
                // from 0: "+3" becomes frame 4 and "+0.5s" stays at 0.5.
                if (!previous) at->at += at->seconds ? 0.0 : 1.0;  // relative to the start of the run
                else if (previous->seconds != at->seconds) {
                    // Frames and seconds have no fixed ratio, so "+0.5s" after a line at frame 12
                    // has no answer.
                    Fail("a relative time must use the unit of the line before it");
                    continue;
                } else at->at += previous->at;
            }
            s.when = *at;
            // Stored before the action is checked, so a bad action does not upset the times after
            // it. Only start times add up: "10 press A", "+5 hold A 3" and "+5 release A" fall on
            // frames 10, 15 and 20, whatever the length of the hold.
            previous = *at;
            if (w.size() < 2) {
                Fail("missing action after the time");
                continue;
            }
            if (Action(w, s)) out.push_back(std::move(s));
        }
        return errors_ == 0;
    }

    int errors() const { return errors_; }

private:
    void Fail(const std::string& why) {
        Diag::Error(source_ + ":" + std::to_string(line_) + ": " + why);
        ++errors_;
    }

    // n counts every word of the line, with the time and the action, so "T key tap KEY" is 4.
    bool Count(const std::vector<std::string>& w, size_t n, const char* usage) {
        if (w.size() == n) return true;
        Fail(std::string("expected '") + usage + "'");
        return false;
    }

    // A finite number within [lo, hi]: a value no device could send would poison whatever
    // accumulates it (a camera angle of 1e30 stays Infinity for good).
    bool Float(const std::string& t, float& out, const char* what, double lo, double hi) {
        auto v = number(t);
        if (!v) {
            Fail(std::string("expected a number for ") + what + ", got '" + DiagText::Clip(t) + "'");
            return false;
        }
        if (*v < lo || *v > hi) {
            Fail(std::string(what) + " must be within " + trim(lo) + ".." + trim(hi) + ", got '" + DiagText::Clip(t) + "'");
            return false;
        }
        out = static_cast<float>(*v);
        return true;
    }
    // Keeps limits short in messages: "1000", where std::to_string would give "1000.000000".
    static std::string trim(double d) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }
    bool Position(const std::string& tx, const std::string& ty, Step& s) {
        // y is looked at only once x is good, so a line with both wrong reports x.
        return Float(tx, s.x, "x", -kMaxScreenPosition, kMaxScreenPosition) &&
               Float(ty, s.y, "y", -kMaxScreenPosition, kMaxScreenPosition);
    }

    bool Duration(const std::string& t, When& out) {
        auto d = when(t);
        if (!d) {
            Fail("expected a duration in frames or seconds ('10', '0.5s'), got '" + DiagText::Clip(t) + "'");
            return false;
        }
        out = *d;
        return true;
    }

    bool Button(const std::string& name) {
        // With no buttons in the map there is nothing to check against, so any name passes. The
        // check uses the map in force while the script is parsed, so the map has to be loaded
        // first.
        if (!Input::map().buttons.empty() && !Input::HasButton(name)) {
            Fail("button '" + DiagText::Clip(name) + "' is not in the input map");
            return false;
        }
        return true;
    }

    bool Key(const std::string& name, int& code) {
        auto k = KeyCodeFromName(name);
        if (!k) {
            Fail("unknown key '" + DiagText::Clip(name) + "'");
            return false;
        }
        code = static_cast<int>(*k);
        return true;
    }

    bool MouseButton(const std::string& t, int& code) {
        auto v = number(t);
        // Checked as a double before the cast: "2" and "2.0" both mean button 2, while "2.5" and
        // "8" are refused.
        if (!v || *v != std::floor(*v) || *v < 0 || *v >= kMouseButtonCount) {
            Fail("expected a mouse button 0.." + std::to_string(kMouseButtonCount - 1) + ", got '" + DiagText::Clip(t) + "'");
            return false;
        }
        code = static_cast<int>(*v);
        return true;
    }

    bool TouchId(const std::string& t, int64_t& id) {
        auto v = number(t);
        // The upper limit keeps the id exact in a double and its sum with kScriptTouchBase far
        // from the int64_t limit.
        if (!v || *v != std::floor(*v) || *v < 0 || *v > 1e9) {
            Fail("expected a touch id (a whole number >= 0), got '" + DiagText::Clip(t) + "'");
            return false;
        }
        id = static_cast<int64_t>(*v);
        return true;
    }

    // Fills s from the words after the time; the caller has set s.when and made sure that w[1]
    // exists. Each branch checks the word count before it reads a word that may be missing, and a
    // new action has to do the same. When this returns false, s may be half filled, which is
    // harmless because the caller drops it.
    bool Action(const std::vector<std::string>& w, Step& s) {
        using Op = Step::Op;
        const std::string& a = w[1];
        if (a == "press" || a == "release" || a == "tap" || a == "hold") {
            if (a == "hold" ? !Count(w, 4, "T hold BUTTON DURATION") : !Count(w, 3, "T press|release|tap BUTTON")) return false;
            if (!Button(w[2])) return false;
            s.name = w[2];
            s.op = a == "press" ? Op::Press : a == "release" ? Op::Release : Op::Hold;
            // A tap is a hold of one frame: fed on frame 5, it has its release due on frame 6.
            if (a == "tap") s.hold = When{false, 1};
            if (a == "hold" && !Duration(w[3], s.hold)) return false;
            return true;
        }
        if (a == "axis") {
            if (!Count(w, 4, "T axis AXIS VALUE")) return false;
            // As with buttons, a map without axes lets any axis name through.
            if (!Input::map().axes.empty() && !Input::HasAxis(w[2])) {
                Fail("axis '" + DiagText::Clip(w[2]) + "' is not in the input map");
                return false;
            }
            s.op = Op::Axis;
            s.name = w[2];
            return Float(w[3], s.x, "the axis value", -kMaxAxisValue, kMaxAxisValue);
        }
        if (a == "key") {
            if (w.size() < 4) {
                Fail("expected 'T key down|up|tap|hold KEY [DURATION]'");
                return false;
            }
            const std::string& v = w[2];
            // The key is looked up before the verb, so a line with both wrong reports the key.
            if (!Key(w[3], s.code)) return false;
            if (v == "down" || v == "up") { s.op = v == "down" ? Op::KeyDown : Op::KeyUp; return Count(w, 4, "T key down|up KEY"); }
            if (v == "tap") { s.op = Op::KeyHold; s.hold = When{false, 1}; return Count(w, 4, "T key tap KEY"); }
            if (v == "hold") { s.op = Op::KeyHold; return Count(w, 5, "T key hold KEY DURATION") && Duration(w[4], s.hold); }
            Fail("unknown key action '" + DiagText::Clip(v) + "'");
            return false;
        }
        if (a == "mouse") {
            if (w.size() < 3) {
                Fail("expected 'T mouse move|down|up|tap|hold|scroll ...'");
                return false;
            }
            const std::string& v = w[2];
            if (v == "move") { s.op = Op::MouseMove; return Count(w, 5, "T mouse move X Y") && Position(w[3], w[4], s); }
            if (v == "scroll") {
                s.op = Op::MouseScroll;
                // The vertical amount comes first and goes into y; without DX, x stays 0. "mouse
                // scroll 1 -2" gives x = -2 and y = 1.
                if (w.size() == 4) return Float(w[3], s.y, "the scroll", -kMaxScroll, kMaxScroll);
                return Count(w, 5, "T mouse scroll DY [DX]") && Float(w[3], s.y, "the scroll", -kMaxScroll, kMaxScroll) &&
                       Float(w[4], s.x, "the scroll", -kMaxScroll, kMaxScroll);
            }
            if (v == "down" || v == "up" || v == "tap") {
                if (!Count(w, 4, "T mouse down|up|tap BUTTON") || !MouseButton(w[3], s.code)) return false;
                s.op = v == "down" ? Op::MouseDown : v == "up" ? Op::MouseUp : Op::MouseHold;
                // Set for down and up as well, where nothing reads it; only MouseHold uses the
                // length.
                s.hold = When{false, 1};
                return true;
            }
            if (v == "hold") {
                s.op = Op::MouseHold;
                return Count(w, 5, "T mouse hold BUTTON DURATION") && MouseButton(w[3], s.code) && Duration(w[4], s.hold);
            }
            Fail("unknown mouse action '" + DiagText::Clip(v) + "'");
            return false;
        }
        if (a == "touch") {
            if (w.size() < 4) {
                Fail("expected 'T touch down|move|up|cancel ID [X Y]'");
                return false;
            }
            const std::string& v = w[2];
            if (!TouchId(w[3], s.id)) return false;
            if (v == "down" || v == "move") {
                s.op = v == "down" ? Op::TouchDown : Op::TouchMove;
                return Count(w, 6, "T touch down|move ID X Y") && Position(w[4], w[5], s);
            }
            if (v == "up") {
                s.op = Op::TouchUp;
                if (w.size() == 4) {
                    Fail("expected 'T touch up ID X Y'");
                    return false;
                }
                return Count(w, 6, "T touch up ID X Y") && Position(w[4], w[5], s);
            }
            // The one touch action without a position, as FingerCancel takes none.
            if (v == "cancel") { s.op = Op::TouchCancel; return Count(w, 4, "T touch cancel ID"); }
            Fail("unknown touch action '" + DiagText::Clip(v) + "'");
            return false;
        }
        if (a == "pad") {
            if (w.size() < 4) {
                Fail("expected 'T pad down|up|tap|hold|axis ...'");
                return false;
            }
            const std::string& v = w[2];
            // Handled before the button lookup below, because here the fourth word names an axis.
            if (v == "axis") {
                auto ax = GamepadAxisFromName(w[3]);
                if (!ax) {
                    Fail("unknown pad axis '" + DiagText::Clip(w[3]) + "'");
                    return false;
                }
                s.op = Op::PadAxis;
                s.code = static_cast<int>(*ax);
                // Triggers run 0..1 and sticks -1..1, so "pad axis lefttrigger -0.5" is refused
                // while the same value for leftx passes.
                bool trigger = *ax == GamepadAxis::LeftTrigger || *ax == GamepadAxis::RightTrigger;
                return Count(w, 5, "T pad axis AXIS VALUE") &&
                       Float(w[4], s.x, trigger ? "a trigger" : "a stick axis", trigger ? 0.0 : -1.0, 1.0);
            }
            // The verbs that remain take a button, so it is looked up once for all of them, before
            // the verb itself is checked.
            auto b = GamepadButtonFromName(w[3]);
            if (!b) {
                Fail("unknown pad button '" + DiagText::Clip(w[3]) + "'");
                return false;
            }
            s.code = static_cast<int>(*b);
            if (v == "down" || v == "up") { s.op = v == "down" ? Op::PadDown : Op::PadUp; return Count(w, 4, "T pad down|up BUTTON"); }
            if (v == "tap") { s.op = Op::PadHold; s.hold = When{false, 1}; return Count(w, 4, "T pad tap BUTTON"); }
            if (v == "hold") { s.op = Op::PadHold; return Count(w, 5, "T pad hold BUTTON DURATION") && Duration(w[4], s.hold); }
            Fail("unknown pad action '" + DiagText::Clip(v) + "'");
            return false;
        }
        Fail("unknown action '" + DiagText::Clip(a) + "'");
        return false;
    }

    // Held by reference: the name passed in has to outlive the parser, as LoadText's argument
    // does.
    const std::string& source_;
    int line_ = 0;
    int errors_ = 0;
};

}  // namespace

namespace {

// A script is text; a binary file is refused without its bytes reaching the terminal.
bool looksBinary(std::string_view text, const std::string& sourceName) {
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        // Taken as unsigned so that UTF-8 bytes from 0x80 up pass; where char is signed they would
        // be negative and count as below 0x20.
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') ++line;
        if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02x", c);
            Diag::Error(DiagText::Clip(sourceName, 200) + ": not a text file (byte " + code + " on line " +
                        std::to_string(line) + "); input script refused");
            return true;
        }
    }
    return false;
}

}  // namespace

bool InputScript::LoadText(std::string_view text, const std::string& sourceName) {
    if (looksBinary(text, sourceName)) return false;
    std::vector<Step> steps;
    ScriptParser parser(sourceName);
    if (!parser.Parse(text, steps)) {
        Diag::Error(sourceName + ": input script refused (" + std::to_string(parser.errors()) + " fault(s))");
        return false;
    }
    // Reached only when the whole script is good, so a refused one leaves the script already
    // playing as it was.
    clearQueues();
    // Enqueued in the order of the file, which is what makes seq stand for file order.
    for (auto& st : steps) enqueue(std::move(st));
    // Makes the new script announce its pad again at its first pad step.
    g_padConnected = false;
    FrameLoop::AddSystem(&g_system);
    return true;
}

bool InputScript::LoadFile(const std::string& path) {
    std::string error;
    // The read is limited to kMaxFileBytes, and a failure is told apart from an empty file, which
    // gives a valid script with no steps.
    auto text = Content::ReadFile(path, &error, kMaxFileBytes);
    if (!text) {
        Diag::Error("--input-script: cannot read '" + path + "': " + error);
        return false;
    }
    return LoadText(*text, path);
}

void InputScript::Stop() {
    clearQueues();
    // Sent only if the pad was announced. It goes through the feed like any other event, so the
    // pad leaves with the next input step and not during this call.
    if (g_padConnected) InputFeed::GamepadDisconnected(InputFeed::kScriptPad);
    g_padConnected = false;
    FrameLoop::RemoveSystem(&g_system);
}

// Releases of holds are queued steps too, so this stays true until the last of them has been
// taken.
bool InputScript::running() { return !g_byFrame.empty() || !g_bySeconds.empty(); }
// A hold counts once at a time: as itself until it is fed, then as its release.
size_t InputScript::pendingSteps() { return g_byFrame.size() + g_bySeconds.size(); }

}  // namespace engine
