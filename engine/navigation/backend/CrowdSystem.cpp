/*
 * Keeps one slot per registered NavMeshAgent, mirrors it into a DetourCrowd agent and copies the
 * crowd's answer back into the agent's state and transform. SetDestination only queues a target;
 * the next Animate hands it over, steps the crowd and lets ReadBack publish the result. A slot can
 * exist without a crowd agent, when the mesh is missing or too far away or the crowd is full, and
 * Animate then tries Place again. Crowd indices are valid for one navigation world, so a changed
 * generation makes WorldChanged place the agents anew before anything else uses them.
 */
#include "engine/navigation/backend/CrowdSystem.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/backend/NavWorld.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine::navbackend {
namespace {

constexpr float kArriveDistance = 0.05f;     // m, the destination counts as reached
constexpr float kOvershootWindow = 0.3f;     // m past the end still counted as arrival
constexpr double kRequestInterval = 0.1;     // s, a moving destination is re-planned at most this often
constexpr float kTierHysteresis = 3.0f;      // m, keeps agents on a band edge from flapping
constexpr float kMaxBrakeCompensation = 4;   // see Animate
constexpr float kBrakeShare = 0.9f;          // of the acceleration used to brake, a margin for the step

std::string PathOf(const NavMeshAgent& a) {
    return a.gameObject() ? a.transform()->Path() : std::string("(detached)");
}

// True while the crowd is still working out a path. Animate keeps such agents in the near band,
// where they are stepped each frame.
bool Pending(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING || targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// The crowd keeps just the next few corners, so the path's end is known only once the last of them
// carries the end flag. Braking and arrival both wait for this.
bool EndInCorners(const dtCrowdAgent& ag) {
    return ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
}

// Along the corners the crowd keeps (up to four); beyond them, the straight line to the target.
float RemainingAlongCorners(const dtCrowdAgent& ag) {
    float total = 0;
    const float* prev = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        total += dtVdist(prev, &ag.cornerVerts[i * 3]);
        prev = &ag.cornerVerts[i * 3];
    }
    // This part ignores bends, so with the end not yet in the corners the total can be shorter
    // than the real way. With no corners at all it is the straight line from agent to target.
    if (!EndInCorners(ag)) total += dtVdist(prev, ag.targetPos);
    return total;
}

}  // namespace

CrowdSystem& CrowdSystem::Instance() {
    static CrowdSystem s;
    return s;
}

// Takes a freed slot or grows the list, then places the agent at once if a mesh is loaded. Without
// one the agent stays registered and unplaced until a world arrives.
void CrowdSystem::Register(NavMeshAgent& agent) {
    FrameLoop::AddSystem(this);
    auto& st = agent.state_;
    if (st.registered) return;
    int idx;
    if (!free_.empty()) {
        idx = free_.back();
        free_.pop_back();
    } else {
        // Growing slots_ can move its elements, so agents and crowdToSlot_ hold slot indices, and
        // the reference below is taken after the growth.
        idx = static_cast<int>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[static_cast<size_t>(idx)];
    s = Slot{};
    s.agent = &agent;
    s.ref = Ref<NavMeshAgent>(&agent);
    st = NavMeshAgent::State{};
    st.registered = true;
    st.slot = idx;
    if (NavWorld::Current()) {
        Vector3 p = agent.transform()->position();
        // The transform sits baseOffset above the mesh point: with an offset of 1 and a transform
        // at height 3, the search starts at height 2.
        p.y -= agent.baseOffset;
        Place(s, p, false);
    }
}

void CrowdSystem::Unregister(NavMeshAgent& agent) {
    const int idx = agent.state_.slot;
    if (!agent.state_.registered || idx < 0 || static_cast<size_t>(idx) >= slots_.size()) return;
    Release(slots_[static_cast<size_t>(idx)], true);
}

// Empties the slot and puts it on the free list. With agentAlive false the agent's state is left
// alone, because the object behind the raw pointer may be gone.
void CrowdSystem::Release(Slot& s, bool agentAlive) {
    NavWorld* w = NavWorld::Current();
    // An index from an earlier world could name a different agent in the present crowd, so removal
    // happens only while the generations match.
    if (s.crowdIdx >= 0 && w && generation_ == NavWorld::Generation()) {
        w->crowd->removeAgent(s.crowdIdx);
        if (static_cast<size_t>(s.crowdIdx) < crowdToSlot_.size()) crowdToSlot_[static_cast<size_t>(s.crowdIdx)] = -1;
    }
    if (agentAlive && s.agent) s.agent->state_ = NavMeshAgent::State{};
    const int idx = static_cast<int>(&s - slots_.data());
    // Clearing the agent pointer is what marks the slot as free; the loops over slots_ skip it by
    // that.
    s = Slot{};
    free_.push_back(idx);
}

// Finds the nearest mesh point the agent's area mask allows and adds a crowd agent there, then
// resets the slot and state around it. On failure it returns false with the agent unplaced, and
// Animate tries again on later frames. The quiet flag silences the off-mesh warning.
bool CrowdSystem::Place(Slot& s, const Vector3& at, bool quiet) {
    NavWorld* w = NavWorld::Current();
    NavMeshAgent& a = *s.agent;
    auto& st = a.state_;
    if (!w) return false;
    const float r = std::max(a.radius, 0.0f);
    // Half extents of the search box, with a floor for small agents: radius 0.8 and height 1.8
    // give 1.6, 2 and 1.6.
    const float ext[3] = {std::max(2.0f * r, 1.0f), std::max(a.height, 2.0f), std::max(2.0f * r, 1.0f)};
    const int filter = w->CrowdFilterFor(a.areaMask);
    const float query[6] = {at.x, at.y, at.z, ext[0], ext[1], ext[2]};
    // An exact repeat of a failed search is skipped, which spares a stranded, unmoving agent a
    // mesh query each frame. Moving it, resizing it or changing its areas alters the comparison,
    // and WorldChanged clears the flag.
    if (s.missed && s.missedFilter == filter && std::equal(query, query + 6, s.missedQuery)) return false;
    float nearest[3];
    ++stats_.placeSearches;
    const dtPolyRef ref = w->NearestWithin(at, ext, *w->crowd->getFilter(filter), nearest);
    s.missed = !ref;
    if (!ref) {
        std::copy(query, query + 6, s.missedQuery);
        s.missedFilter = filter;
        if (!quiet && !st.warnedOffMesh)
            Diag::Warning("NavMeshAgent '" + PathOf(a) + "': not close enough to the navigation mesh to be placed");
        st.warnedOffMesh = true;
        return false;
    }
    dtCrowdAgentParams p{};
    p.radius = r;
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    p.collisionQueryRange = r * 8.0f;
    p.pathOptimizationRange = r * 30.0f;
    p.separationWeight = 2.0f;
    p.queryFilterType = static_cast<unsigned char>(filter);
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS;
    const int idx = w->crowd->addAgent(nearest, &p);
    // A full crowd gives a negative index. The search itself succeeded, so missed is false and the
    // next frame tries again even if the agent has not moved.
    if (idx < 0) {
        if (!st.warnedOffMesh)
            Diag::Warning("NavMeshAgent '" + PathOf(a) + "': the crowd is full (" +
                          std::to_string(w->crowdSettings.maxAgents) + " agents); it waits for a free place");
        st.warnedOffMesh = true;
        return false;
    }
    s.crowdIdx = idx;
    if (crowdToSlot_.size() <= static_cast<size_t>(idx)) crowdToSlot_.resize(static_cast<size_t>(idx) + 1, -1);
    crowdToSlot_[static_cast<size_t>(idx)] = static_cast<int>(&s - slots_.data());
    s.tier = kNear;
    s.farElapsed = 0;
    // PushParams never gets a negative speed, so this value cannot match and the simple parameters
    // used above are replaced by those of the agent's band.
    s.pSpeed = -1;  // push everything on the next frame
    st.placed = true;
    st.warnedOffMesh = false;
    st.position = NavWorld::ToVec(nearest);
    st.velocity = st.desiredVelocity = Vector3::zero();
    st.steeringTarget = st.position;
    if (a.updatePosition) {
        Vector3 tp = st.position + Vector3(0, a.baseOffset, 0);
        a.transform()->SetPosition(tp);
        // Remembering what was written lets Animate tell this move from one made by other code;
        // without it the snap to the mesh would look like an outside move.
        st.written = tp;
    } else {
        st.written = a.transform()->position();
    }
    if (st.hasDestination) {
        s.requestQueued = true;
        // Far enough in the past for the interval check in IssueRequest to pass at once.
        s.lastRequestTime = -1e9;
        st.pathPending = true;
    }
    return true;
}

// Builds the steering settings for the slot's band and sends them only when something differs from
// the last push. A change of the crowded flag shows up in the flags and so counts as a difference.
void CrowdSystem::PushParams(Slot& s, float maxSpeed) {
    NavWorld* w = NavWorld::Current();
    NavMeshAgent& a = *s.agent;
    unsigned char flags = DT_CROWD_ANTICIPATE_TURNS;
    unsigned char avoid = kAvoidanceNear;
    float queryScale = 8.0f;
    switch (s.tier) {
        case kNear:
            flags |= DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
            if (s.crowded) flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            break;
        case kMid:
            flags |= DT_CROWD_OPTIMIZE_TOPO;
            if (s.crowded) flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            avoid = kAvoidanceMid;
            queryScale = 6.0f;
            break;
        case kFar:
            // Turn anticipation is all that stays on here. The neighbour range shrinks with the
            // band: for radius 0.5 it is 4 m near, 3 m in the middle and 2 m far.
            queryScale = 4.0f;
            break;
    }
    const float r = std::max(a.radius, 0.0f);
    // A non-finite acceleration or height is replaced here, so that it does not reach the crowd's
    // arithmetic.
    const float accel = std::isfinite(a.acceleration) ? std::max(a.acceleration, 0.0f) : 0.0f;
    const float height = std::isfinite(a.height) ? std::max(a.height, 0.01f) : 2.0f;
    const int filter = w->CrowdFilterFor(a.areaMask);
    if (maxSpeed == s.pSpeed && accel == s.pAccel && r == s.pRadius && height == s.pHeight && filter == s.pFilter &&
        flags == s.pFlags && avoid == s.pAvoid)
        return;
    const dtCrowdAgent* ag = w->crowd->getAgent(s.crowdIdx);
    // Starting from the crowd's own copy keeps the fields not set below as they were.
    dtCrowdAgentParams p = ag->params;
    p.radius = r;
    p.height = height;
    p.maxAcceleration = accel;
    p.maxSpeed = maxSpeed;
    p.collisionQueryRange = std::max(r * queryScale, 0.5f);
    p.pathOptimizationRange = std::max(r * 30.0f, 2.0f);
    p.separationWeight = 2.0f;
    p.updateFlags = flags;
    p.obstacleAvoidanceType = avoid;
    p.queryFilterType = static_cast<unsigned char>(filter);
    w->crowd->updateAgentParameters(s.crowdIdx, &p);
    s.pSpeed = maxSpeed;
    s.pAccel = accel;
    s.pRadius = r;
    s.pHeight = height;
    s.pFilter = filter;
    s.pFlags = flags;
    s.pAvoid = avoid;
}

// Snaps the target to the mesh and queues it for IssueRequest. A refused target returns false and
// leaves an earlier destination in force.
bool CrowdSystem::SetDestination(NavMeshAgent& a, const Vector3& target) {
    auto& st = a.state_;
    NavWorld* w = NavWorld::Current();
    if (!st.placed || !w) {
        if (!st.warnedDestination)
            Diag::Error("NavMeshAgent '" + PathOf(a) + "': SetDestination needs an enabled agent placed on a navigation mesh" +
                        (w ? "" : " (none is loaded)"));
        st.warnedDestination = true;
        return false;
    }
    if (!target.IsFinite()) {
        Diag::Error("NavMeshAgent '" + PathOf(a) + "': SetDestination with a non-finite point refused");
        return false;
    }
    Slot& s = slots_[static_cast<size_t>(st.slot)];
    const float r = std::max(a.radius, 0.0f);
    // Wider than the box used for placing, so a target somewhat off the mesh still counts: radius
    // 0.5 and height 2 search 4 m each way.
    const float ext[3] = {std::max(4.0f * r, 4.0f), std::max(2.0f * a.height, 4.0f), std::max(4.0f * r, 4.0f)};
    float nearest[3];
    const dtPolyRef ref = w->NearestWithin(target, ext, *w->crowd->getFilter(w->CrowdFilterFor(a.areaMask)), nearest);
    if (!ref) return false;
    const Vector3 point = NavWorld::ToVec(nearest);
    st.warnedDestination = false;
    // A target on the same polygon within 1 cm of the present one is already being served; queuing
    // it again would restart the planning for nothing. After arrival hasDestination is false, so
    // the same point can be asked for again.
    if (st.hasDestination && s.targetRef == ref && (point - s.target).sqrMagnitude() < 1e-4f) return true;
    st.destination = point;
    st.hasDestination = true;
    st.hasPath = true;
    st.pathPending = true;
    s.target = point;
    s.targetRef = ref;
    s.requestQueued = true;
    return true;
}

// Hands the queued target to the crowd. An agent with no target, or a failed one, is served at
// once; otherwise requests are at least kRequestInterval apart. A target changed 60 times a second
// thus causes about 10 requests, and each carries the newest point because SetDestination
// overwrites the slot's target.
void CrowdSystem::IssueRequest(Slot& s) {
    if (!s.requestQueued) return;
    NavWorld* w = NavWorld::Current();
    const dtCrowdAgent* ag = w->crowd->getAgent(s.crowdIdx);
    const double now = Time::time();
    const bool idle = ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_FAILED;
    if (!idle && now - s.lastRequestTime < kRequestInterval) return;
    w->crowd->requestMoveTarget(s.crowdIdx, static_cast<dtPolyRef>(s.targetRef), &s.target.x);
    s.lastRequestTime = now;
    s.requestQueued = false;
}

void CrowdSystem::ResetPath(NavMeshAgent& a) {
    auto& st = a.state_;
    if (st.placed && st.slot >= 0) {
        Slot& s = slots_[static_cast<size_t>(st.slot)];
        if (NavWorld* w = NavWorld::Current(); w && s.crowdIdx >= 0) w->crowd->resetMoveTarget(s.crowdIdx);
        // Without this the next Animate would hand over the target that was just cancelled.
        s.requestQueued = false;
    }
    st.hasDestination = false;
    st.hasPath = false;
    st.pathPending = false;
    st.remainingDistance = 0;
    st.pathStatus = NavMeshPathStatus::PathInvalid;
}

// Moves the agent by removing its crowd agent and adding a new one at the target, so velocity and
// corners start afresh. The path is given up first, even if the probe then refuses the point.
bool CrowdSystem::Warp(NavMeshAgent& a, const Vector3& position) {
    auto& st = a.state_;
    if (!st.registered || !NavWorld::Current()) {
        Diag::Error("NavMeshAgent '" + PathOf(a) + "': Warp needs an enabled agent and a navigation mesh");
        return false;
    }
    Slot& s = slots_[static_cast<size_t>(st.slot)];
    ResetPath(a);
    if (st.placed && s.crowdIdx >= 0) {
        // Probe first, so a refused warp leaves the agent where it was.
        NavWorld* w = NavWorld::Current();
        const float r = std::max(a.radius, 0.0f);
        const float ext[3] = {std::max(2.0f * r, 1.0f), std::max(a.height, 2.0f), std::max(2.0f * r, 1.0f)};
        float nearest[3];
        if (!w->NearestWithin(position, ext, *w->crowd->getFilter(w->CrowdFilterFor(a.areaMask)), nearest)) return false;
        w->crowd->removeAgent(s.crowdIdx);
        crowdToSlot_[static_cast<size_t>(s.crowdIdx)] = -1;
        s.crowdIdx = -1;
        st.placed = false;
    }
    return Place(s, position, true);
}

// Moves the slots over to the present world. The generation is taken first, and each crowd index
// is dropped before Release or Place runs, so no index from the earlier crowd is used on this one.
void CrowdSystem::WorldChanged() {
    generation_ = NavWorld::Generation();
    crowdToSlot_.clear();
    for (Slot& s : slots_) {
        if (!s.agent) continue;
        s.crowdIdx = -1;
        s.missed = false;  // another mesh may have a place where the last had none
        NavMeshAgent* a = s.ref.get();
        if (!a) {
            Release(s, false);
            continue;
        }
        auto& st = a->state_;
        st.placed = false;
        st.velocity = st.desiredVelocity = Vector3::zero();
        if (NavWorld::Current()) {
            Vector3 p = a->transform()->position();
            p.y -= a->baseOffset;
            Place(s, p, false);
        } else {
            st.hasPath = st.pathPending = false;
        }
    }
}

// Finds the point that detail bands are measured from. A focus set by SetFocus wins over the
// scene's camera or player object. False means no focus, and Animate then treats the frame as
// having no level of detail.
bool CrowdSystem::FindFocus(Vector3& out) {
    if (hasFocus_) {
        out = focus_;
        return true;
    }
    GameObject* go = focusObject_.get();
    // The tag search is limited to once in 30 frames, about half a second at 60 frames a second,
    // so a scene without either object does not pay for it each frame.
    if ((!go || !go->activeInHierarchy()) && frame_ >= nextFocusLookup_) {
        nextFocusLookup_ = frame_ + 30;
        go = nullptr;
        if (Scene* scene = SceneManager::GetActiveScene()) {
            go = scene->FindWithTag("MainCamera");
            if (!go) go = scene->FindWithTag("Player");
        }
        focusObject_ = Ref<GameObject>(go);
    }
    if (!go || !go->activeInHierarchy()) return false;
    out = go->transform()->position();
    return true;
}

void CrowdSystem::RunCrowd(const std::vector<int>& others, float dt) {
    // The crowd steps every active agent; those of the other band sit this step out.
    dtCrowd* crowd = NavWorld::Current()->crowd;
    // Inactive agents are also missing from the crowd's neighbour grid, so the agents being
    // stepped neither avoid nor push them.
    for (int i : others) crowd->getEditableAgent(slots_[static_cast<size_t>(i)].crowdIdx)->active = false;
    crowd->update(dt, nullptr);
    for (int i : others) crowd->getEditableAgent(slots_[static_cast<size_t>(i)].crowdIdx)->active = true;
}

// Prepares each slot (place, parameters, request), steps the crowd, limits velocities, then reads
// back and chooses the bands for the next frame. The order matters: parameters must arrive before
// the step they are meant for, and the new bands must not disturb the lists being run.
void CrowdSystem::Animate(float dt) {
    NavWorld* w = NavWorld::Current();
    stats_ = Stats{};
    if (!w) return;
    if (generation_ != NavWorld::Generation()) WorldChanged();
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    ++frame_;
    const NavMeshCrowdSettings& cs = NavMesh::crowdSettings();
    Vector3 focus;
    const bool lod = cs.levelOfDetail && FindFocus(focus);
    const int interval = lod ? cs.farUpdateInterval : 1;
    // With an interval of 4, far agents step when frame_ is 4, 8, 12 and so on. Without level of
    // detail the interval is 1 and each frame is a far frame.
    const bool farFrame = interval <= 1 || frame_ % static_cast<uint64_t>(interval) == 0;
    farAccum_ += dt;
    const float nearIn = cs.nearDistance;
    const float farIn = cs.farDistance;

    runNear_.clear();
    runFar_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.agent) continue;
        NavMeshAgent* a = s.ref.get();
        if (!a) {
            Release(s, false);
            continue;
        }
        auto& st = a->state_;
        if (!st.placed) {
            Vector3 p = a->transform()->position();
            p.y -= a->baseOffset;
            if (!Place(s, p, true)) continue;
        }
        if (a->updatePosition) {
            // Moved by someone else (a script, a cut-scene): carry on from there.
            const Vector3 p = a->transform()->position();
            // The limit is 1 mm, wide enough to ignore small rounding when a position is read back
            // through a parent. A larger gap puts the agent back on the mesh at its new spot;
            // otherwise ReadBack would pull it to the crowd's old position.
            if ((p - st.written).sqrMagnitude() > 1e-6f) {
                w->crowd->removeAgent(s.crowdIdx);
                crowdToSlot_[static_cast<size_t>(s.crowdIdx)] = -1;
                s.crowdIdx = -1;
                st.placed = false;
                if (!Place(s, p - Vector3(0, a->baseOffset, 0), false)) continue;
            }
        }
        // Fetched after the steps above, since placing again may have given the slot another crowd
        // index.
        const dtCrowdAgent* ag = w->crowd->getAgent(s.crowdIdx);
        // Band changes take effect after this frame's steps, on far frames, so a far agent's
        // summed step always covers exactly the time since it was last stepped.
        if (s.requestQueued || Pending(ag->targetState)) {
            s.tier = kNear;  // the path queue drops answers not collected soon
        }
        // A stopped agent keeps its path and merely has a top speed of zero, so clearing isStopped
        // lets it go on.
        float maxSpeed = (st.isStopped || !std::isfinite(a->speed)) ? 0.0f : std::max(a->speed, 0.0f);
        s.speedCap = maxSpeed;
        // Braking needs the true distance left, which is known only when the path's end is among
        // the corners.
        if (st.hasDestination && ag->targetState == DT_CROWDAGENT_TARGET_VALID && EndInCorners(*ag)) {
            const float accel = std::max(a->acceleration, 0.0f);
            const float d = RemainingAlongCorners(*ag);
            if (a->autoBraking) {
                // Stop where asked: the speed from which this deceleration just stops in what is
                // left, less the step about to be taken (the velocity follows one step late).
                const float v = dtVlen(ag->vel);
                const float left = std::max(d - a->stoppingDistance - v * dt, 0.0f);
                // With acceleration 8, 1.5 m to go, no stopping distance, speed 5 and a step of
                // 0.02 s, 1.4 m is left and the limit is sqrt(2 * 0.9 * 8 * 1.4) + 0.05, about
                // 4.54 m/s. The small addend keeps the agent creeping instead of stalling just
                // short.
                maxSpeed = std::min(maxSpeed, std::sqrt(2.0f * kBrakeShare * accel * left) + 0.05f);
            }
            s.speedCap = maxSpeed;
            // The crowd itself scales speed by distance / (2 radius) on the last stretch; undo it
            // so braking follows the acceleration, not the agent's size.
            const float slow = 2.0f * std::max(a->radius, 0.0f);
            const float d2 = dtVdist2D(ag->npos, &ag->cornerVerts[(ag->ncorners - 1) * 3]);
            // For radius 0.5 the stretch is 1 m: at 0.5 m the speed is doubled, while at 0.1 m the
            // factor of 10 is held to 4. speedCap was stored before this, so the limit after the
            // step uses the unraised speed.
            if (slow > 0 && d2 < slow) maxSpeed *= std::min(slow / std::max(d2, 1e-3f), kMaxBrakeCompensation);
        }
        // Avoidance samples a set of velocities and picks the best; with nobody near, that only
        // adds jitter to the path's own velocity, so it is on only while others are close.
        s.crowded = ag->nneis > 0;
        PushParams(s, maxSpeed);
        IssueRequest(s);
        (s.tier == kFar ? runFar_ : runNear_).push_back(static_cast<int>(i));
    }

    // runNear_ holds the middle band too. With no far agents a single update covers both lists'
    // work and nobody has to sit out.
    if (runFar_.empty()) {
        if (!runNear_.empty()) w->crowd->update(dt, nullptr);
    } else {
        // The argument is the list that sits out, not the one that moves: this steps the near
        // agents by dt, and the next line the far ones by the time summed since the last far
        // frame.
        if (!runNear_.empty()) RunCrowd(runFar_, dt);
        if (farFrame) RunCrowd(runNear_, farAccum_);
    }
    // The braking compensation raised some agents' top speed for the crowd's sake; what they
    // carry into the next step is held to the speed they are really allowed.
    for (int list = 0; list < 2; ++list) {
        if (list == 1 && !farFrame) break;
        for (int i : list == 0 ? runNear_ : runFar_) {
            Slot& s = slots_[static_cast<size_t>(i)];
            dtCrowdAgent* ag = w->crowd->getEditableAgent(s.crowdIdx);
            const float v = dtVlen(ag->vel);
            // Scales the whole vector, so the direction stays: a speed of 3 with a cap of 2 is
            // multiplied by 2/3.
            if (v > s.speedCap && v > 0) dtVscale(ag->vel, ag->vel, s.speedCap / v);
        }
    }
    stats_.stepped = static_cast<int>(runNear_.size()) + (farFrame ? static_cast<int>(runFar_.size()) : 0);

    for (int list = 0; list < 2; ++list) {
        const std::vector<int>& run = list == 0 ? runNear_ : runFar_;
        const bool stepped = list == 0 || farFrame;
        for (int i : run) {
            Slot& s = slots_[static_cast<size_t>(i)];
            ReadBack(s, dt, stepped);
            if (!lod) {
                s.tier = kNear;
            } else if (farFrame) {
                // The extra 3 m counts on the way out only. With near at 15 and far at 40, a near
                // agent leaves its band at 18 and returns below 15; a middle one turns far above
                // 43 and comes back at 40.
                const float d = Vector3::Distance(s.agent->state_.position, focus);
                if (d < nearIn) s.tier = kNear;
                else if (d > farIn + kTierHysteresis) s.tier = kFar;
                else if (s.tier == kNear && d < nearIn + kTierHysteresis) s.tier = kNear;
                else if (s.tier == kFar && d > farIn) s.tier = kFar;
                else s.tier = kMid;
            }
            // The band counts show the choice just made for the next frame, while stepped above
            // counts by the lists that ran in this one.
            ++stats_.agents;
            if (s.tier == kNear) ++stats_.nearAgents;
            else if (s.tier == kMid) ++stats_.midAgents;
            else ++stats_.farAgents;
        }
    }
    if (farFrame) farAccum_ = 0;
}

// Publishes one agent's crowd state, decides whether it has arrived, and writes the transform. It
// runs for far agents between steps as well, with stepped false.
void CrowdSystem::ReadBack(Slot& s, float dt, bool stepped) {
    NavWorld* w = NavWorld::Current();
    NavMeshAgent& a = *s.agent;
    auto& st = a.state_;
    const dtCrowdAgent* ag = w->crowd->getAgent(s.crowdIdx);
    if (stepped) {
        s.farElapsed = 0;
        st.position = NavWorld::ToVec(ag->npos);
    } else {
        // A far agent between its steps: shown moving on at its last velocity.
        s.farElapsed += dt;
        // Measured from the last stepped position with the total time since, not added to the
        // previous guess, so errors do not pile up and the next step replaces the guess.
        st.position = NavWorld::ToVec(ag->npos) + NavWorld::ToVec(ag->vel) * s.farElapsed;
    }
    st.velocity = NavWorld::ToVec(ag->vel);
    st.desiredVelocity = NavWorld::ToVec(ag->nvel);
    st.steeringTarget = ag->ncorners > 0 ? NavWorld::ToVec(ag->cornerVerts) : st.position;

    if (!st.hasDestination) {
        st.hasPath = false;
        st.pathPending = false;
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        // The crowd can hold a valid path to the old target while a newer one waits for its turn;
        // that still counts as pending.
        st.pathPending = s.requestQueued;
        st.hasPath = true;
        st.pathStatus = ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
        st.remainingDistance = RemainingAlongCorners(*ag);
        const float stop = std::max(a.stoppingDistance, kArriveDistance);
        bool arrived = st.remainingDistance <= stop;
        if (!arrived && st.remainingDistance <= stop + kOvershootWindow && ag->ncorners > 0) {
            // Carried past the end by its own momentum: turning back for a few centimetres is
            // not what anyone wants to see.
            const float* c = &ag->cornerVerts[(ag->ncorners - 1) * 3];
            // A negative dot product on the ground plane means the end lies behind the motion.
            // With the end at x = 10 and the agent at 10.2 moving towards +x at 1 m/s, it is -0.2,
            // and 0.2 m remaining is inside the window.
            arrived = (c[0] - ag->npos[0]) * ag->vel[0] + (c[2] - ag->npos[2]) * ag->vel[2] < 0;
        }
        // A queued request means this end is already outdated, and without the end in the corners
        // the distance may be a straight line through a wall. Either would make arrival premature.
        if (!s.requestQueued && EndInCorners(*ag) && arrived) {
            // Arrived (at the destination, or as near as a partial path gets): the path is done.
            w->crowd->resetMoveTarget(s.crowdIdx);
            st.hasDestination = false;
            st.hasPath = false;
            st.pathPending = false;
        }
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        st.hasDestination = false;
        st.hasPath = false;
        st.pathPending = false;
        st.remainingDistance = 0;
        st.pathStatus = NavMeshPathStatus::PathInvalid;
    } else {
        // While the answer is awaited, pathStatus keeps its earlier value and the distance is only
        // an estimate.
        st.pathPending = true;
        st.hasPath = true;
        st.remainingDistance = RemainingAlongCorners(*ag);
    }

    Transform* t = a.transform();
    // An agent at the top of its hierarchy (every character) has its world position as its
    // local one: it is stored at once and its subtree marked once, by the turn below when there
    // is one, rather than once for the move and again for the turn.
    bool unmarked = false;
    if (a.updatePosition) {
        const Vector3 p = st.position + Vector3(0, a.baseOffset, 0);
        if (!(p == st.written)) {
            if (t->parent()) t->SetPosition(p);
            else unmarked = t->AssignLocalPosition(p);
        }
        // Stored even when the transform was not touched, so Animate compares against the position
        // this agent should have.
        st.written = p;
    }
    if (a.updateRotation) {
        const Vector3 flat(st.velocity.x, 0, st.velocity.z);
        // Below 0.1 m/s on the ground the heading is kept, because the direction of so small a
        // velocity is mostly noise.
        if (flat.sqrMagnitude() > 0.01f) {
            // A root's world rotation is its local one, whether or not its world pose is current.
            const Quaternion want = Quaternion::LookRotation(flat);
            const Quaternion have = t->rotation();
            if (Quaternion::Angle(have, want) > 0.01f) {
                // The turn is limited by this frame's time: an angularSpeed of 120 and a dt of
                // 0.02 allow 2.4 in this step.
                t->SetRotation(Quaternion::RotateTowards(have, want, std::max(a.angularSpeed, 0.0f) * dt));
                unmarked = false;
            }
        }
    }
    if (unmarked) {
        // The one-element list is reused from call to call, which avoids an allocation for each
        // moving agent.
        static thread_local std::vector<Transform*> moved(1);
        moved[0] = t;
        Transform::MarkChanged(moved);
    }
}

}  // namespace engine::navbackend
