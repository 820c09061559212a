// The bot's screens: what is on screen, taps on buttons by their labels, the front panel, the
// menu with its shop and level page, adverts, and the report.
#include "game/bot/AutoPlayer.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Display.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "game/ads/AdvertOverlay.h"
#include "game/mission/GameManagerAndUI.h"

using namespace engine;

namespace {

constexpr int kFinger = 9;            // the bot's finger id; the soak's random finger is the next one
constexpr int kTapFrames = 3;         // frames a finger stays down on a tap
constexpr double kBetweenTaps = 0.6;  // s a screen gets to react before the next tap

std::string LabelOf(GameObject* go) {
    for (Text* t : go->GetComponentsInChildren<Text>())
        if (!t->text.empty()) return t->text;
    return "";
}

bool Covers(GameObject* hit, GameObject* button) {
    return hit && (hit == button || hit->transform()->IsChildOf(button->transform()));
}

// A text on screen by its object's path, or "".
std::string ShownText(const char* path) {
    Scene* scene = SceneManager::GetActiveScene();
    GameObject* go = scene ? scene->FindByPath(path) : nullptr;
    if (!go || !go->activeInHierarchy()) return "";
    Text* t = go->GetComponent<Text>();
    return t && t->enabled() ? t->text : "";
}

int Number(const std::string& text) {
    int v = 0;
    bool any = false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        v = v * 10 + (c - '0');
        any = true;
        if (v > 100000000) break;
    }
    return any ? v : -1;
}

}  // namespace

AutoPlayer::AutoPlayer(Settings settings) : settings_(settings), soakRandom_(settings.seed * 2654435761ull + 1) {}

std::vector<AutoPlayer::ShownButton> AutoPlayer::ShownButtons() {
    std::vector<ShownButton> out;
    std::vector<RaycastResult> hits;
    for (Button* b : FindObjectsOfType<Button>()) {
        GameObject* go = b->gameObject();
        if (!go->activeInHierarchy() || !b->enabled() || !b->IsInteractable()) continue;
        const CanvasGroup::Inherited group = CanvasGroup::Resolve(go);
        if (!group.interactable || group.alpha < 0.5f) continue;
        RectTransform* rect = RectTransform::Of(go);
        if (!rect) continue;
        const Vector2 centre = rect->GetScreenRect().center();
        // A finger lands on whatever is drawn on top; a button under an advert or a panel is not
        // there for it.
        EventSystem::RaycastAll(centre, hits);
        if (hits.empty() || !Covers(hits.front().gameObject.get(), go)) continue;
        out.push_back({go, LabelOf(go), centre});
    }
    // Top to bottom, left to right, as the eye reads a page.
    std::sort(out.begin(), out.end(), [](const ShownButton& a, const ShownButton& b) {
        if (std::abs(a.centre.y - b.centre.y) > 1.f) return a.centre.y > b.centre.y;
        return a.centre.x < b.centre.x;
    });
    return out;
}

void AutoPlayer::Step(double seconds) {
    ++frame_;
    time_ += seconds;
    Scene* scene = SceneManager::GetActiveScene();
    const std::string name = scene ? scene->name() : "";
    // A reload of the same level (a retry) keeps the name; its objects are new.
    const bool reloaded = scene && !scene->roots().empty() && sceneMarker_ != Ref<GameObject>(scene->roots().front()->gameObject());
    if (name != scene_ || reloaded) {
        ChangedScene(name);
        sceneMarker_ = scene && !scene->roots().empty() ? Ref<GameObject>(scene->roots().front()->gameObject()) : Ref<GameObject>();
    }

    // A soak also goes through every scene of the build list in turn, whatever screen or advert
    // holds the one it is in.
    if (settings_.soak && time_ - sceneSince_ > settings_.soakSceneSeconds && tapFramesLeft_ == 0) {
        ReleasePad();
        const int count = SceneManager::sceneCountInBuildSettings();
        if (count > 0) SceneManager::LoadScene((SceneManager::BuildIndexOf(name) + 1) % count);
        sceneSince_ = time_;
        return;
    }

    // A tap in progress finishes before anything else happens.
    if (tapFramesLeft_ > 0) {
        if (--tapFramesLeft_ == 0) InputFeed::FingerUp(kFinger, tapAt_);
        return;
    }
    if (finished_ && !settings_.soak) return;
    if (AdvertShowing()) return;

    if (name == "front_panel") FrontPanel();
    else if (name == "main_menu") MainMenu();
    else if (GameManagerAndUI::Instance()) Level();
    else if (settings_.soak) RandomTouch();

}

void AutoPlayer::ChangedScene(const std::string& name) {
    ReleasePad();
    if (tapFramesLeft_ > 0) {
        InputFeed::FingerCancel(kFinger);
        tapFramesLeft_ = 0;
    }
    scene_ = name;
    sceneSince_ = time_;
    nextTapTime_ = time_ + 0.5;
    ++sceneLoads_;
    path_.ClearCorners();
    partialSince_ = -1;
    climbUntil_ = 0;
    rideLeftAt_ = false;
    viaSet_ = false;
    advertOverlay_ = nullptr;
    nextOverlayLook_ = 0;
    guns_.clear();
    nextGunLook_ = 0;
    lastPage_ = -1;
    blocked_.clear();
    sight_.Clear();
    bikeSeen_ = nullptr;
    foe_ = nullptr;
    shakeFeltAt_ = -100;
    glanceUntil_ = 0;
    nextGlance_ = 0;
    glanceFor_ = nullptr;
    lastBlindGlance_ = -100;
    if (GameManagerAndUI::Instance()) {
        // A retry reloads the same level: that is not a level started anew.
        if (name != lastLevel_ || !retrying_) {
            ++levelsStarted_;
            levelRuns_.push_back({name});
            levelRuns_.back().since = time_;
            levelDeaths_ = 0;
            checkpointsThisLevel_ = 0;
        }
        retrying_ = false;
        objectiveSince_ = time_;
        givenUpOn_.clear();
        lastTitle_.clear();
        lastPanel_.clear();
        panelsSeen_.clear();
        gunsPassed_.clear();
        lastLevel_ = name;
    }
}

void AutoPlayer::Tap(const Vector2& at) {
    InputFeed::FingerDown(kFinger, at);
    tapAt_ = at;
    tapFramesLeft_ = kTapFrames;
    nextTapTime_ = time_ + kBetweenTaps;
}

bool AutoPlayer::TapLabel(const std::string& label) {
    if (time_ < nextTapTime_) return false;
    // The screen does not change between the taps looked for in one frame: one look serves them.
    if (shownFrame_ != frame_) {
        shown_ = ShownButtons();
        shownFrame_ = frame_;
    }
    for (const ShownButton& b : shown_) {
        if (b.label != label) continue;
        Tap(b.centre);
        return true;
    }
    return false;
}

void AutoPlayer::RandomTouch() {
    if (time_ < nextTapTime_) return;
    // A cheap generator of the bot's own: the run's generator is gameplay's, and drawing from it
    // would change the game.
    soakRandom_ = soakRandom_ * 6364136223846793005ull + 1442695040888963407ull;
    const int w = std::max(1, Display::width()), h = std::max(1, Display::height());
    const Vector2 at(static_cast<float>((soakRandom_ >> 33) % static_cast<uint64_t>(w)),
                     static_cast<float>((soakRandom_ >> 13) % static_cast<uint64_t>(h)));
    // Anything goes but leaving the game: a soak that taps EXIT and YES ends itself.
    std::vector<RaycastResult> hits;
    EventSystem::RaycastAll(at, hits);
    for (const RaycastResult& hit : hits) {
        for (Transform* t = hit.gameObject ? hit.gameObject->transform() : nullptr; t; t = t->parent()) {
            Button* b = t->gameObject()->GetComponent<Button>();
            const std::string label = b ? LabelOf(t->gameObject()) : "";
            if (label == "EXIT" || label == "YES") return;
        }
    }
    Tap(at);
    nextTapTime_ = time_ + 1.0 / std::max(0.1f, settings_.soakTouchesPerSecond);
}

bool AutoPlayer::AdvertShowing() {
    // A walk over the whole scene: once a second is often enough to find the overlay.
    if (!advertOverlay_ && frame_ >= nextOverlayLook_) {
        advertOverlay_ = Ref<AdvertOverlay>(FindObjectOfType<AdvertOverlay>());
        nextOverlayLook_ = frame_ + 60;
    }
    AdvertOverlay* overlay = advertOverlay_.get();
    if (!overlay || !overlay->panel || !overlay->panel->activeInHierarchy()) return false;
    // A player waits for the countdown to end, so a rewarded advert pays.
    const std::string line = overlay->countdown ? overlay->countdown->text : "";
    const bool over = line.find(" in ") == std::string::npos;
    if (over && overlay->closeButton && time_ >= nextTapTime_) {
        RectTransform* rect = RectTransform::Of(overlay->closeButton->gameObject());
        if (rect) Tap(rect->GetScreenRect().center());
    }
    return true;
}

int AutoPlayer::Coins() const { return Number(ShownText("Menu Canvas/Coins/Amount")); }

void AutoPlayer::FrontPanel() {
    if (settings_.soak && time_ - sceneSince_ < 20.0 && levelsStarted_ > 0) {
        RandomTouch();
        return;
    }
    // A stray touch may have opened the settings screen or the leave dialog: back out of it.
    if (!TapLabel("PLAY") && !TapLabel("BACK")) TapLabel("NO");
}

// The menu: after a level, shop first (what the coins reach, after the coin adverts if they
// pay); then the level page and the next level.
void AutoPlayer::MainMenu() {
    if (time_ < nextTapTime_) return;
    if (settings_.soak && time_ - sceneSince_ < 10.0) {
        RandomTouch();
        return;
    }
    const std::vector<ShownButton> shown = ShownButtons();
    auto has = [&](const std::string& label) {
        return std::any_of(shown.begin(), shown.end(), [&](const ShownButton& b) { return b.label == label; });
    };
    const bool weaponsPage = ShownText("Menu Canvas/Page1 Weapons/Title") == "WEAPONS";
    const bool levelPage = ShownText("Menu Canvas/Page3 Levels/Title") == "CHOOSE A LEVEL";

    if (wantPurchase_) {
        const int coins = Coins();
        if (weaponsPage) {
            // Browse the guns once round; buy the first locked one the coins reach.
            const std::string price = ShownText("Menu Canvas/Page1 Weapons/Price Box/Price");
            const int p = price.empty() ? -1 : Number(price);
            if (p > 0 && has("BUY") && coins >= p) {
                TapLabel("BUY");
                bought_.push_back("weapon for " + std::to_string(p));
                wantPurchase_ = false;
                return;
            }
            if (p > 0 && (cheapestLocked_ < 0 || p < cheapestLocked_)) cheapestLocked_ = p;
            // The page opens on the gun looked at last: back to the first, then along them all.
            if (!browsedBack_) {
                if (has("<")) {
                    TapLabel("<");
                    return;
                }
                browsedBack_ = true;
            }
            if (has(">") && browsedItems_ < 8) {
                ++browsedItems_;
                TapLabel(">");
                return;
            }
            shopSeen_ = true;
            browsedItems_ = 0;
            browsedBack_ = false;
            TapLabel("BACK");
            return;
        }
        if (!shopSeen_) {
            TapLabel("WEAPONS");
            return;
        }
        // Short of coins: the coin advert, while it pays. Adverts that are not filled or pay
        // nothing end the shopping.
        if (cheapestLocked_ > 0 && coins < cheapestLocked_ && advertsAsked_ < 40) {
            if (coinsBeforeAdvert_ >= 0 && coins <= coinsBeforeAdvert_ && advertsAsked_ > advertsWatched_ + 1) {
                wantPurchase_ = false;
                return;
            }
            if (coinsBeforeAdvert_ >= 0 && coins > coinsBeforeAdvert_) ++advertsWatched_;
            coinsBeforeAdvert_ = coins;
            if (TapLabel("+50 COINS")) ++advertsAsked_;
            else wantPurchase_ = false;
            return;
        }
        if (cheapestLocked_ > 0 && coins >= cheapestLocked_) {
            shopSeen_ = false;  // back to the guns page, where BUY now takes it
            cheapestLocked_ = -1;
            browsedItems_ = 0;
            browsedBack_ = false;
            TapLabel("WEAPONS");
            return;
        }
        wantPurchase_ = false;
        return;
    }

    if (!settings_.soak && levelsStarted_ >= settings_.levels) {
        finished_ = true;
        return;
    }
    if (weaponsPage || ShownText("Menu Canvas/Page2 Characters/Title") == "CHARACTERS" ||
        ShownText("Menu Canvas/Page4 Settings/Panel/Title") == "SETTINGS") {
        TapLabel("BACK");
        return;
    }
    if (levelPage) {
        // The level after the last one played, by the order of the level cards on the page.
        std::vector<const ShownButton*> plays;
        for (const ShownButton& b : shown)
            if (b.label == "PLAY") plays.push_back(&b);
        std::sort(plays.begin(), plays.end(), [](const ShownButton* a, const ShownButton* b) {
            if (std::abs(a->centre.y - b->centre.y) > 1.f) return a->centre.y > b->centre.y;
            return a->centre.x < b->centre.x;
        });
        if (plays.empty()) return;
        const size_t pick = std::min(plays.size() - 1, static_cast<size_t>(levelsCleared_ > 0 ? levelsStarted_ : 0));
        Tap(plays[pick]->centre);
        return;
    }
    if (!TapLabel("PLAY")) TapLabel("NO");  // the leave dialog a stray touch opened
}

nlohmann::json AutoPlayer::Report() const {
    nlohmann::json r;
    r["scene"] = scene_;
    r["level"] = lastLevel_;
    r["levels_started"] = levelsStarted_;
    r["levels_cleared"] = levelsCleared_;
    r["objectives_reached"] = objectivesReached_;
    r["checkpoints_cleared"] = checkpointsCleared_;
    r["cleared"] = gameCompleted_;
    r["failed"] = failed_;
    r["deaths"] = deaths_;
    r["gave_up_on"] = gaveUp_;
    nlohmann::json levels = nlohmann::json::array();
    for (const LevelRun& l : levelRuns_)
        levels.push_back({{"scene", l.scene},
                          {"objectives_reached", l.objectivesReached},
                          {"checkpoints_cleared", l.checkpoints},
                          {"deaths", l.deaths},
                          {"completed", l.completed},
                          {"seconds", l.completed ? l.seconds : 0.0},
                          {"gave_up_on", l.gaveUpOn}});
    r["levels"] = levels;
    r["rides"] = ridesTaken_;
    r["shots"] = shots_;
    r["climbs"] = climbs_;
    r["detours"] = detours_;
    r["glances"] = glances_;
    r["armed"] = armed_;
    r["guns_missed"] = gunsMissed_;
    r["descriptions"] = descriptions_;
    r["pages"] = pagesSeen_;
    r["bought"] = bought_;
    r["adverts_watched"] = advertsWatched_;
    r["scene_loads"] = sceneLoads_;
    r["bot_seconds"] = time_;
    return r;
}
