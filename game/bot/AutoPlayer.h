#pragma once
// The bot behind --autoplay: a player that plays the game through the input feed (finger taps
// on the buttons where they are drawn, a game pad's sticks and buttons in the level), reading
// only what the screen shows: the buttons of the layout on screen and their labels, the coin
// count, the objective pointer's place and the description panel, health, the gun's ammunition
// and the interaction text. For its route it asks the navigation mesh for a path from the
// player to the point under the pointer, as a player reads the streets.
//
// It runs from the front panel through the menu into the first level, follows the objective
// chain to its end (fighting what comes close, riding when the story hands it the motorcycle),
// then goes back to the menu, buys what its coins reach (watching the coin adverts when they
// pay) and starts the next level. Step() is called once before every frame; it only queues
// input, so the run it makes records and replays like any other.
//
// Split by subject: AutoPlayer.cpp (screens, menus, adverts, the report), AutoPlayer_Level.cpp
// (the level: route, fights, the ride, the result pages), AutoPlayer_Giants.cpp (keeping clear
// of the giants), AutoPlayer_Climb.cpp (ways up where the mesh stops short).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/navigation/NavMeshPath.h"
#include "game/bot/GiantSight.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class AdvertOverlay;
class Weapon;

class AutoPlayer {
public:
    struct Settings {
        int levels = 2;          // levels to start (1: only the first; the run stops after it)
        bool soak = false;       // never stop: after the last level go round again through every scene
        uint32_t seed = 1;       // the soak's random touches (the run's own generator stays untouched)
        float soakTouchesPerSecond = 2.f;  // random touches in menus and pages while soaking
        double soakSceneSeconds = 300;     // s in one scene before the soak loads the next of the build list
    };

    explicit AutoPlayer(Settings settings);

    // Queues this frame's input. seconds is the real time the coming frame advances.
    void Step(double seconds);
    // The bot has nothing more to do (the last level it was asked for has started or ended).
    bool finished() const { return finished_; }
    const Settings& settings() const { return settings_; }

    // How far it got: the summary line's "autoplay" object.
    nlohmann::json Report() const;

    // A button of the layout on screen, as a finger would find it.
    struct ShownButton {
        engine::GameObject* object = nullptr;
        std::string label;       // its text as drawn ("" when it has none)
        engine::Vector2 centre;  // px, bottom-left origin
    };
    // Buttons that are on screen, interactable and on top at their centre (nothing drawn over them).
    static std::vector<ShownButton> ShownButtons();

private:
    // Screens (AutoPlayer.cpp).
    void FrontPanel();
    void MainMenu();
    bool AdvertShowing();
    void Tap(const engine::Vector2& at);
    bool TapLabel(const std::string& label);
    void RandomTouch();
    void ChangedScene(const std::string& name);
    int Coins() const;

    // The level (AutoPlayer_Level.cpp).
    void Level();
    void LevelPages(int page);
    void Walk();
    bool Fight();
    void Ride();
    void SteerToward(const engine::Vector3& point, bool run);
    void TurnCameraToward(const engine::Vector2& screenPoint, bool pitch = false);
    bool TakeGun();
    bool EstimateTarget(engine::Vector3& out) const;
    void Replan(const engine::Vector3& goal);
    // A way up to a raised goal over floors seen about it, for where the mesh stops short
    // (AutoPlayer_Climb.cpp). out: corners from `from` to `goal`.
    // down: the way off a raised floor the mesh does not join to the rest, to where it leads on.
    bool FindClimb(const engine::Vector3& from, const engine::Vector3& goal, std::vector<engine::Vector3>& out,
                   bool down = false) const;
    void Unstick();
    // The giants (AutoPlayer_Giants.cpp): where they stand; how much room (m beyond their reach)
    // running a way leaves at its tightest; the way round them when the straight one leaves too
    // little.
    std::vector<engine::Vector3> GiantsInView() const;
    // This frame's look for them through the view camera, and the ground shake felt.
    void LookForGiants();
    // A look round for giants out of view, with the look stick, while walking.
    void Glance();
    // caughtIn: s until the first giant could strike on it (past the look ahead when none can).
    // blocked: spots the body stuck at, kept clear of as well.
    static float GiantRoom(const std::vector<engine::Vector3>& way, const std::vector<engine::Vector3>& giants,
                           float* caughtIn = nullptr, const std::vector<engine::Vector3>& blocked = {});
    void AvoidGiants(const engine::Vector3& from, const engine::Vector3& to, engine::NavMeshPath& way);
    void ReleasePad();
    void Pad(int button, bool down);
    void PadAxis(int axis, float value);
    // The description panel on screen: its title (or its line while the title is off), and the
    // panel's path to tell panels apart.
    std::string Description(std::string* panelPath = nullptr) const;
    void NoteObjective();

    Settings settings_;
    bool finished_ = false;
    uint64_t frame_ = 0;
    double time_ = 0;  // s of real time since the bot started
    std::string scene_;
    engine::Ref<engine::GameObject> sceneMarker_;  // a root of the scene seen last: it goes with the scene
    double sceneSince_ = 0;
    int sceneLoads_ = 0;
    uint64_t soakRandom_ = 0;

    std::vector<ShownButton> shown_;  // the buttons on screen as seen this frame
    uint64_t shownFrame_ = 0;         // frame_ they were seen (0: not yet)

    // Taps: a finger goes down one frame and up a few frames later.
    int tapFramesLeft_ = 0;
    engine::Vector2 tapAt_;
    double nextTapTime_ = 0;  // s; screens need a moment to react before the next tap

    // Menu.
    int levelsStarted_ = 0;
    int levelsCleared_ = 0;
    int browsedItems_ = 0;
    bool browsedBack_ = false;  // the shop page was turned back to its first item
    int cheapestLocked_ = -1;  // coins, the cheapest locked item seen in the shop
    bool shopSeen_ = false;
    bool wantPurchase_ = false;
    int advertsWatched_ = 0;
    int advertsAsked_ = 0;
    int coinsBeforeAdvert_ = -1;
    std::vector<std::string> bought_;
    std::string lastLevel_;
    bool retrying_ = false;  // RETRY was tapped: the next load of the level goes on with it

    // Level.
    bool padConnected_ = false;
    int padButtons_ = 0;  // bit per GamepadButton held
    float padAxes_[6] = {};
    std::vector<std::string> descriptions_;  // titles of the description panels seen, in order
    int objectivesReached_ = 0;
    int checkpointsCleared_ = 0;
    bool gameCompleted_ = false;
    bool failed_ = false;
    int deaths_ = 0;
    int levelDeaths_ = 0;            // failures since the level was started from the menu
    int checkpointsThisLevel_ = 0;
    double objectiveSince_ = 0;      // s, when the last target was reached or the level began
    std::string givenUpOn_;          // the target it could not find a way to ("" = none)
    std::vector<std::string> gaveUp_;  // every such target, for the report
    // One entry per level started from the menu, for the report.
    struct LevelRun {
        std::string scene;
        int objectivesReached = 0;  // the best attempt
        int checkpoints = 0;
        int deaths = 0;
        bool completed = false;
        std::string gaveUpOn;
        double since = 0;    // s of bot time when it was started from the menu
        double seconds = 0;  // s from then to its game-completed page (retries included)
    };
    std::vector<LevelRun> levelRuns_;
    std::vector<int> pagesSeen_;
    int lastPage_ = -1;
    engine::NavMeshPath path_;
    size_t corner_ = 0;
    engine::Vector3 via_;   // the walkable point the way round the giants goes by
    bool viaSet_ = false;   // the way is one round the giants
    bool giantNear_ = false;  // a giant close enough that the bot keeps moving
    GiantSight sight_;        // the giants seen and remembered
    double shakeFeltAt_ = -100;  // s, the last frame the view shook with a giant's step
    double glanceUntil_ = 0;     // s; the view swings round till then
    double nextGlance_ = 0;      // s, the earliest next glance
    float glanceTurn_ = 1.f;     // the look stick's x during a glance
    engine::Ref<engine::GameObject> glanceFor_;  // the remembered giant looked for (null: any)
    int glances_ = 0;
    double lastBlindGlance_ = -100;  // s, the last look round for giants with none known
    int detours_ = 0;       // ways taken round the giants
    engine::Vector3 planGoal_;
    double planTime_ = -100;
    double climbUntil_ = 0;     // s; the path is a climb over floors seen, kept till then
    double climbTried_ = -100;  // s, the last look for one
    double partialSince_ = -1;  // s, since when paths end short of the goal (-1: they reach it)
    engine::Vector3 progressAt_;
    double progressTime_ = 0;
    double unstickUntil_ = 0;
    int unstickTurn_ = 0;
    engine::Vector3 stuckAt_;                // where the body first stuck of the sticks in a row there
    int stuckHere_ = 0;                      // sticks in a row about stuckAt_
    std::vector<engine::Vector3> blocked_;   // where it stuck again and again: a gap the mesh has but the body does not fit
    bool rideWanted_ = false;
    engine::Ref<engine::GameObject> bikeSeen_;  // the motorcycle last seen while a ride was wanted
    engine::Vector3 bikeSeenAt_;                // where it stood then
    engine::Ref<engine::GameObject> foe_;       // the gunman fought last
    double foeSeenAt_ = -100;                   // s, when it was last in view
    int ridesTaken_ = 0;
    engine::Vector3 rideLeft_;  // the target the rider got off near
    bool rideLeftAt_ = false;
    double interactTime_ = -100;
    int shots_ = 0;
    int climbs_ = 0;  // ways up found over floors seen, where the mesh had none
    bool armed_ = false;
    double gunSince_ = -1;           // s, when it went for the gun in view (-1: not after one)
    std::vector<engine::Ref<engine::GameObject>> gunsPassed_;  // guns it could not take, this level
    // Looked up by walking the scene, so not every frame.
    engine::Ref<AdvertOverlay> advertOverlay_;
    uint64_t nextOverlayLook_ = 0;
    std::vector<engine::Ref<Weapon>> guns_;
    uint64_t nextGunLook_ = 0;
    int gunsMissed_ = 0;
    std::string lastTitle_;
    std::string lastPanel_;
    std::vector<std::string> panelsSeen_;  // per level
};
