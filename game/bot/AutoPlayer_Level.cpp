// The bot in a level: the result pages, the walk after the objective pointer along a path of the
// navigation mesh, picking up the gun it passes, fighting what comes close, and the ride.
//
// The pointer is where the current target is drawn (pinned to the screen edge while it is off to
// the side or behind); the bot turns the view to bring it in, then takes the point under it:
// where the line of sight through it meets the ground the player stands on, or, looking up at a
// raised target, the first surface it meets.
#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/input/InputFeed.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/render/Display.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "game/bot/AutoPlayer.h"
#include "game/mission/CommonActions.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/npc/AdvanceEnemyAttack.h"
#include "game/npc/TrafficSystem.h"
#include "game/player/ThirdPersonController.h"
#include "game/vehicles/Vehicle.h"
#include "game/weapons/Weapon.h"

using namespace engine;

namespace {

constexpr int kPad = 7;                 // the bot's pad; any id a real pad might have
constexpr double kReplanEvery = 0.5;    // s between paths
constexpr double kReplanNearGiant = 0.25;  // s between paths with a giant about
constexpr float kCornerReached = 0.9f;  // m
constexpr double kStuckAfter = 2.5;     // s without 1 m of progress
constexpr double kStuckNearGiant = 1.2; // s, the same with a giant about
constexpr float kSameSpot = 2.5f;       // m between two sticks that count as one spot
constexpr int kStuckTimes = 3;          // sticks at one spot before the bot keeps off it
constexpr float kSeeEnemies = 22.f;     // m
constexpr double kKeepFoe = 1.5;        // s a gunman fought stays tracked out of view
constexpr int kLooseGunLayer = 14;      // guns lying about
constexpr float kSeeGuns = 12.f;        // m
constexpr float kGunReach = 1.2f;       // m from where the player stands to a gun it can take
constexpr double kGunTries = 6.0;       // s spent taking one gun before going on without it
constexpr float kLevelView = 0.03f;      // sine of a pitch the walking view counts as level
constexpr double kGiveUpAfter = 150.0;  // s on one target
constexpr float kCircledBy = 60.f;      // m; giants this near hold the bot up, the way is not lost
constexpr int kRetries = 3;             // failures of one level retried before going back to the menu
constexpr double kNoWayGiveUp = 40.0;  // s looking for a way the mesh does not have
constexpr float kOverhead = 0.5f;       // m above the underside of a floor overhead to its top
constexpr float kWallAhead = 6.f;       // m; a wall this close hides what the pointer shows
constexpr float kRideOffNear = 7.f;     // m from the ride's target where the rider gets off
constexpr float kGiantFightRoom = 40.f;  // m; no standing to fight or pick up with a giant closer

int PadButton(GamepadButton b) { return static_cast<int>(b); }
int Axis(GamepadAxis a) { return static_cast<int>(a); }

Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

// A way on the same floor that runs several times as far as the straight line.
bool RoundAbout(const NavMeshPath& p, const Vector3& from, const Vector3& to) {
    return std::abs(to.y - from.y) < 1.f && p.Length() > 3.f * Vector3::Distance(Flat(from), Flat(to)) + 10.f;
}

// The page on top: the highest page of the level manager that is on.
int ShownPage(GameManagerAndUI* gm) {
    int page = -1;
    for (size_t i = 0; i < gm->canvsPages.size(); ++i)
        if (gm->canvsPages[i] && gm->canvsPages[i]->activeInHierarchy()) page = static_cast<int>(i);
    return page;
}

bool Shown(const Ref<Text>& t) { return t && t->enabled() && t->gameObject()->activeInHierarchy(); }

}  // namespace

void AutoPlayer::Pad(int button, bool down) {
    const int bit = 1 << button;
    if (((padButtons_ & bit) != 0) == down) return;
    if (down) {
        padButtons_ |= bit;
        InputFeed::GamepadButtonDown(kPad, static_cast<GamepadButton>(button));
    } else {
        padButtons_ &= ~bit;
        InputFeed::GamepadButtonUp(kPad, static_cast<GamepadButton>(button));
    }
}

void AutoPlayer::PadAxis(int axis, float value) {
    value = Mathf::Clamp(value, axis >= Axis(GamepadAxis::LeftTrigger) ? 0.f : -1.f, 1.f);
    if (std::abs(padAxes_[axis] - value) < 1e-3f) return;
    padAxes_[axis] = value;
    InputFeed::GamepadAxisMoved(kPad, static_cast<GamepadAxis>(axis), value);
}

void AutoPlayer::ReleasePad() {
    if (!padConnected_) return;
    for (int b = 0; b < kGamepadButtonCount; ++b) Pad(b, false);
    for (int a = 0; a < kGamepadAxisCount; ++a) PadAxis(a, 0.f);
}

std::string AutoPlayer::Description(std::string* panelPath) const {
    CommonActions* story = CommonActions::Instance();
    if (!story) return "";
    for (const auto& panel : story->allDescs) {
        if (!panel || !panel->gameObject()->activeInHierarchy()) continue;
        // The title first; while a checkpoint has the titles off, the line under it.
        std::string shown;
        for (Text* t : panel->gameObject()->GetComponentsInChildren<Text>())
            if (t->enabled() && !t->text.empty()) {
                shown = t->text;
                break;
            }
        if (shown.empty()) continue;
        if (panelPath) *panelPath = panel->gameObject()->transform()->Path();
        return shown;
    }
    return "";
}

void AutoPlayer::NoteObjective() {
    std::string panel;
    const std::string title = Description(&panel);
    if (title.empty() || panel == lastPanel_) return;
    lastPanel_ = panel;
    lastTitle_ = title;
    if (std::find(panelsSeen_.begin(), panelsSeen_.end(), panel) != panelsSeen_.end()) return;
    panelsSeen_.push_back(panel);
    if (std::find(descriptions_.begin(), descriptions_.end(), title) == descriptions_.end()) descriptions_.push_back(title);
    // The opening's panel and the first target's come before anything is reached; each new panel
    // after them is a target reached. A retry counts afresh; the report keeps the best attempt.
    const int reached = static_cast<int>(panelsSeen_.size()) - 2;
    objectivesReached_ = std::max(objectivesReached_, reached);
    if (!levelRuns_.empty()) levelRuns_.back().objectivesReached = std::max(levelRuns_.back().objectivesReached, reached);
    objectiveSince_ = time_;
    rideLeftAt_ = false;
    viaSet_ = false;
    path_.ClearCorners();
    planTime_ = -100;
    partialSince_ = -1;
}

void AutoPlayer::Level() {
    GameManagerAndUI* gm = GameManagerAndUI::Instance();
    if (!gm) return;
    if (!padConnected_) {
        InputFeed::GamepadConnected(kPad);
        padConnected_ = true;
    }
    const int page = ShownPage(gm);
    if (page != lastPage_) {
        pagesSeen_.push_back(page);
        if (page == 7) ++checkpointsCleared_;
        if (page == 8) {
            gameCompleted_ = true;
            wantPurchase_ = true;
            shopSeen_ = false;
        }
        if (page == 4) {
            failed_ = true;
            ++deaths_;
            ++levelDeaths_;
            if (!levelRuns_.empty()) ++levelRuns_.back().deaths;
        }
        if (page == 7 && checkpointsThisLevel_++ == 0) ++levelsCleared_;
        if (page == 7 && !levelRuns_.empty()) ++levelRuns_.back().checkpoints;
        if (page == 8 && !levelRuns_.empty() && !levelRuns_.back().completed) {
            levelRuns_.back().completed = true;
            levelRuns_.back().seconds = time_ - levelRuns_.back().since;
        }
        lastPage_ = page;
    }
    NoteObjective();
    if (page != 1) {
        ReleasePad();
        LevelPages(page);
        progressTime_ = time_;  // standing still on a page is not being stuck
        return;
    }
    LookForGiants();
    // A target it cannot find a way to: as a player would, it leaves for the menu through the
    // pause page rather than wander until the clock runs out. Giants circling the target are no
    // reason to give up: it keeps dodging them for a way in while the clock lasts.
    bool circled = false;
    if (GameManagerAndUI::mainPlayer)
        for (const Vector3& g : GiantsInView())
            if (Vector3::Distance(Flat(g), Flat(GameManagerAndUI::mainPlayer->transform()->position())) < kCircledBy)
                circled = true;
    if ((time_ - objectiveSince_ > kGiveUpAfter && !circled) ||
        (partialSince_ >= 0 && time_ - partialSince_ > kNoWayGiveUp)) {
        if (givenUpOn_.empty()) {
            givenUpOn_ = lastTitle_.empty() ? "the level" : lastTitle_;
            gaveUp_.push_back(givenUpOn_);
            if (!levelRuns_.empty()) levelRuns_.back().gaveUpOn = givenUpOn_;
        }
        ReleasePad();
        TapLabel("II");
        return;
    }
    if (settings_.soak && ((frame_ / 600) % 7) == 6) {
        // Now and then a soak lets go and pokes the screen as a restless thumb does.
        ReleasePad();
        RandomTouch();
        return;
    }
    ThirdPersonController* player = gm->PlayerCharacter.get();
    if (!player || player->Health <= 0.f) {
        ReleasePad();
        return;
    }
    // Standing to fight is not worth a giant's punch: with one about, the bot keeps moving.
    const Vector3 at = GameManagerAndUI::mainPlayer ? GameManagerAndUI::mainPlayer->transform()->position() : Vector3::zero();
    giantNear_ = false;
    for (const Vector3& g : GiantsInView())
        if (Vector3::Distance(Flat(g), Flat(at)) < kGiantFightRoom) giantNear_ = true;
    if (player->IsDriving) Ride();
    else if (giantNear_ || !Fight()) Walk();
}

void AutoPlayer::LevelPages(int page) {
    // The rate pop-up sits over the page: a player says later first.
    if (TapLabel("LATER")) return;
    switch (page) {
    case 2:
        if (!givenUpOn_.empty()) {
            if (TapLabel("MAIN MENU")) wantPurchase_ = true, shopSeen_ = false;
        } else {
            TapLabel("RESUME");
        }
        break;
    case 3: TapLabel("CONTINUE") || TapLabel("NEXT LEVEL"); break;
    case 4:
        // Again from the start, as a player does, a few times; then the level is given up for
        // the menu.
        if (levelDeaths_ <= kRetries) {
            retrying_ = TapLabel("RETRY") || retrying_;
        } else if (TapLabel("MAIN MENU")) {
            wantPurchase_ = true;
            shopSeen_ = false;
        }
        break;
    case 8:
        if (TapLabel("MAIN MENU") && !settings_.soak && levelsStarted_ >= settings_.levels) finished_ = true;
        break;
    default: break;  // notices, loading: they go on by themselves
    }
}

bool AutoPlayer::EstimateTarget(Vector3& out) const {
    CommonActions* story = CommonActions::Instance();
    GameManagerAndUI* gm = GameManagerAndUI::Instance();
    Camera* cam = GameManagerAndUI::mainCam.get();
    if (!story || !gm || !cam || !story->pointerImg || !GameManagerAndUI::mainPlayer) return false;
    RectTransform* rect = RectTransform::Of(story->pointerImg->gameObject());
    if (!rect) return false;
    const Rect r = rect->GetScreenRect();
    const Vector2 at = r.center();
    const float w = static_cast<float>(Display::width()), h = static_cast<float>(Display::height());
    // Pinned to a side: the target is off that way, not at that spot.
    if (at.x <= r.width * 0.5f + 1.f || at.x >= w - r.width * 0.5f - 1.f) return false;
    const Ray ray = cam->ScreenPointToRay(Vector3(at.x, Mathf::Clamp(at.y, 0.f, h), 0));
    const float feet = GameManagerAndUI::mainPlayer->transform()->position().y;
    const Vector3 d = ray.direction();
    // The beacon itself in view under the pointer: that is where it stands, whatever floor.
    RaycastHit seen;
    const bool any =
        Physics::Raycast(ray.origin(), d, seen, 400.f, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore) &&
        seen.gameObject;
    if (any && seen.gameObject->CompareTag("Objective")) {
        out = seen.gameObject->transform()->position();
        out = Vector3(seen.point.x, out.y, seen.point.z);
        return true;
    }
    // Seen from under a raised floor (a mezzanine overhead): the target stands on top of it.
    if (any && seen.normal.y < -0.5f) {
        out = seen.point + Vector3(0, kOverhead, 0);
        return true;
    }
    if (d.y < -0.01f) {
        const float t = (feet + 0.1f - ray.origin().y) / d.y;
        if (t > 0 && t < 400.f) {
            out = ray.GetPoint(t);
            return true;
        }
    }
    RaycastHit hit;
    if (Physics::Raycast(ray.origin(), d, hit, 400.f)) {
        out = hit.point;
        // Up against a wall that hides it: the target stands somewhere behind, that way.
        const Vector3 feetAt = GameManagerAndUI::mainPlayer->transform()->position();
        if (hit.normal.y < 0.7f && Vector3::Distance(Flat(hit.point), Flat(feetAt)) < kWallAhead) {
            out = ray.origin() + Flat(d).normalized() * std::max(hit.distance + 20.f, 60.f);
            out.y = feet;
        }
        return true;
    }
    out = ray.origin() + Flat(d).normalized() * 80.f;
    out.y = feet;
    return true;
}

void AutoPlayer::Replan(const Vector3& goal) {
    const Vector3 from = GameManagerAndUI::mainPlayer->transform()->position();
    NavMeshHit near;
    Vector3 to = goal;
    if (NavMesh::SamplePosition(goal, near, 12.f, NavMesh::AllAreas)) to = near.position;
    NavMeshPath p;
    const bool found = NavMesh::CalculatePath(from, to, NavMesh::AllAreas, p);
    // Short of a raised target close by: look for the stairs the mesh does not have. Stranded
    // on a raised floor the mesh does not join to the rest: look for the way down.
    if (found && p.status == NavMeshPathStatus::PathPartial && !p.corners.empty() && time_ - climbTried_ > 2.0) {
        const Vector3 end = p.corners.back();
        const bool up = to.y - end.y > 1.0f && Vector3::Distance(Flat(end), Flat(to)) < 15.f;
        const bool down = !up && p.Length() < 25.f && Vector3::Distance(Flat(end), Flat(to)) > 10.f;
        if (up || down) {
            climbTried_ = time_;
            std::vector<Vector3> climb;
            if (FindClimb(from, to, climb, down)) {
                path_.ClearCorners();
                path_.corners = climb;
                path_.status = NavMeshPathStatus::PathComplete;
                corner_ = 1;
                planGoal_ = goal;
                planTime_ = time_;
                climbUntil_ = time_ + 25.0;
                ++climbs_;
                partialSince_ = -1;
                return;
            }
        }
    }
    // A point read off the ground behind a wall can lie inside a building that the mesh reaches
    // only by a door round the far side; a player makes for this side of the wall instead of
    // running all the way round into it. Nearer points on the line to it are tried, and the way
    // counts as none (as when the mesh stops at the wall) until the pointer leads elsewhere.
    if (found && p.status == NavMeshPathStatus::PathComplete && RoundAbout(p, from, to)) {
        for (int k = 1; k < 8; ++k) {
            NavMeshHit side;
            NavMeshPath q;
            if (NavMesh::SamplePosition(Vector3::Lerp(to, from, static_cast<float>(k) / 8.f), side, 2.f, NavMesh::AllAreas) &&
                NavMesh::CalculatePath(from, side.position, NavMesh::AllAreas, q) &&
                q.status == NavMeshPathStatus::PathComplete && !RoundAbout(q, from, side.position)) {
                p = q;
                p.status = NavMeshPathStatus::PathPartial;
                break;
            }
        }
    }
    if (found && p.corners.size() >= 2) {
        path_ = p;
        AvoidGiants(from, to, path_);
        corner_ = 1;
    } else {
        path_.ClearCorners();
        path_.corners = {from, goal};
        corner_ = 1;
    }
    planGoal_ = goal;
    planTime_ = time_;
    // No way over the mesh to where the pointer shows: counted, so the bot does not wait for
    // the giants there.
    if (found && p.status == NavMeshPathStatus::PathComplete) partialSince_ = -1;
    else if (partialSince_ < 0) partialSince_ = time_;
}

void AutoPlayer::TurnCameraToward(const Vector2& screenPoint, bool pitch) {
    const float w = static_cast<float>(std::max(1, Display::width()));
    const float h = static_cast<float>(std::max(1, Display::height()));
    const float off = (screenPoint.x - w * 0.5f) / (w * 0.5f);  // -1 left edge .. 1 right edge
    // Past the stick's dead zone, or the view does not move at all; gently near the middle.
    auto push = [](float v) { return Mathf::Sign(v) * Mathf::Clamp(0.24f + std::abs(v) * 1.4f, 0.f, 1.f); };
    PadAxis(Axis(GamepadAxis::RightX), std::abs(off) < 0.02f ? 0.f : push(off));
    // The stick's y is positive down, and pushing it down looks down.
    const float up = (screenPoint.y - h * 0.5f) / (h * 0.5f);
    PadAxis(Axis(GamepadAxis::RightY), !pitch || std::abs(up) < 0.03f ? 0.f : push(-up));
}

// A gun lying close by in view, while the hands are empty: up to it, the view on it until the
// interaction line offers it, then the pick-up button.
bool AutoPlayer::TakeGun() {
    GameManagerAndUI* gm = GameManagerAndUI::Instance();
    ThirdPersonController* player = gm->PlayerCharacter.get();
    Camera* cam = GameManagerAndUI::mainCam.get();
    if (!cam || player->IsArmed || player->WeaponInUse || giantNear_) {
        gunSince_ = -1;
        return false;
    }
    const Vector3 at = GameManagerAndUI::mainPlayer->transform()->position();
    Weapon* gun = nullptr;
    float best = kSeeGuns;
    if (frame_ >= nextGunLook_) {
        guns_.clear();
        for (Weapon* w : FindObjectsOfType<Weapon>()) guns_.emplace_back(w);
        nextGunLook_ = frame_ + 60;
    }
    for (const Ref<Weapon>& ref : guns_) {
        Weapon* w = ref.get();
        if (!w) continue;
        GameObject* go = w->gameObject();
        if (go->layer() != kLooseGunLayer || !go->activeInHierarchy()) continue;
        if (std::find(gunsPassed_.begin(), gunsPassed_.end(), Ref<GameObject>(go)) != gunsPassed_.end()) continue;
        const float d = Vector3::Distance(go->transform()->position(), at);
        if (d < best && GiantSight::InView(*cam, go->transform()->position())) best = d, gun = w;
    }
    if (!gun) {
        gunSince_ = -1;
        return false;
    }
    if (gunSince_ < 0) gunSince_ = time_;
    if (time_ - gunSince_ > kGunTries) {
        // Not to be had from where a player can stand: on with the story without it.
        gunsPassed_.push_back(Ref<GameObject>(gun->gameObject()));
        ++gunsMissed_;
        gunSince_ = -1;
        return false;
    }
    const Vector3 spot = gun->transform()->position();
    const Vector3 screen = cam->WorldToScreenPoint(spot);
    // The pick-up line reaches about a metre past the player: to the walkable spot nearest the
    // gun (it may lie on a ledge or in a wall niche), then the view on it.
    NavMeshHit stand;
    const Vector3 standAt = NavMesh::SamplePosition(spot, stand, 3.f, NavMesh::AllAreas) ? stand.position : spot;
    if (Vector3::Distance(Flat(standAt), Flat(spot)) > kGunReach) {
        // Out of reach from anywhere a player can stand (behind a wall, say): left where it is.
        gunsPassed_.push_back(Ref<GameObject>(gun->gameObject()));
        ++gunsMissed_;
        gunSince_ = -1;
        return false;
    }
    const float toStand = Vector3::Distance(Flat(standAt), Flat(at));
    TurnCameraToward(Vector2(screen.x, screen.y), toStand < 0.6f || best < 1.2f);
    SteerToward(toStand < 0.4f || best < 1.1f ? at : standAt, false);
    const std::string offer = Shown(gm->InteractText) ? gm->InteractText->text : "";
    const bool press = offer == "Pick up weapon" && time_ - interactTime_ > 0.5;
    Pad(PadButton(GamepadButton::Y), press);
    if (press) interactTime_ = time_;
    return true;
}

// The stick toward a world point in the view's frame, as a thumb steers.
void AutoPlayer::SteerToward(const Vector3& point, bool run) {
    Camera* cam = GameManagerAndUI::mainCam.get();
    const Vector3 at = GameManagerAndUI::mainPlayer->transform()->position();
    Vector3 to = Flat(point - at);
    if (!cam || to.sqrMagnitude() < 1e-6f) {
        PadAxis(Axis(GamepadAxis::LeftX), 0);
        PadAxis(Axis(GamepadAxis::LeftY), 0);
        return;
    }
    to = to.normalized();
    const Vector3 fwd = Flat(cam->transform()->forward()).normalized();
    const Vector3 right(fwd.z, 0, -fwd.x);
    // Pad y is positive down, so forward is -y.
    PadAxis(Axis(GamepadAxis::LeftX), Vector3::Dot(to, right));
    PadAxis(Axis(GamepadAxis::LeftY), -Vector3::Dot(to, fwd));
    Pad(PadButton(GamepadButton::LeftStick), run);
}

void AutoPlayer::Unstick() {
    // Off a wall corner: back away from the way on and to one side, alternately left and right,
    // with a hop in case it is a kerb.
    const Vector3 at = GameManagerAndUI::mainPlayer->transform()->position();
    const Vector3 next = corner_ < path_.corners.size() ? path_.corners[corner_] : planGoal_;
    Vector3 way = Flat(next - at);
    if (way.sqrMagnitude() < 1e-4f) way = Vector3(0, 0, 1);
    way = way.normalized();
    const Vector3 side = Vector3(way.z, 0, -way.x) * (unstickTurn_ % 2 ? -1.f : 1.f);
    SteerToward(at + side * 2.f - way * 1.5f, false);
    Pad(PadButton(GamepadButton::A), (frame_ % 20) < 2);
}

void AutoPlayer::Walk() {
    GameManagerAndUI* gm = GameManagerAndUI::Instance();
    CommonActions* story = CommonActions::Instance();
    ThirdPersonController* player = gm->PlayerCharacter.get();
    const Vector3 at = GameManagerAndUI::mainPlayer->transform()->position();
    Pad(PadButton(GamepadButton::A), false);
    Pad(PadButton(GamepadButton::RightShoulder), false);
    PadAxis(Axis(GamepadAxis::RightTrigger), 0);
    PadAxis(Axis(GamepadAxis::LeftTrigger), 0);

    // What the interaction line offers: a gun on the way is taken; a vehicle only when the
    // story asks for a ride.
    const std::string offer = Shown(gm->InteractText) ? gm->InteractText->text : "";
    const std::string desc = Description();
    // The ride's target is touched on foot (a rider touches nothing): close to it, no more
    // riding.
    rideWanted_ = desc == "RIDE" && !(rideLeftAt_ && Vector3::Distance(Flat(rideLeft_), Flat(at)) < kRideOffNear * 2.f);
    if (time_ - interactTime_ > 1.0 && (offer == "Pick up weapon" || (offer == "Drive the vehicle" && rideWanted_))) {
        Pad(PadButton(GamepadButton::Y), true);
        interactTime_ = time_;
        if (offer == "Drive the vehicle") ++ridesTaken_;
        return;
    }
    Pad(PadButton(GamepadButton::Y), false);
    if (player->IsArmed && !armed_) armed_ = true;
    if (TakeGun()) return;
    // Taking a gun tips the view down at it; walking on, the view comes back level with the
    // street, or the pointer and the enemies the bot goes by stay out of the picture.
    Camera* view = GameManagerAndUI::mainCam.get();
    const float down = view ? -view->transform()->forward().y : 0.f;  // sine of the pitch below level
    PadAxis(Axis(GamepadAxis::RightY),
            std::abs(down) < kLevelView ? 0.f : -Mathf::Sign(down) * Mathf::Clamp(0.24f + std::abs(down) * 1.4f, 0.f, 1.f));

    if (time_ < unstickUntil_) {
        Unstick();
        return;
    }

    // The ride: to the motorcycle the story handed over, as it stands in view; a parked one stays
    // where it was seen, so out of view the bot makes for that spot.
    if (rideWanted_) {
        Camera* cam = GameManagerAndUI::mainCam.get();
        Vehicle* bike = nullptr;
        float best = 1e9f;
        for (Vehicle* v : FindObjectsOfType<Vehicle>()) {
            if (v->TypeOfVehicle != VehicleType::Motorcycle || v->gameObject()->GetComponent<TrafficSystem>()) continue;
            if (!cam || !GiantSight::InView(*cam, v->transform()->position() + Vector3(0, 0.6f, 0))) continue;
            const float d = Vector3::Distance(v->transform()->position(), at);
            if (d < best) best = d, bike = v;
        }
        if (bike) {
            bikeSeen_ = Ref<GameObject>(bike->gameObject());
            bikeSeenAt_ = bike->transform()->position();
        }
        if (bikeSeen_ && Vector3::Distance(bikeSeenAt_, at) < 80.f) {
            if (time_ - planTime_ > kReplanEvery || Vector3::Distance(planGoal_, bikeSeenAt_) > 2.f) Replan(bikeSeenAt_);
        }
    }

    Vector3 goal;
    RectTransform* pointer = story && story->pointerImg ? RectTransform::Of(story->pointerImg->gameObject()) : nullptr;
    const bool seen = EstimateTarget(goal);
    if (pointer) TurnCameraToward(pointer->GetScreenRect().center());
    Glance();
    const bool climbing = time_ < climbUntil_ && corner_ < path_.corners.size();
    const double replanEvery = giantNear_ ? kReplanNearGiant : kReplanEvery;
    if (!rideWanted_ && seen && !climbing && (time_ - planTime_ > replanEvery || path_.corners.empty())) Replan(goal);
    if (!seen && path_.corners.empty()) {
        // Nothing to go by yet: stand and turn the view toward the pointer.
        SteerToward(at, false);
        return;
    }
    while (corner_ < path_.corners.size() &&
           Vector3::Distance(Flat(path_.corners[corner_]), Flat(at)) < kCornerReached)
        ++corner_;
    const Vector3 next = corner_ < path_.corners.size() ? path_.corners[corner_] : planGoal_;
    // The way already keeps clear of the giants (Replan); run it.
    SteerToward(next, true);

    if (Vector3::Distance(Flat(at), Flat(progressAt_)) > 1.f) {
        progressAt_ = at;
        progressTime_ = time_;
    } else if (time_ - progressTime_ > (giantNear_ ? kStuckNearGiant : kStuckAfter)) {
        // Stuck again and again at one spot: the way there is not for this body; ways round it
        // from now on.
        stuckHere_ = unstickTurn_ > 0 && Vector3::Distance(Flat(at), Flat(stuckAt_)) < kSameSpot ? stuckHere_ + 1 : 1;
        if (stuckHere_ >= kStuckTimes &&
            std::none_of(blocked_.begin(), blocked_.end(),
                         [&](const Vector3& b) { return Vector3::Distance(Flat(b), Flat(at)) < kSameSpot; }))
            blocked_.push_back(at);
        if (stuckHere_ == 1) stuckAt_ = at;
        ++unstickTurn_;
        unstickUntil_ = time_ + 1.0;
        progressTime_ = time_;
        planTime_ = -100;
    }
}

// Gunmen close by in view, with a gun in the hand: it stands, aims and fires at them.
bool AutoPlayer::Fight() {
    const Vector3 at = GameManagerAndUI::mainPlayer->transform()->position();
    Camera* cam = GameManagerAndUI::mainCam.get();
    GameObject* nearest = nullptr;
    float best = kSeeEnemies;
    for (GameObject* e : FindGameObjectsWithTag("Enemy")) {
        if (!e->activeInHierarchy() || !cam) continue;
        // The one in the sights a moment ago is kept while the view swings after it; others only
        // in view.
        const bool tracked = e == foe_.get() && time_ - foeSeenAt_ < kKeepFoe;
        if (!tracked && !GiantSight::InView(*cam, e->transform()->position() + Vector3(0, 1.2f, 0))) continue;
        // Citizens carry no gun and are left alone; the fallen are not fought again.
        AdvanceEnemyAttack* brain = e->GetComponent<AdvanceEnemyAttack>();
        if (!brain || brain->isCitizen || (brain->enmyHealth && brain->enmyHealth->fillAmount() <= 0.f)) continue;
        const float d = Vector3::Distance(e->transform()->position(), at);
        if (d < best) best = d, nearest = e;
    }
    if (nearest && GiantSight::InView(*cam, nearest->transform()->position() + Vector3(0, 1.2f, 0))) foeSeenAt_ = time_;
    foe_ = Ref<GameObject>(nearest);
    ThirdPersonController* player = GameManagerAndUI::Instance()->PlayerCharacter.get();
    // Bare hands lose to a gun at range, and a gunman backs off from fists: the bot runs past
    // them to the target rather than chase one down the street.
    if (!nearest || !player->IsArmed) {
        PadAxis(Axis(GamepadAxis::RightTrigger), 0);
        PadAxis(Axis(GamepadAxis::LeftTrigger), 0);
        return false;
    }
    if (!cam) return false;
    const Vector3 aimAt = nearest->transform()->position() + Vector3(0, 1.2f, 0);
    const Vector3 screen = cam->WorldToScreenPoint(aimAt);
    const bool ahead = screen.z > 0;
    TurnCameraToward(ahead ? Vector2(screen.x, screen.y) : Vector2(0, 0), ahead);
    const float w = static_cast<float>(std::max(1, Display::width()));
    const float h = static_cast<float>(std::max(1, Display::height()));
    const bool centred = ahead && std::abs(screen.x - w * 0.5f) < w * 0.05f && std::abs(screen.y - h * 0.5f) < h * 0.12f;
    SteerToward(at, false);
    PadAxis(Axis(GamepadAxis::LeftTrigger), 1.f);
    const bool fire = centred && (frame_ % 12) < 6;
    if (fire && padAxes_[Axis(GamepadAxis::RightTrigger)] == 0.f) ++shots_;
    PadAxis(Axis(GamepadAxis::RightTrigger), fire ? 1.f : 0.f);
    return true;
}

// On the motorcycle: throttle and steer toward the point under the pointer; off again at the
// target when the story has moved on from the ride.
void AutoPlayer::Ride() {
    GameManagerAndUI* gm = GameManagerAndUI::Instance();
    ThirdPersonController* player = gm->PlayerCharacter.get();
    Vehicle* vehicle = player->VehicleInArea.get();
    const Vector3 at = vehicle ? vehicle->transform()->position() : GameManagerAndUI::mainPlayer->transform()->position();
    const Vector3 fwd = vehicle ? Flat(vehicle->transform()->forward()).normalized() : Vector3(0, 0, 1);
    // Left where the rider gets off: that is where it stands next time a ride is wanted.
    if (vehicle) bikeSeen_ = Ref<GameObject>(vehicle->gameObject()), bikeSeenAt_ = at;
    CommonActions* story = CommonActions::Instance();
    RectTransform* pointer = story && story->pointerImg ? RectTransform::Of(story->pointerImg->gameObject()) : nullptr;
    if (pointer) TurnCameraToward(pointer->GetScreenRect().center());
    Vector3 goal;
    const bool seen = EstimateTarget(goal);
    if (seen && (time_ - planTime_ > kReplanEvery || path_.corners.empty())) Replan(goal);
    const std::string desc = Description();
    const float toGoal = Vector3::Distance(Flat(planGoal_), Flat(at));
    // A rider touches nothing: off close to the target, on foot the last steps. Once the
    // ride's target is reached, off near the next one, on foot the rest.
    if (!path_.corners.empty() && toGoal < (desc == "RIDE" ? kRideOffNear : 12.f) && time_ - interactTime_ > 1.5) {
        PadAxis(Axis(GamepadAxis::LeftY), 0);
        PadAxis(Axis(GamepadAxis::LeftX), 0);
        Pad(PadButton(GamepadButton::Y), true);
        interactTime_ = time_;
        rideLeft_ = planGoal_;
        rideLeftAt_ = true;
        return;
    }
    Pad(PadButton(GamepadButton::Y), false);
    if (path_.corners.empty()) {
        PadAxis(Axis(GamepadAxis::LeftY), 0);
        return;
    }
    while (corner_ + 1 < path_.corners.size() && Vector3::Distance(Flat(path_.corners[corner_]), Flat(at)) < 4.f)
        ++corner_;
    const Vector3 to = Flat(path_.corners[std::min(corner_, path_.corners.size() - 1)] - at).normalized();
    const float side = Vector3::Dot(to, Vector3(fwd.z, 0, -fwd.x));
    const float ahead = Vector3::Dot(to, fwd);
    PadAxis(Axis(GamepadAxis::LeftX), Mathf::Clamp(side * 2.f, -1.f, 1.f));
    // Slow into sharp turns and near the goal; reverse when it is behind.
    float throttle = ahead > 0.3f ? (toGoal < 20.f ? 0.45f : 0.8f) : (ahead < -0.5f ? -0.5f : 0.3f);
    PadAxis(Axis(GamepadAxis::LeftY), -throttle);

    if (Vector3::Distance(Flat(at), Flat(progressAt_)) > 1.f) {
        progressAt_ = at;
        progressTime_ = time_;
    } else if (time_ - progressTime_ > 4.0) {
        // Wedged: back off for a moment.
        PadAxis(Axis(GamepadAxis::LeftY), 0.8f);
        PadAxis(Axis(GamepadAxis::LeftX), -Mathf::Sign(side));
        if (time_ - progressTime_ > 5.5) progressTime_ = time_;
    }
}
