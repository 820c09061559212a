/*
 * Decides what each advert request gets and runs the one full-screen advert that may be up at a
 * time. Show passes a request through Decide, and a granted one fills current_ and reward_. The
 * frame system registered here then calls Advance, which counts the advert down and pays the
 * reward at zero. The advert keeps its slot until Close clears it, even once watched.
 */
#include "engine/services/AdService.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Reachability.h"
#include "engine/scene/Application.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Time.h"

namespace engine {

namespace {

// Counts the advert down after every component's step, so a close pressed in this frame is
// seen before the time runs out under it.
class AdServiceSystem final : public EngineSystem {
public:
    const char* SystemName() const override { return "adverts"; }
    void AfterLateUpdate() override { AdService::Advance(Time::unscaledDeltaTime()); }
};

// Searches the live list instead of remembering a first call, so the system goes back in if the
// list has lost it and is not added twice. The static gives the search one fixed address.
void EnsureSystem() {
    static AdServiceSystem system;
    const auto& systems = FrameLoop::Systems();
    if (std::find(systems.begin(), systems.end(), &system) == systems.end()) FrameLoop::AddSystem(&system);
}

const char* OutcomeText(AdOutcome o) {
    switch (o) {
        case AdOutcome::Shown: return "shown";
        case AdOutcome::NoFill: return "no fill";
        case AdOutcome::Offline: return "offline";
        case AdOutcome::Busy: return "refused, another advert is showing";
    }
    return "?";
}

// The run option "ads" picks the service's mode for the whole run.
class AdServiceModule final : public EngineModule {
public:
    const char* ModuleName() const override { return "adverts"; }
    int InstallOrder() const override { return 900; }
    bool Install(const EngineConfig& config) override {
        // Start from Fill so that a mode left by an earlier install does not carry over when the
        // option is absent.
        AdService::SetMode(AdMode::Fill);
        if (auto it = config.options.find("ads"); it != config.options.end()) {
            auto m = AdService::ParseMode(it->second);
            if (!m) {
                Diag::Error("adverts: option ads='" + it->second + "' is not fill, nofill or offline");
                return false;
            }
            AdService::SetMode(*m);
        }
        return true;
    }
};

AdServiceModule g_module;
[[maybe_unused]] const bool g_registered = ModuleRegistry::Register(&g_module);

}  // namespace

float AdService::DurationOf(AdKind kind) {
    switch (kind) {
        case AdKind::AppOpen: return 3.f;
        case AdKind::Interstitial: return 5.f;
        case AdKind::RewardedInterstitial: return 5.f;
        case AdKind::RewardedVideo: return 8.f;
        case AdKind::Native: return 0.f;
    }
    return 5.f;
}

const char* AdService::KindName(AdKind kind) {
    switch (kind) {
        case AdKind::AppOpen: return "app-open";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::RewardedInterstitial: return "rewarded interstitial";
        case AdKind::RewardedVideo: return "rewarded video";
        case AdKind::Native: return "native";
    }
    return "?";
}

std::optional<AdMode> AdService::ParseMode(std::string_view text) {
    if (text == "fill") return AdMode::Fill;
    if (text == "nofill") return AdMode::NoFill;
    if (text == "offline") return AdMode::Offline;
    return std::nullopt;
}

// The order of the tests sets the precedence: with NoFill set and an advert up, the answer is
// NoFill, not Busy. Refused requests are counted too.
AdOutcome AdService::Decide(AdKind kind) {
    ++requests_;
    AdOutcome outcome = AdOutcome::Shown;
    if (mode_ == AdMode::Offline || Reachability::internetReachability() == NetworkReachability::NotReachable)
        outcome = AdOutcome::Offline;
    else if (mode_ == AdMode::NoFill)
        outcome = AdOutcome::NoFill;
    else if (kind != AdKind::Native && current_)
        outcome = AdOutcome::Busy;
    Diag::Info(std::string("AdService: ") + KindName(kind) + " requested: " + OutcomeText(outcome));
    return outcome;
}

// A refusal returns before any state changes, so the running advert and its pending reward stay
// intact. Native is turned away before Decide and is not counted.
AdOutcome AdService::Show(AdKind kind, std::function<void()> onReward) {
    if (kind == AdKind::Native) {
        Diag::Warning("AdService: Show(native) asked; native adverts are views (NativeAdView), nothing shown");
        return AdOutcome::NoFill;
    }
    const AdOutcome outcome = Decide(kind);
    if (outcome != AdOutcome::Shown) return outcome;
    EnsureSystem();
    Showing s;
    s.id = nextId_++;
    s.kind = kind;
    s.duration = DurationOf(kind);
    s.remaining = s.duration;
    current_ = s;
    // Other kinds get an empty function, so Advance finds nothing to pay.
    reward_ = IsRewarded(kind) ? std::move(onReward) : std::function<void()>{};
    ++shown_;
    return outcome;
}

bool AdService::RequestNative() { return Decide(AdKind::Native) == AdOutcome::Shown; }

void AdService::Advance(float realSeconds) {
    // A watched advert stays current until closed; this check keeps it from paying again.
    if (!current_ || current_->watched) return;
    // Written as a negation so that NaN is rejected along with zero and negative steps.
    if (!(realSeconds > 0.f)) return;
    // A 5 s advert with 2 s steps goes 3, 1, 0: the last step is clamped.
    current_->remaining = std::max(0.f, current_->remaining - realSeconds);
    if (current_->remaining > 0.f) return;
    current_->watched = true;
    Diag::Info(std::string("AdService: ") + KindName(current_->kind) + " watched to the end");
    // Taken out first: the handler may ask for the next advert.
    auto reward = std::move(reward_);
    reward_ = {};
    if (reward) {
        ++rewardsPaid_;
        // The slot is still taken here, so a handler must call Close before Show can grant another
        // advert.
        reward();
    }
}

void AdService::Close() {
    if (!current_) return;
    Diag::Info(std::string("AdService: ") + KindName(current_->kind) + (current_->watched ? " closed" : " closed early"));
    current_.reset();
    // Drops an unpaid reward without running it; after a full watch it is already empty.
    reward_ = {};
}

// nextId_ is left alone, so ids keep rising across resets.
void AdService::ResetForTests() {
    current_.reset();
    reward_ = {};
    mode_ = AdMode::Fill;
    requests_ = shown_ = rewardsPaid_ = 0;
}

}  // namespace engine
