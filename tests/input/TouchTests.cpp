/*
 * Feeds raw finger and mouse events to InputFeed and checks the touch list that Input shows the
 * game. Frame runs a single step and returns the list as text, so a sequence of calls reads as a
 * sequence of frames. The tests pin down the life of a touch: it begins, moves or rests, then ends
 * or is cancelled, and is listed for that last frame before its id becomes free.
 */
#include <gtest/gtest.h>

#include "input/InputTestSupport.h"

namespace {

using engine::Input;
using engine::InputFeed;
using engine::Touch;
using engine::TouchPhase;

// There is no default label, so a compiler can warn when a phase is added without a name here.
const char* phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

// "id:phase" for each touch in list order, as seen inside the frame.
std::string describe() {
    std::string s;
    for (const Touch& t : Input::touches()) s += (s.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + phaseName(t.phase);
    return s;
}

class Touches : public test::InputFixture {
protected:
    // Each call uses up one frame, also where a test ignores the result. The sampler refers to a
    // local string, so it is removed before returning.
    std::string Frame() {
        std::string seen;
        probe->sample = [&] { seen = describe(); };
        Step();
        probe->sample = nullptr;
        return seen;
    }
};

TEST_F(Touches, IdsAreTheLowestFreeAndSurviveOtherFingers) {
    InputFeed::FingerDown(501, {10, 10});
    EXPECT_EQ(Frame(), "0:Began");
    InputFeed::FingerDown(502, {20, 20});
    EXPECT_EQ(Frame(), "0:Stationary 1:Began");
    InputFeed::FingerUp(501, {10, 10});
    EXPECT_EQ(Frame(), "0:Ended 1:Stationary");
    // The first finger has left the list; its id is free again, the second keeps 1.
    InputFeed::FingerDown(503, {30, 30});
    // The new finger gets the freed id 0 but is listed last: the order follows arrival, not id.
    EXPECT_EQ(Frame(), "1:Stationary 0:Began");
    InputFeed::FingerDown(504, {40, 40});
    EXPECT_EQ(Frame(), "1:Stationary 0:Stationary 2:Began");
    // A lift and a cancel in the same frame each keep their own phase, and both touches are gone
    // one frame later.
    InputFeed::FingerUp(502, {20, 20});
    InputFeed::FingerCancel(504);
    EXPECT_EQ(Frame(), "1:Ended 0:Stationary 2:Canceled");
    EXPECT_EQ(Frame(), "0:Stationary");
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(Touches, AnEndedFingersIdIsNotReusedInItsEndedFrame) {
    InputFeed::FingerDown(1, {0, 0});
    Frame();
    InputFeed::FingerUp(1, {0, 0});
    // Goes down before the step that shows the first finger as Ended. That touch still occupies id
    // 0, so the new one gets 1.
    InputFeed::FingerDown(2, {5, 5});
    EXPECT_EQ(Frame(), "0:Ended 1:Began");
}

TEST_F(Touches, ATapWithinOneFrameBeginsThenEnds) {
    InputFeed::FingerDown(9, {50, 60});
    // Both events arrive before a single step, yet the end is held back a frame so that the game
    // sees the touch begin.
    InputFeed::FingerUp(9, {50, 60});
    EXPECT_EQ(Frame(), "0:Began");
    EXPECT_EQ(Frame(), "0:Ended");
    EXPECT_EQ(Frame(), "");
}

TEST_F(Touches, MovesReportTheDeltaOfTheFrame) {
    InputFeed::FingerDown(4, {100, 200});
    Frame();
    InputFeed::FingerMove(4, {110, 205});
    // The delta spans the whole frame, not the last move: from (100, 200) to (130, 190) is (30,
    // -10), whereas from (110, 205) it would be (20, -15).
    InputFeed::FingerMove(4, {130, 190});
    Touch seen;
    probe->sample = [&] { seen = Input::GetTouch(0); };
    Step();
    EXPECT_EQ(seen.phase, TouchPhase::Moved);
    EXPECT_EQ(seen.position.x, 130.f);
    EXPECT_EQ(seen.position.y, 190.f);
    EXPECT_EQ(seen.deltaPosition.x, 30.f);
    EXPECT_EQ(seen.deltaPosition.y, -10.f);
    // The sampler is still installed, so this step overwrites seen with the values of a frame
    // without moves.
    Step();
    EXPECT_EQ(seen.phase, TouchPhase::Stationary);
    EXPECT_EQ(seen.deltaPosition.x, 0.f);
}

TEST_F(Touches, GetTouchOutOfRangeIsADiagnosticNotACrash) {
    Touch t = Input::GetTouch(3);
    EXPECT_EQ(t.fingerId, -1);
    EXPECT_TRUE(log.HasDiagnosticContaining("GetTouch: index 3 out of range"));
}

TEST_F(Touches, TheMouseCanActAsOneTouch) {
    Input::SetMouseAsTouch(true);
    InputFeed::FingerDown(77, {5, 5});
    // The pointer is placed before the button goes down, so the touch starts at x 300 and the
    // later move to 320 gives a delta of 20. It takes the next free id after the real finger, like
    // another finger would.
    InputFeed::MouseMove({300, 400});
    InputFeed::MouseButtonDown(0);
    EXPECT_EQ(Frame(), "0:Began 1:Began");
    InputFeed::MouseMove({320, 400});
    Touch mouseTouch;
    probe->sample = [&] { mouseTouch = Input::GetTouch(1); };
    Step();
    EXPECT_EQ(mouseTouch.phase, TouchPhase::Moved);
    EXPECT_EQ(mouseTouch.deltaPosition.x, 20.f);
    InputFeed::MouseButtonUp(0);
    EXPECT_EQ(Frame(), "0:Stationary 1:Ended");
    // Off again: the mouse is only a mouse.
    Input::SetMouseAsTouch(false);
    // With the setting off, a click adds no touch; only the finger that is still down remains.
    InputFeed::MouseButtonDown(0);
    EXPECT_EQ(Frame(), "0:Stationary");
}

TEST_F(Touches, FocusLossCancelsEveryTouch) {
    InputFeed::FingerDown(1, {0, 0});
    InputFeed::FingerDown(2, {0, 0});
    Frame();
    // No finger-up events are fed, so the loss of focus must finish both touches itself, as
    // Canceled rather than Ended.
    InputFeed::FocusLost();
    EXPECT_EQ(Frame(), "0:Canceled 1:Canceled");
    EXPECT_EQ(Frame(), "");
}

}  // namespace
