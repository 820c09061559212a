#pragma once
// The advertising service: a small local stand-in for a phone advertising SDK, with the same
// shape of calls. The game asks for a full-screen advert of a kind; the service decides whether
// one is shown (the game never asks whether one is ready). A shown advert runs for a fixed
// time on real time (the game's time scale does not stretch it); it can be closed at any time,
// and a rewarded kind pays its reward only when it was watched to the end. Native adverts are
// views that NativeAdView components show and hide.
//
// Modes: Fill (every request is served), NoFill (every request is answered with nothing to
// show), Offline (no request leaves the device). The run option "ads" = fill | nofill | offline
// picks one; an unreachable internet is offline whatever the mode. Every request writes one
// engine log line: "AdService: <kind> requested: shown" (or ": no fill", ": offline",
// ": refused, another advert is showing").
//
// Main thread only; no state survives the process.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace engine {

enum class AdKind { AppOpen = 0, Interstitial = 1, RewardedInterstitial = 2, RewardedVideo = 3, Native = 4 };
enum class AdMode { Fill = 0, NoFill = 1, Offline = 2 };
enum class AdOutcome { Shown, NoFill, Offline, Busy };

class AdService {
public:
    // How long the placeholder advert runs before it counts as watched, by kind (s, real time).
    static float DurationOf(AdKind kind);

    struct Showing {
        uint64_t id = 0;
        AdKind kind = AdKind::Interstitial;
        float duration = 0;    // s
        float remaining = 0;   // s left until it counts as watched
        bool watched = false;  // ran to its end (the reward, if any, has been paid)
    };

    // Asks for a full-screen advert. onReward runs once, only for a rewarded kind that is then
    // watched to its end. Native is not a full-screen kind: use NativeAdView.
    static AdOutcome Show(AdKind kind, std::function<void()> onReward = {});
    // Asks for a native advert view (logged like the others); true when one is filled.
    static bool RequestNative();

    // The advert on screen, if any.
    static const std::optional<Showing>& current() { return current_; }
    static bool isShowing() { return current_.has_value(); }
    // The close button: ends the advert at once; a rewarded one closed early pays nothing.
    static void Close();
    // Counts the advert on screen down; done by the service's own frame step.
    static void Advance(float realSeconds);

    static AdMode mode() { return mode_; }
    static void SetMode(AdMode mode) { mode_ = mode; }
    // "fill", "nofill", "offline"; nullopt for anything else.
    static std::optional<AdMode> ParseMode(std::string_view text);
    static const char* KindName(AdKind kind);
    static bool IsRewarded(AdKind kind) { return kind == AdKind::RewardedInterstitial || kind == AdKind::RewardedVideo; }

    // Counters for tests and the developer overlay.
    static int requests() { return requests_; }
    static int shown() { return shown_; }
    static int rewardsPaid() { return rewardsPaid_; }

    static void ResetForTests();

private:
    static AdOutcome Decide(AdKind kind);
    static inline std::optional<Showing> current_{};
    static inline std::function<void()> reward_{};
    static inline AdMode mode_ = AdMode::Fill;
    static inline uint64_t nextId_ = 1;
    static inline int requests_ = 0;
    static inline int shown_ = 0;
    static inline int rewardsPaid_ = 0;
};

}  // namespace engine
