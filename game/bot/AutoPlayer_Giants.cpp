// The bot and the giants: they cannot be fought with fists, and one that reaches the player ends
// the level. What a player learns of them after one meeting is all the bot goes by: a giant
// plods straight at the player at a walk, less than half a running player's pace, and turns
// toward where it last saw the player only while the player is still some way off. So a way
// is good when, running it, the player stays out of every giant's reach the whole time; when
// the straight way is not, the bot looks for one round them by a walkable point to either side
// or behind, and with none to be had it takes the one on which they would strike latest and
// looks again a moment later. A spot where the body got stuck again and again (a gap the mesh
// walks but the brawler does not fit) is kept clear of the same way, as a giant that stands
// still.
#include <algorithm>
#include <cmath>

#include "engine/input/InputFeed.h"
#include "engine/navigation/Navigation.h"
#include "engine/render/Camera.h"
#include "engine/services/CameraShake.h"
#include "engine/scene/SceneModule.h"
#include "game/bot/AutoPlayer.h"
#include "game/mission/GameManagerAndUI.h"

using namespace engine;

namespace {

constexpr float kGiantPace = GiantSight::kPace;
constexpr float kRunPace = 4.8f;       // m/s, the brawler's run (a little under it)
constexpr float kGiantReach = GiantSight::kReach;  // m, how close a giant comes before it strikes
constexpr float kGiantTurns = 15.f;    // m; nearer than this a giant keeps to where it was heading
constexpr float kSafeRoom = 3.f;       // m kept beyond a giant's reach at all times
constexpr float kSimStep = 0.25f;      // s
constexpr float kLookAhead = 40.f;     // s of the way looked at
constexpr float kPresent = 0.5f;       // s; closer in time than this nothing can be changed
constexpr float kNoGiants = 1e6f;
constexpr float kStandOff = 45.f;      // m; farther off, no way round them is looked for blindly
constexpr float kBlockedReach = 1.f;   // m about a spot the body stuck at
constexpr float kGlanceNear = 60.f;    // m; a giant remembered nearer than this is looked for
constexpr double kUnseenBeforeGlance = 2.0;  // s out of view before it is looked for
constexpr double kGlanceFor = 1.2;     // s the view swings at most on one glance
constexpr double kGlanceEvery = 4.0;   // s from one glance to the next
constexpr double kBlindGlanceEvery = 6.0;  // s between looks round with nothing to go by

Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

}  // namespace

std::vector<Vector3> AutoPlayer::GiantsInView() const { return sight_.Positions(); }

void AutoPlayer::LookForGiants() {
    Camera* view = GameManagerAndUI::mainCam.get();
    CameraShake* shake = view ? view->GetComponent<CameraShake>() : nullptr;
    if (!shake) shake = CameraShake::ViewCamera();
    if (shake && shake->isShaking()) shakeFeltAt_ = time_;
    const Vector3 at = GameManagerAndUI::mainPlayer ? GameManagerAndUI::mainPlayer->transform()->position() : Vector3::zero();
    sight_.Look(view, at, time_ - shakeFeltAt_ < GiantSight::kShakeFelt, time_);
}

// A look over the shoulder: a giant remembered out of view a while, or a shaking ground with
// none in sight, is looked for by swinging the view round toward it with the look stick, as a
// player does. The walk stays right meanwhile: the move stick is read against the view as it
// turns.
void AutoPlayer::Glance() {
    Camera* view = GameManagerAndUI::mainCam.get();
    if (!view || !GameManagerAndUI::mainPlayer) return;
    const Vector3 at = GameManagerAndUI::mainPlayer->transform()->position();
    const std::vector<GiantSight::Known>& known = sight_.known();
    if (time_ < glanceUntil_) {
        const bool found = glanceFor_ && std::any_of(known.begin(), known.end(), [&](const GiantSight::Known& k) {
                               return k.inView && k.giant == glanceFor_;
                           });
        if (!found) {
            PadAxis(static_cast<int>(GamepadAxis::RightX), glanceTurn_);
            return;
        }
        glanceUntil_ = time_;
    }
    if (time_ < nextGlance_) return;
    const GiantSight::Known* pick = nullptr;
    float nearest = kGlanceNear;
    for (const GiantSight::Known& k : known) {
        if (k.inView || time_ - k.seenAt < kUnseenBeforeGlance) continue;
        const float d = Vector3::Distance(Flat(k.position), Flat(at));
        if (d < nearest) nearest = d, pick = &k;
    }
    const bool shakes = time_ - shakeFeltAt_ < GiantSight::kShakeFelt;
    const bool anyInView = std::any_of(known.begin(), known.end(), [](const GiantSight::Known& k) { return k.inView; });
    // Once giants have been met, a player with none in sight looks round now and then anyway:
    // the ground does not always tell (one far off can keep it still).
    const bool unsure = !anyInView && sight_.met() && time_ - lastBlindGlance_ > kBlindGlanceEvery;
    if (!pick && !(shakes && !anyInView) && !unsure) return;
    if (!pick) lastBlindGlance_ = time_;
    const Vector3 fwd = Flat(view->transform()->forward()).normalized();
    const Vector3 right(fwd.z, 0, -fwd.x);
    if (pick) glanceTurn_ = Vector3::Dot(Flat(pick->position - at), right) >= 0 ? 1.f : -1.f;
    else glanceTurn_ = glanceTurn_ > 0 ? -1.f : 1.f;  // none known: the other side from last time
    glanceFor_ = pick ? pick->giant : Ref<GameObject>();
    glanceUntil_ = time_ + kGlanceFor;
    nextGlance_ = time_ + kGlanceEvery;
    ++glances_;
    PadAxis(static_cast<int>(GamepadAxis::RightX), glanceTurn_);
}

float AutoPlayer::GiantRoom(const std::vector<Vector3>& way, const std::vector<Vector3>& giants, float* caughtIn,
                           const std::vector<Vector3>& blocked) {
    if (caughtIn) *caughtIn = kLookAhead + 1.f;
    if ((giants.empty() && blocked.empty()) || way.empty()) return kNoGiants;
    std::vector<Vector3> g, heading;
    for (const Vector3& p : giants) g.push_back(Flat(p)), heading.push_back(Flat(way.front()));
    Vector3 at = Flat(way.front());
    size_t next = 1;
    float room = kNoGiants;
    for (float t = 0; t <= kLookAhead; t += kSimStep) {
        for (size_t i = 0; i < g.size(); ++i) {
            const float d = Vector3::Distance(g[i], at);
            if (t >= kPresent) room = std::min(room, d - kGiantReach);
            if (caughtIn && t >= kPresent && d < kGiantReach + 1.f && t < *caughtIn) *caughtIn = t;
            if (d >= kGiantTurns) heading[i] = at;
            const Vector3 to = heading[i] - g[i];
            const float left = to.magnitude();
            if (left > 1e-4f) g[i] = g[i] + to * (std::min(left, kGiantPace * kSimStep) / left);
        }
        // A spot the body stuck at counts as a giant that stands still and barely reaches.
        for (const Vector3& b : blocked)
            if (t >= kPresent) room = std::min(room, Vector3::Distance(Flat(b), at) - kBlockedReach);
        if (next >= way.size()) break;  // there: the story moves on from here
        float stride = kRunPace * kSimStep;
        while (stride > 0 && next < way.size()) {
            const Vector3 to = Flat(way[next]) - at;
            const float left = to.magnitude();
            if (left <= stride) {
                at = Flat(way[next]);
                stride -= left;
                ++next;
            } else {
                at = at + to * (stride / left);
                stride = 0;
            }
        }
    }
    return room;
}

void AutoPlayer::AvoidGiants(const Vector3& from, const Vector3& to, NavMeshPath& way) {
    const std::vector<Vector3> giants = GiantsInView();
    if ((giants.empty() && blocked_.empty()) || way.corners.size() < 2) {
        viaSet_ = false;
        return;
    }
    float nearest = kNoGiants;
    for (const Vector3& g : giants) nearest = std::min(nearest, Vector3::Distance(Flat(g), Flat(from)));
    // Far beyond anything the next stretch can bring near, and by no spot it stuck at: the
    // straight way.
    const bool byBlocked = GiantRoom(way.corners, {}, nullptr, blocked_) <= kSafeRoom;
    if (nearest > kGiantPace * kLookAhead + kGiantReach + way.Length() && !byBlocked) {
        viaSet_ = false;
        return;
    }
    float directCaught = 0;
    const float direct = GiantRoom(way.corners, giants, &directCaught, blocked_);
    if (direct > kSafeRoom) {
        viaSet_ = false;
        return;
    }
    // Round them: by a walkable point about the player, or well to the side of where they
    // stand, then on to the goal.
    std::vector<Vector3> candidates;
    if (viaSet_) candidates.push_back(via_);
    Vector3 middle = from;
    if (!giants.empty()) {
        middle = Vector3::zero();
        for (const Vector3& g : giants) middle = middle + Flat(g) * (1.f / static_cast<float>(giants.size()));
        middle.y = from.y;
    }
    auto ring = [&](const Vector3& centre, float radius) {
        for (int k = 0; k < 12; ++k) {
            const float a = static_cast<float>(k) * (2.f * 3.14159265f / 12.f) + radius * 0.05f;
            candidates.push_back(centre + Vector3(std::sin(a) * radius, 0, std::cos(a) * radius));
        }
    };
    for (float radius : {10.f, 20.f, 34.f}) ring(from, radius);
    for (float radius : {18.f, 27.f}) ring(middle, radius);
    float bestCost = 1e9f, bestRoom = -1e9f;
    NavMeshPath best, widest;
    Vector3 bestVia, widestVia;
    bool first = viaSet_;
    for (const Vector3& c : candidates) {
        const bool kept = first;
        first = false;
        NavMeshHit onMesh;
        if (!NavMesh::SamplePosition(c, onMesh, 4.f, NavMesh::AllAreas)) continue;
        NavMeshPath there, on;
        if (!NavMesh::CalculatePath(from, onMesh.position, NavMesh::AllAreas, there) ||
            there.status != NavMeshPathStatus::PathComplete || there.corners.size() < 2)
            continue;
        NavMeshPath both = there;
        if (NavMesh::CalculatePath(onMesh.position, to, NavMesh::AllAreas, on) && on.corners.size() >= 2)
            both.corners.insert(both.corners.end(), on.corners.begin() + 1, on.corners.end());
        float caught = 0;
        const float room = GiantRoom(both.corners, giants, &caught, blocked_);
        // The way chosen a moment ago is kept unless another is clearly better: no dithering
        // between two ways round.
        const float cost = both.Length() - (kept ? 8.f : 0.f);
        if (room > kSafeRoom && cost < bestCost) bestCost = cost, best = both, bestVia = onMesh.position;
        // With no way clear of them: the one on which they would strike latest, the widest of
        // those; a moment later there is another look.
        const float wide = caught * 10.f + std::min(room, 10.f) + (kept ? 2.f : 0.f);
        if (wide > bestRoom) bestRoom = wide, widest = both, widestVia = onMesh.position;
    }
    if (bestCost < 1e9f) {
        way = best;
        via_ = bestVia;
    } else if (nearest > kStandOff && !viaSet_ && !byBlocked) {
        // No way clear of them yet while they are still far: on toward them, and round them
        // once near enough that a way round is short.
        viaSet_ = false;
        return;
    } else if (bestRoom > directCaught * 10.f + std::min(direct, 10.f) + 0.5f) {
        way = widest;
        via_ = widestVia;
    } else {
        viaSet_ = false;
        return;
    }
    if (!viaSet_) ++detours_;
    viaSet_ = true;
}
