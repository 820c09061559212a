/*
 * Steps a scene in frames of 1/60 s and checks when coroutines and calls by name run on a
 * component. Sequencer's routines append to g_marks, with the frame number where timing matters,
 * while Ping counts in Pings. SetUp leaves each test at frame 1, t = 1/60 s, and the expected
 * frame numbers count from there. The names given to Invoke, InvokeMethod and SendMessage must
 * match those in the registration block.
 */
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Kept outside the component so that marks can still be read after its object is destroyed; shared
// by the tests, hence the clear in SetUp.
std::vector<std::string> g_marks;

class Sequencer : public Component {
public:
    int Pings = 0;
    void Ping() { ++Pings; }
    void Named(int n) { g_marks.push_back("named " + std::to_string(n)); }

    // The tag is taken by value: the coroutine keeps its own copy, while a reference to the
    // caller's temporary string would dangle after the wait.
    Routine Timed(float seconds, std::string tag) {
        g_marks.push_back(tag + " begin");
        co_await WaitForSeconds(seconds);
        g_marks.push_back(tag + " after " + std::to_string(Time::frameCount()));
    }
    Routine Real(float seconds) {
        co_await WaitForSecondsRealtime(seconds);
        g_marks.push_back("real " + std::to_string(Time::frameCount()));
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            g_marks.push_back("frame " + std::to_string(Time::frameCount()));
        }
    }
    Routine Inner() {
        co_await WaitForSeconds(0.04f);
        g_marks.push_back("inner done");
    }
    Routine Outer() {
        g_marks.push_back("outer begin");
        // Outer stays suspended until Inner has run to its end, so "inner done" comes before the
        // next mark.
        co_await Inner();
        g_marks.push_back("outer after inner");
        co_await Immediate();
        g_marks.push_back("outer end");
    }
    Routine Immediate() {
        g_marks.push_back("immediate");
        co_return;
    }
};

}  // namespace

BRAWLER_COMPONENT(Sequencer, Component) {
    r.Field("Pings", &Sequencer::Pings);
    r.Method("Ping", &Sequencer::Ping);
    r.Method("Named", &Sequencer::Named);
}

namespace {

class SequenceTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        g_marks.clear();
        seq = Make("S")->AddComponent<Sequencer>();
        Step();  // frame 1: started
    }
    Sequencer* seq = nullptr;
};

TEST_F(SequenceTest, GameTimeWaitFollowsTheTimeScale) {
    // Started at t = 1/60 s; due at 0.1067 s of game time.
    seq->StartCoroutine(seq->Timed(0.09f, "t"));
    EXPECT_EQ(g_marks, (std::vector<std::string>{"t begin"}));  // runs at once up to the wait
    Step(2);                   // t = 0.05 s
    Time::SetTimeScale(0.5f);  // 1/120 s of game time per frame from now on
    Step(6);                   // t = 0.1 s
    EXPECT_EQ(g_marks.size(), 1u);
    // Frame 10 brings t to 0.1083 s, the first value past 0.1067 s.
    Step(1);
    ASSERT_EQ(g_marks.size(), 2u);
    EXPECT_EQ(g_marks[1], "t after 10");
}

TEST_F(SequenceTest, RealTimeWaitIgnoresTheTimeScale) {
    Time::SetTimeScale(0.f);
    seq->StartCoroutine(seq->Real(0.04f));  // due in the third frame of real time
    Step(3);
    EXPECT_EQ(g_marks, (std::vector<std::string>{"real 4"}));
}

TEST_F(SequenceTest, NextFrameResumesOncePerFrame) {
    seq->StartCoroutine(seq->Frames());
    Step(4);
    EXPECT_EQ(g_marks, (std::vector<std::string>{"frame 2", "frame 3", "frame 4"}));
}

TEST_F(SequenceTest, AwaitingANestedSequence) {
    seq->StartCoroutine(seq->Outer());
    EXPECT_EQ(g_marks, (std::vector<std::string>{"outer begin"}));
    // Inner is due at 0.0167 + 0.04 = 0.0567 s, so it resumes in frame 4 (0.0667 s); the last step
    // is spare.
    Step(4);
    EXPECT_EQ(g_marks.back(), "outer end");
    EXPECT_EQ(g_marks, (std::vector<std::string>{"outer begin", "inner done", "outer after inner", "immediate",
                                                 "outer end"}));
    EXPECT_EQ(Scheduler::activeCoroutineCount(), 0u);
}

TEST_F(SequenceTest, DeactivationAndDestructionEndSequences) {
    seq->StartCoroutine(seq->Timed(0.05f, "a"));
    seq->gameObject()->SetActive(false);
    EXPECT_EQ(Scheduler::activeCoroutineCount(), 0u);
    seq->gameObject()->SetActive(true);
    // Ten frames are 0.167 s, well past the 0.05 s wait: reactivating the object does not revive a
    // stopped sequence.
    Step(10);
    EXPECT_EQ(g_marks, (std::vector<std::string>{"a begin"}));

    seq->StartCoroutine(seq->Timed(0.05f, "b"));
    Destroy(seq->gameObject());
    Step(10);
    EXPECT_EQ(g_marks.back(), "b begin");
    EXPECT_EQ(Scheduler::activeCoroutineCount(), 0u);
}

TEST_F(SequenceTest, StartingOnAnInactiveObjectIsRefused) {
    seq->gameObject()->SetActive(false);
    // Calling Timed only builds the routine; its body starts in StartCoroutine. A refusal returns
    // 0 and leaves no mark, not even "x begin".
    EXPECT_EQ(seq->StartCoroutine(seq->Timed(0.f, "x")), 0u);
    EXPECT_TRUE(log.HasDiagnosticContaining("inactive"));
    EXPECT_TRUE(g_marks.empty());
}

TEST_F(SequenceTest, ScheduledOperationsByName) {
    seq->Invoke("Ping", 0.04f);  // due at 0.0567 s: in frame 4
    EXPECT_TRUE(seq->IsInvoking("Ping"));
    EXPECT_FALSE(seq->IsInvoking("Named"));
    Step(2);
    EXPECT_EQ(seq->Pings, 0);
    Step(2);
    EXPECT_EQ(seq->Pings, 1);
    EXPECT_FALSE(seq->IsInvoking("Ping"));
    EXPECT_FALSE(seq->IsInvoking());

    seq->InvokeRepeating("Ping", 0.01f, 0.1f);
    Step(31);  // frames 6..36 (t = 0.1 .. 0.6 s): due at 0.093, 0.193, ... 0.593
    EXPECT_EQ(seq->Pings, 1 + 6);
    EXPECT_TRUE(seq->IsInvoking("Ping"));
    seq->CancelInvoke("Ping");
    // Twenty more frames reach t = 0.933 s; without the cancel, Ping would run again at 0.693,
    // 0.793 and 0.893 s.
    Step(20);
    EXPECT_EQ(seq->Pings, 7);
    EXPECT_FALSE(seq->IsInvoking());
}

TEST_F(SequenceTest, SchedulingAnUnknownOperationIsDiagnosed) {
    seq->Invoke("NoSuchThing", 0.f);
    EXPECT_FALSE(seq->IsInvoking());
    EXPECT_TRUE(log.HasDiagnosticContaining("'NoSuchThing'"));
    EXPECT_TRUE(log.HasDiagnosticContaining("Sequencer"));
}

TEST_F(SequenceTest, InvokeByNameWithArgumentAndSendMessage) {
    EXPECT_TRUE(InvokeMethod(seq, "Named", MethodArg{7}));
    EXPECT_TRUE(SendMessage(seq->gameObject(), "Named", MethodArg{2.6f}));  // float to int rounds
    EXPECT_EQ(g_marks, (std::vector<std::string>{"named 7", "named 3"}));
    EXPECT_FALSE(SendMessage(seq->gameObject(), "Missing"));
    EXPECT_TRUE(log.HasDiagnosticContaining("no component has an operation named 'Missing'"));
}

}  // namespace
