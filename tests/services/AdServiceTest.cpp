// The advertising service: which requests are served in each mode, the countdown on real time,
// rewards only for a rewarded advert watched to its end, and one log line per request.
#include <gtest/gtest.h>

#include "engine/platform/Reachability.h"
#include "engine/scene/Time.h"
#include "engine/services/AdButton.h"
#include "engine/services/AdService.h"
#include "engine/services/NativeAdView.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Gives each test a freshly reset advertising service. The service's state is static, so it is
// reset both before and after a test to keep requests, rewards and a running advert from leaking
// into the next one.
class AdServiceTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        AdService::ResetForTests();
        // Pins the network state, so that outcomes do not depend on the connection of the machine
        // running the tests.
        Reachability::SetOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override {
        AdService::ResetForTests();
        Reachability::SetOverride(std::nullopt);
        // One test stops game time with a scale of 0; restoring it here works even when that test
        // ends early on a failed ASSERT.
        Time::SetTimeScale(1.f);
        SceneFixture::TearDown();
    }
};

// One request and what must come of it. The mode and the network state together decide the
// outcome; name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
struct Request {
    const char* name;
    AdMode mode;
    NetworkReachability net;
    AdKind kind;
    AdOutcome outcome;
    const char* line;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in Request's namespace;
// without it a failure would print the row as raw bytes.
void PrintTo(const Request& r, std::ostream* os) { *os << r.name; }

// The last row sets the two inputs against each other: the mode is Fill, but with no network the
// outcome is still Offline.
const Request kRequests[] = {
    {"InterstitialFilled", AdMode::Fill, NetworkReachability::ReachableViaLocalAreaNetwork, AdKind::Interstitial,
     AdOutcome::Shown, "AdService: interstitial requested: shown"},
    {"AppOpenOnCarrier", AdMode::Fill, NetworkReachability::ReachableViaCarrierDataNetwork, AdKind::AppOpen,
     AdOutcome::Shown, "AdService: app-open requested: shown"},
    {"RewardedVideoNoFill", AdMode::NoFill, NetworkReachability::ReachableViaLocalAreaNetwork, AdKind::RewardedVideo,
     AdOutcome::NoFill, "AdService: rewarded video requested: no fill"},
    {"RewardedInterstitialOfflineMode", AdMode::Offline, NetworkReachability::ReachableViaLocalAreaNetwork,
     AdKind::RewardedInterstitial, AdOutcome::Offline, "AdService: rewarded interstitial requested: offline"},
    {"FillButNoInternet", AdMode::Fill, NetworkReachability::NotReachable, AdKind::RewardedVideo, AdOutcome::Offline,
     "AdService: rewarded video requested: offline"},
};

class AdRequests : public AdServiceTest, public ::testing::WithParamInterface<Request> {};

}  // namespace

TEST_P(AdRequests, OutcomeRewardAndLogLine) {
    const Request& r = GetParam();
    AdService::SetMode(r.mode);
    Reachability::SetOverride(r.net);
    int paid = 0;
    EXPECT_EQ(AdService::Show(r.kind, [&] { ++paid; }), r.outcome);
    EXPECT_EQ(AdService::isShowing(), r.outcome == AdOutcome::Shown);
    Step(600);  // 10 s: longer than any advert
    EXPECT_EQ(paid, r.outcome == AdOutcome::Shown && AdService::IsRewarded(r.kind) ? 1 : 0);
    // Compares the first diagnostic, so nothing may be logged ahead of the request's own line.
    EXPECT_EQ(log.Diagnostics().front(), r.line);
    EXPECT_EQ(AdService::requests(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, AdRequests, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<Request>& row) { return std::string(row.param.name); });

TEST_F(AdServiceTest, ARewardedAdvertPaysOnceAtItsEndAndNothingWhenClosedEarly) {
    int paid = 0;
    ASSERT_EQ(AdService::Show(AdKind::RewardedVideo, [&] { ++paid; }), AdOutcome::Shown);
    const float length = AdService::DurationOf(AdKind::RewardedVideo);
    // Stops six frames, 0.1 s, before the end: an advert of 5 s would get 294 of its 300 frames.
    Step(static_cast<int>(length * 60) - 6);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(AdService::current()->watched);
    AdService::Close();
    // Runs past the moment the closed advert would have ended, so a countdown still going would
    // show up as a payment.
    Step(60);
    EXPECT_EQ(paid, 0) << "closed early";

    ASSERT_EQ(AdService::Show(AdKind::RewardedVideo, [&] { ++paid; }), AdOutcome::Shown);
    // Starts from a full countdown again; the two extra frames absorb rounding in length * 60.
    Step(static_cast<int>(length * 60) + 2);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(AdService::current()->watched);
    // The watched advert stays current until it is closed. Neither the extra two seconds nor the
    // close may pay a second time.
    Step(120);
    AdService::Close();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(AdService::rewardsPaid(), 1);
}

TEST_F(AdServiceTest, TheCountdownRunsOnRealTimeAndASecondRequestWaitsItsTurn) {
    Time::SetTimeScale(0.f);  // a paused or slowed game does not stretch the advert
    ASSERT_EQ(AdService::Show(AdKind::Interstitial), AdOutcome::Shown);
    // The refused request must leave the running advert in place and never call its own callback,
    // which would fail the test.
    EXPECT_EQ(AdService::Show(AdKind::RewardedVideo, [] { FAIL() << "never shown"; }), AdOutcome::Busy);
    EXPECT_EQ(AdService::current()->kind, AdKind::Interstitial);
    Step(static_cast<int>(AdService::DurationOf(AdKind::Interstitial) * 60) + 2);
    EXPECT_TRUE(AdService::current()->watched);
    EXPECT_TRUE(AdService::isShowing()) << "it waits for the close button";
    // The request answered Busy counts as well.
    EXPECT_EQ(AdService::requests(), 2);
}

TEST_F(AdServiceTest, AButtonAsksForItsKindAndARewardAfterItsObjectIsGoneRunsNothing) {
    GameObject* go = Make("Rewarded Video Button");
    auto* button = go->AddComponent<AdButton>();
    button->Kind = AdKind::RewardedVideo;
    int paid = 0;
    button->onRewarded.AddListener([&] { ++paid; });
    button->ShowAd();
    ASSERT_TRUE(AdService::isShowing());
    EXPECT_EQ(AdService::current()->kind, AdKind::RewardedVideo);
    Step(static_cast<int>(AdService::DurationOf(AdKind::RewardedVideo) * 60) + 2);
    EXPECT_EQ(paid, 1);
    // A watched advert still counts as showing, so without this close the second ShowAd would meet
    // a busy service.
    AdService::Close();

    button->ShowAd();
    // The button goes while its advert runs. The advert still plays to its end and is marked
    // watched, but the listener is not called, so paid stays at 1.
    DestroyImmediate(go);
    Step(static_cast<int>(AdService::DurationOf(AdKind::RewardedVideo) * 60) + 2);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(AdService::current()->watched);
}

TEST_F(AdServiceTest, ANativeViewShowsOnlyWhenFilled) {
    for (AdMode mode : {AdMode::Fill, AdMode::NoFill, AdMode::Offline}) {
        AdService::SetMode(mode);
        GameObject* holder = Make("Native Ad");
        GameObject* view = Make("View", holder->transform());
        // Starts hidden, so that an active view after ShowView can only be the work of that call.
        view->SetActive(false);
        auto* native = holder->AddComponent<NativeAdView>();
        native->view = Ref<GameObject>(view);
        native->ShowView();
        EXPECT_EQ(view->activeSelf(), mode == AdMode::Fill) << static_cast<int>(mode);
        native->HideView();
        EXPECT_FALSE(view->activeSelf());
        DestroyImmediate(holder);
    }
    // One request per mode: ShowView counts even when nothing is filled, and HideView adds none.
    EXPECT_EQ(AdService::requests(), 3);
}
