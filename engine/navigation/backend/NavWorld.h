#pragma once
// The current navigation mesh as Detour sees it: the tiled mesh, a query object for the static
// NavMesh calls, and the crowd the agents live in. Replaced whole when another mesh is made
// current, so nothing ever points into a freed mesh.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Vector3.h"
#include "engine/navigation/NavMeshCrowdSettings.h"
#include "engine/navigation/NavMeshData.h"

namespace engine::navbackend {

class NavWorld {
public:
    NavWorld() = default;
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    static NavWorld* Current();
    static bool Install(std::shared_ptr<NavMeshData> data, const NavMeshCrowdSettings& crowd, std::string& error);
    static void Uninstall();
    // Bumped on every install and uninstall; agents compare it to know their crowd is gone.
    static uint64_t Generation();

    // Area costs live across meshes; the settings of each new mesh seed them.
    static void SetAreaCost(int area, float cost);
    static float AreaCost(int area);

    // The filter for a static query (rewritten per call, main thread only).
    const dtQueryFilter& QueryFilter(int areaMask);
    // The crowd filter slot for an area mask (slot 0 = every area).
    int CrowdFilterFor(int areaMask);

    // Detour's nearest-polygon search returns any polygon whose bounds touch the box, even when
    // its nearest point lies far outside it; this keeps only answers inside the box. 0 = none.
    dtPolyRef NearestWithin(const Vector3& center, const float* halfExtents, const dtQueryFilter& filter,
                            float* nearest) const;

    static Vector3 ToVec(const float* p) { return {p[0], p[1], p[2]}; }

    std::shared_ptr<NavMeshData> data;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    NavMeshCrowdSettings crowdSettings;

private:
    void ApplyCosts(dtQueryFilter& f) const;
    dtQueryFilter filter_;
    int crowdMasks_[DT_CROWD_MAX_QUERY_FILTER_TYPE] = {};
    int crowdMaskCount_ = 0;
};

// Obstacle avoidance configurations set on every crowd, by level of detail.
enum AvoidanceQuality : unsigned char { kAvoidanceNear = 0, kAvoidanceMid = 1 };

}  // namespace engine::navbackend
