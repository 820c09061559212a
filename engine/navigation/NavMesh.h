#pragma once
// The navigation mesh the level's agents walk on, and the queries game code asks of it. One
// mesh is current at a time; AddNavMeshData replaces it (agents are placed again on the new one).
#include <memory>
#include <string_view>

#include "engine/core/Vector3.h"
#include "engine/navigation/NavMeshCrowdSettings.h"
#include "engine/navigation/NavMeshHit.h"
#include "engine/navigation/NavMeshPath.h"

namespace engine {

class NavMeshData;

class NavMesh {
public:
    static constexpr int AllAreas = -1;  // area mask with every area

    // Makes data current. False (with a diagnostic) for null or unusable data; the old mesh stays.
    static bool AddNavMeshData(std::shared_ptr<NavMeshData> data);
    static void RemoveAllNavMeshData();
    static std::shared_ptr<NavMeshData> currentData();

    // Nearest point of the mesh within maxDistance (m) of sourcePosition, on an area in areaMask.
    static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
    // A path between the mesh points nearest to source and target. True when a complete or
    // partial path was found (see path.status).
    static bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                              NavMeshPath& path);
    // Walks a straight line over the surface; true when an edge stops it before targetPosition
    // (hit holds the stop point and the wall normal), false when the line is clear.
    static bool Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit, int areaMask);
    // The nearest boundary edge to sourcePosition (within 100 m).
    static bool FindClosestEdge(const Vector3& sourcePosition, NavMeshHit& hit, int areaMask);

    // Areas named in the bake settings of the current mesh (or the defaults): id 1..16, 0 unknown.
    static int GetAreaFromName(std::string_view areaName);
    static void SetAreaCost(int areaIndex, float cost);  // >= 1
    static float GetAreaCost(int areaIndex);

    // The crowd's level of detail measures distance from the focus: this point when set, else
    // the object tagged "MainCamera", else the one tagged "Player", else every agent is near.
    static void SetFocusPoint(const Vector3& point);
    static void ClearFocusPoint();
    // Crowd settings take effect when the next mesh is made current.
    static void SetCrowdSettings(const NavMeshCrowdSettings& settings);
    static const NavMeshCrowdSettings& crowdSettings();
};

}  // namespace engine
