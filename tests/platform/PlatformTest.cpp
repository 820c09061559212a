// The platform's rules without a window: pause and resume notifications from window changes,
// refusing non-web addresses without starting anything, reachability from interface states,
// frame pacing against a fake clock, and the screen's resolution and sleep settings.
#include <filesystem>
#include <fstream>

#include "engine/platform/Platform.h"
#include "engine/render/Display.h"
#include "engine/scene/Reflect.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Keeps every notice in order, so a test can detect a repeated or missing one as well as a wrong
// value.
class PauseProbe : public Component {
public:
    std::vector<bool> seen;
    void OnApplicationPause(bool paused) override { seen.push_back(paused); }
};

}  // namespace

BRAWLER_COMPONENT(PauseProbe, Component) {}

namespace {

// The platform classes keep static state that outlives a test, so the fixture resets it around
// each one.
class PlatformTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        PlatformEvents::ResetForTests();
        Screen::ResetForTests();
        Application::ResetQuit();
    }
    void TearDown() override {
        PlatformEvents::ResetForTests();
        // A test's launcher may capture that test's locals by reference, and those are gone by
        // now, so it must not stay installed.
        UrlOpener::UseSystemLauncher();
        Reachability::SetOverride(std::nullopt);
        Application::ResetQuit();
        SceneFixture::TearDown();
    }
};

TEST_F(PlatformTest, WindowChangesPauseAndResumeOncePerChange) {
    auto* probe = Make("Probe")->AddComponent<PauseProbe>();
    struct Row {
        WindowSignal signal;
        // The state after all signals so far, not the effect of this one alone, so the rows depend
        // on their order. Restored still expects a pause because the focus lost in the first row
        // has not come back.
        bool pausedAfter;
    };
    const Row rows[] = {
        {WindowSignal::FocusLost, true},   {WindowSignal::Minimized, true},  // still paused: no second notice
        {WindowSignal::Restored, true},    {WindowSignal::FocusGained, false},
        {WindowSignal::FocusGained, false}, {WindowSignal::EnterBackground, true},
        {WindowSignal::EnterForeground, false},
    };
    for (const Row& r : rows) {
        PlatformEvents::Signal(r.signal);
        EXPECT_EQ(PlatformEvents::paused(), r.pausedAfter);
    }
    // Seven signals give four notices: FocusLost, the first FocusGained, EnterBackground and
    // EnterForeground. The other three leave the state as it was and must add nothing.
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(Application::quitRequested());
    // Closing only raises a flag that can be polled; the process carries on, and the fixture
    // clears the flag for the next test.
    PlatformEvents::Signal(WindowSignal::CloseRequested);
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(PlatformTest, ListenersHearEveryEventAndCanLeave) {
    std::vector<int> heard;
    // The event arrives as an untyped pointer, so listener and sender must agree on its type; here
    // both use int. The second listener adds 100 to show who heard what.
    int a = PlatformEvents::AddListener([&](const void* e) { heard.push_back(*static_cast<const int*>(e)); });
    int b = PlatformEvents::AddListener([&](const void* e) { heard.push_back(100 + *static_cast<const int*>(e)); });
    EXPECT_NE(a, b);
    int ev = 1;
    PlatformEvents::Dispatch(&ev);
    PlatformEvents::RemoveListener(a);
    ev = 2;
    PlatformEvents::Dispatch(&ev);
    // Event 1 reaches both listeners in the order they were added, giving 1 and 101. After the
    // first has left, event 2 gives only 102.
    EXPECT_EQ(heard, (std::vector<int>{1, 101, 102}));
}

TEST_F(PlatformTest, OpenURLHandsOnlyWebAddressesToTheOpenerAsOneArgument) {
    std::vector<std::vector<std::string>> launched;
    // Records the arguments instead of starting a program; returning true means the launch worked.
    UrlOpener::SetLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    struct Case {
        const char* url;
        bool opens;
    };
    // To be opened, an address must begin with http or https, in upper or lower case, and name a
    // host; a port alone does not count. A space, a newline or a backtick gets the whole address
    // refused, even after a valid host.
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.example.game", true},
        {"HTTP://Example.com/a_b-c~d.html#top", true},
        {"http://user@host:8080/path?q=1&r=%20", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"market://details?id=x", false},
        {"https://", false},
        {"https://:80/", false},
        {"http://example.com/$(reboot)", true},  // no shell: the text is just an argument
        {"http://example.com/a b", false},
        {"http://example.com/\n--help", false},
        {"http://example.com/`id`", false},
        {"", false},
        {"example.com", false},
        {"-https://x.com", false},
    };
    for (const Case& c : cases) {
        // Without clearing both, a launch or a refusal message left by an earlier row could
        // satisfy the checks for this one.
        launched.clear();
        log.Clear();
        EXPECT_EQ(UrlOpener::OpenURL(c.url), c.opens) << c.url;
        if (c.opens) {
            ASSERT_EQ(launched.size(), 1u) << c.url;
            // Exactly two arguments, with the address passed on unchanged: the upper-case scheme
            // is not normalised.
            EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(launched.empty()) << c.url;
            EXPECT_TRUE(log.HasDiagnosticContaining("OpenURL: refused")) << c.url;
        }
    }
}

TEST_F(PlatformTest, OpenerThatCannotStartIsReportedAsFailure) {
    // The address itself is acceptable, so this failure comes from the launcher and has its own
    // message, distinct from a refusal.
    UrlOpener::SetLauncher([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(UrlOpener::OpenURL("https://example.com"));
    EXPECT_TRUE(log.HasDiagnosticContaining("could not start"));
    // Called directly, so the fake launcher plays no part: a program that does not exist must be
    // reported to the caller as false.
    EXPECT_FALSE(UrlOpener::SpawnDetached({"/nonexistent/program-that-is-not-there"}));
}

TEST_F(PlatformTest, ReachabilityFromInterfacesAndOverride) {
    namespace fs = std::filesystem;
    fs::path base = fs::path(std::getenv("BRAWLER_TEST_TMP") ? std::getenv("BRAWLER_TEST_TMP") : "/tmp") / "net";
    struct Case {
        // Interface name and the text of its operstate file, laid out in directories as Linux does
        // under /sys/class/net.
        std::vector<std::pair<std::string, std::string>> interfaces;
        NetworkReachability expected;
    };
    // Only "up" counts as connected, so loopback's "unknown" and a "dormant" wlan0 are passed
    // over. When a local network and a carrier interface are both up, the local one wins.
    const Case cases[] = {
        {{{"lo", "unknown"}}, NetworkReachability::NotReachable},
        {{{"lo", "unknown"}, {"eth0", "down"}}, NetworkReachability::NotReachable},
        {{{"eth0", "up"}}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {{{"wlan0", "up"}, {"wwan0", "up"}}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {{{"rmnet0", "up"}, {"wlan0", "dormant"}}, NetworkReachability::ReachableViaCarrierDataNetwork},
    };
    int n = 0;
    for (const Case& c : cases) {
        fs::path dir = base / std::to_string(n++);
        // An interface directory left by an earlier run would be read as part of this case and
        // could change the answer.
        fs::remove_all(dir);
        for (auto& [name, state] : c.interfaces) {
            fs::create_directories(dir / name);
            // The temporary stream closes at the end of this statement, so the text is on file
            // before FromInterfaces reads it.
            std::ofstream(dir / name / "operstate") << state << "\n";
        }
        EXPECT_EQ(Reachability::FromInterfaces(dir.string()), c.expected) << dir;
    }
    EXPECT_EQ(Reachability::FromInterfaces((base / "missing").string()), NetworkReachability::NotReachable);
    // From here the answer no longer depends on the network of the machine running the test;
    // TearDown removes the override.
    Reachability::SetOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Reachability::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Reachability::Parse("lan"), NetworkReachability::ReachableViaLocalAreaNetwork);
    // An unknown word gives no value instead of falling back to some default state.
    EXPECT_EQ(Reachability::Parse("wifi"), std::nullopt);
}

TEST_F(PlatformTest, PacerHoldsTheTargetRateAndReportsRealTime) {
    double now = 100.0;
    double slept = 0;
    // Sleeping moves the fake clock forward, so the pacer sees its wait take effect while the test
    // takes no real time. Both lambdas capture by reference, which lets the test add frame time to
    // the same clock.
    FramePacer pacer([&] { return now; }, [&](double s) { now += s; slept += s; });
    EXPECT_NEAR(pacer.NextFrame(30, false), 1.0 / 30, 1e-9);  // first frame: the target
    now += 0.005;                                             // a quick frame
    // Of the 0.0333 s target 0.005 is already used, so about 0.0283 s is slept, and the reported
    // time includes that wait.
    EXPECT_NEAR(pacer.NextFrame(30, false), 1.0 / 30, 1e-4);
    EXPECT_GT(slept, 0.02);
    now += 0.05;  // a slow frame is not padded
    slept = 0;
    // 0.05 s is already past the target, so the true duration is returned without any sleep.
    EXPECT_NEAR(pacer.NextFrame(30, false), 0.05, 1e-9);
    EXPECT_EQ(slept, 0);
    now += 0.001;  // free running: no waiting
    EXPECT_NEAR(pacer.NextFrame(-1, false), 0.001, 1e-9);
    EXPECT_EQ(slept, 0);
    now += 0.001;  // paused: slow frames
    // The same -1 rate ran freely above; being paused takes precedence over it.
    EXPECT_NEAR(pacer.NextFrame(-1, true), FramePacer::kPausedFrameSeconds, 1e-4);
    now += 5.0;  // a long stall is reported capped
    EXPECT_EQ(pacer.NextFrame(60, false), FramePacer::kLongestFrame);
}

TEST_F(PlatformTest, ResolutionSleepAndFullScreenWithoutAWindow) {
    Display::SetOutputSize(2400, 1080);
    EXPECT_EQ(Screen::currentResolution().width, 2400);
    EXPECT_EQ(Screen::width(), 2400);
    // A resolution factor of 1.5 from the native size.
    Screen::SetResolution(static_cast<int>(2400 / 1.5f), static_cast<int>(1080 / 1.5f), true);
    // 2400 / 1.5 = 1600 and 1080 / 1.5 = 720. Width and height follow the request, while
    // currentResolution keeps the output's native size.
    EXPECT_EQ(Screen::width(), 1600);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_EQ(Screen::currentResolution().width, 2400);
    EXPECT_TRUE(Screen::fullScreen());
    // One bad dimension rejects the whole call: the width stays at 1600 and the request to leave
    // full screen is ignored too.
    Screen::SetResolution(-3, 10, false);
    EXPECT_EQ(Screen::width(), 1600);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_TRUE(log.HasDiagnosticContaining("Screen.SetResolution"));
    Screen::SetSleepTimeout(Screen::NeverSleep);
    EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
    // An unsupported negative value leaves the earlier setting in place.
    Screen::SetSleepTimeout(-7);
    EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
}

}  // namespace
