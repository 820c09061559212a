#pragma once
// Steps every NavMeshAgent through DetourCrowd once per frame and writes their transforms.
//
// When: at the start of phase 6 (Animate, before any animation system), with the frame's
// deltaTime. Destinations set in Update (phase 3), in scheduled operations (phase 4) and in
// FixedUpdate (phase 5) are all seen in the same frame, and the animation, root-motion, IK and
// LateUpdate passes (camera placement) read this frame's agent positions.
//
// Level of detail: agents near the focus get the full steering (turn anticipation, avoidance,
// separation, path visibility and topology optimisation); agents between near and far distance
// a cheaper avoidance; agents beyond far distance no avoidance and one crowd step every
// farUpdateInterval frames with the summed time (their transforms are extrapolated in between).
// Far agents are stepped together, so they still collide with one another; agents in different
// bands only meet at the far boundary, which is out of the player's sight.
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/GameObject.h"

namespace engine::navbackend {

class CrowdSystem : public EngineSystem {
public:
    static CrowdSystem& Instance();

    const char* SystemName() const override { return "navigation crowd"; }
    int Priority() const override { return -100; }
    void Animate(float dt) override;

    // Agents (from their lifecycle).
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, const Vector3& target);
    void ResetPath(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, const Vector3& position);

    // The current mesh was replaced or removed: every agent is placed again, paths dropped.
    void WorldChanged();

    void SetFocus(const Vector3& p) {
        focus_ = p;
        hasFocus_ = true;
    }
    void ClearFocus() { hasFocus_ = false; }

    struct Stats {
        int agents = 0;       // placed agents
        int nearAgents = 0;
        int midAgents = 0;
        int farAgents = 0;
        int stepped = 0;      // agents the crowd stepped in the last frame
        int placeSearches = 0;  // mesh searches for agents waiting for a place, last frame
    };
    const Stats& stats() const { return stats_; }

private:
    enum Tier : unsigned char { kNear, kMid, kFar };
    struct Slot {
        NavMeshAgent* agent = nullptr;
        Ref<NavMeshAgent> ref;
        int crowdIdx = -1;
        Tier tier = kNear;
        bool requestQueued = false;  // destination waiting to be handed to the crowd
        double lastRequestTime = -1e9;
        Vector3 target;              // mesh point of the queued or current request
        uint64_t targetRef = 0;
        float farElapsed = 0;        // s since the crowd last stepped this far agent
        float speedCap = 0;          // m/s the agent may really go this frame
        bool crowded = false;        // had neighbours at the last step
        // The last search for a place that found no mesh near: the same search again (same
        // point, size and areas, same mesh) finds nothing again, so it waits for a change.
        bool missed = false;
        float missedQuery[6] = {};   // point, then half extents
        int missedFilter = -1;
        // Parameters last handed to the crowd, to push only changes.
        float pSpeed = -1, pAccel = -1, pRadius = -1, pHeight = -1;
        int pPriority = -1, pFilter = -1;
        unsigned char pFlags = 0xff, pAvoid = 0xff;
    };

    CrowdSystem() = default;
    void Release(Slot& s, bool removeFromCrowd);
    bool Place(Slot& s, const Vector3& at, bool quiet);
    void PushParams(Slot& s, float maxSpeed);
    void IssueRequest(Slot& s);
    void ReadBack(Slot& s, float dt, bool stepped);
    bool FindFocus(Vector3& out);
    void RunCrowd(const std::vector<int>& run, float dt);

    std::vector<Slot> slots_;
    std::vector<int> free_;
    std::vector<int> runNear_;
    std::vector<int> runFar_;
    std::vector<int> crowdToSlot_;
    uint64_t generation_ = 0;
    uint64_t frame_ = 0;
    float farAccum_ = 0;
    bool added_ = false;
    bool hasFocus_ = false;
    Vector3 focus_;
    Ref<GameObject> focusObject_;
    uint64_t nextFocusLookup_ = 0;
    Stats stats_;
};

}  // namespace engine::navbackend
