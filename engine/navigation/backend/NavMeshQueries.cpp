// NavMesh's static queries over the current Detour mesh.
#include <DetourCommon.h>

#include <cfloat>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/backend/CrowdSystem.h"
#include "engine/navigation/backend/NavWorld.h"

namespace engine {
namespace {

using navbackend::NavWorld;

// Upper bounds for the static buffers in CalculatePath: polygons in the corridor, and corners in
// the straightened path.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;

// A function-local static is built on first use, so a module may set crowd settings during
// start-up whatever the initialisation order of the translation units.
NavMeshCrowdSettings& crowdSettingsStore() {
    static NavMeshCrowdSettings s;
    return s;
}

bool Finite(const Vector3& v) { return v.IsFinite(); }

// Upward unit normal of a polygon (Newell's method over its vertices).
Vector3 PolyNormal(const dtNavMesh& mesh, dtPolyRef ref) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly))) return Vector3::up();
    Vector3 n;
    // Each edge runs from vertex i to the next, and the modulo closes the loop from the last
    // vertex to the first. Summing over the edges uses the whole outline, so a few nearly
    // collinear vertices do not spoil the result.
    for (int i = 0; i < poly->vertCount; ++i) {
        const float* a = &tile->verts[poly->verts[i] * 3];
        const float* b = &tile->verts[poly->verts[(i + 1) % poly->vertCount] * 3];
        n.x += (a[1] - b[1]) * (a[2] + b[2]);
        n.y += (a[2] - b[2]) * (a[0] + b[0]);
        n.z += (a[0] - b[0]) * (a[1] + b[1]);
    }
    n = n.normalized();
    // The winding decides the sign of the sum, so a downward result is flipped. A polygon without
    // area sums to zero and falls back to straight up.
    if (n.y < 0) n = -n;
    return n == Vector3::zero() ? Vector3::up() : n;
}

int PolyMask(const dtNavMesh& mesh, dtPolyRef ref) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly))) return 0;
    const int area = poly->getArea();
    // Area ids start at 1 while bits start at 0, so area 3 gives 1 << 2 = 4. This is the same
    // mapping the baker uses for polygon flags, and the two have to agree for area masks to work.
    return (area >= 1 && area <= 16) ? (1 << (area - 1)) : 0;
}

// Extents for snapping path ends to the mesh: a little more than an agent's footprint.
void EndExtents(const NavWorld& w, float* ext) {
    const NavMeshBuildSettings& s = w.data->settings();
    // An agent of radius 0.3 would get 0.6, which the floor raises to 1; a radius of 0.8 gives
    // 1.6. The values are half extents, measured from the centre of the box.
    ext[0] = ext[2] = std::fmax(2.0f * s.agentRadius, 1.0f);
    ext[1] = std::fmax(s.agentHeight, 1.0f);
}

}  // namespace

bool NavMesh::AddNavMeshData(std::shared_ptr<NavMeshData> data) {
    std::string error;
    // Install copies the crowd settings into the new world, so whatever is in the store at this
    // moment sizes its crowd.
    if (!NavWorld::Install(std::move(data), crowdSettingsStore(), error)) {
        Diag::Error("NavMesh::AddNavMeshData: " + error + "; the current mesh stays");
        return false;
    }
    return true;
}

void NavMesh::RemoveAllNavMeshData() { NavWorld::Uninstall(); }

std::shared_ptr<NavMeshData> NavMesh::currentData() {
    NavWorld* w = NavWorld::Current();
    return w ? w->data : nullptr;
}

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    NavWorld* w = NavWorld::Current();
    // The negated test also refuses a NaN distance. An infinite one passes and is replaced below
    // by a large finite box, because the search needs finite bounds.
    if (!w || !Finite(sourcePosition) || !(maxDistance > 0)) return false;
    const float r = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    const float ext[3] = {r, r, r};
    dtPolyRef ref = 0;
    float nearest[3];
    // nearest is written only when a polygon is found, so ref has to be tested before it is read.
    // Passing &sourcePosition.x relies on x, y and z lying next to each other as floats.
    w->query->findNearestPoly(&sourcePosition.x, ext, &w->QueryFilter(areaMask), &ref, nearest);
    if (!ref) return false;
    const Vector3 p = NavWorld::ToVec(nearest);
    const float d = Vector3::Distance(p, sourcePosition);
    // The query searches a box; the promise is a sphere.
    if (d > maxDistance) return false;
    // With a maxDistance of 1, a point 0.9 away on both x and z lies inside the box but about 1.27
    // from the source, so it has already been refused here.
    hit.position = p;
    hit.distance = d;
    hit.normal = PolyNormal(*w->mesh, ref);
    hit.mask = PolyMask(*w->mesh, ref);
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                            NavMeshPath& path) {
    path.ClearCorners();
    NavWorld* w = NavWorld::Current();
    if (!w || !Finite(sourcePosition) || !Finite(targetPosition)) return false;
    // This is a reference to the world's one shared filter. Another QueryFilter call before the
    // path is finished would change the mask under it.
    const dtQueryFilter& filter = w->QueryFilter(areaMask);
    float ext[3];
    EndExtents(*w, ext);
    float start[3];
    float end[3];
    const dtPolyRef startRef = w->NearestWithin(sourcePosition, ext, filter, start);
    const dtPolyRef endRef = w->NearestWithin(targetPosition, ext, filter, end);
    if (!startRef || !endRef) return false;

    // Static to keep the buffers off the stack, which means calls must not overlap; the queries
    // belong to the main thread.
    static dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    const dtStatus st = w->query->findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // findPath succeeds even when the target cannot be reached and then returns the corridor to
    // the closest polygon it found. A corridor that does not end on endRef counts as partial too.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    // For a partial path the end point is moved onto the last polygon reached, so the straightened
    // path ends on the corridor and not at the unreachable target.
    if (polys[npolys - 1] != endRef) w->query->closestPointOnPoly(polys[npolys - 1], end, end, nullptr);

    static float corners[kMaxCorners * 3];
    int ncorners = 0;
    w->query->findStraightPath(start, end, polys, npolys, corners, nullptr, nullptr, &ncorners, kMaxCorners);
    if (ncorners == 0) return false;
    path.corners.reserve(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(NavWorld::ToVec(&corners[i * 3]));
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavMesh::Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    NavWorld* w = NavWorld::Current();
    if (!w || !Finite(sourcePosition) || !Finite(targetPosition)) return false;
    const dtQueryFilter& filter = w->QueryFilter(areaMask);
    float ext[3];
    EndExtents(*w, ext);
    float start[3];
    const dtPolyRef startRef = w->NearestWithin(sourcePosition, ext, filter, start);
    if (!startRef) {
        // Off the mesh nothing can be walked: stopped where it began.
        hit.position = sourcePosition;
        hit.distance = 0;
        hit.hit = true;
        return true;
    }
    // t is the fraction of the way to the target at which a wall was met, and the query sets a
    // very large value when there is none. From x = 0 to x = 10, t = 0.25 stops the ray at x =
    // 2.5.
    float t = 0;
    float normal[3] = {0, 0, 0};
    static dtPolyRef visited[256];
    int nvisited = 0;
    w->query->raycast(startRef, start, &targetPosition.x, &filter, &t, normal, visited, &nvisited, 256);
    const Vector3 s = NavWorld::ToVec(start);
    const Vector3 dir = targetPosition - s;
    const bool blocked = t < 1.0f;
    Vector3 p = blocked ? s + dir * t : targetPosition;
    // The ray is walked in the horizontal plane, so the height interpolated along dir may float
    // above or sink below the ground. The last visited polygon supplies the surface height, and if
    // that lookup fails the interpolated height stays.
    if (nvisited > 0) {
        float h = p.y;
        if (dtStatusSucceed(w->query->getPolyHeight(visited[nvisited - 1], &p.x, &h))) p.y = h;
        hit.mask = PolyMask(*w->mesh, visited[nvisited - 1]);
    }
    hit.position = p;
    hit.distance = Vector3::Distance(s, p);
    hit.normal = blocked ? NavWorld::ToVec(normal) : Vector3::zero();
    // True means the way is blocked. A clear ray returns false but still fills in position,
    // distance and mask for the end point.
    hit.hit = blocked;
    return blocked;
}

bool NavMesh::FindClosestEdge(const Vector3& sourcePosition, NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    NavWorld* w = NavWorld::Current();
    if (!w || !Finite(sourcePosition)) return false;
    const dtQueryFilter& filter = w->QueryFilter(areaMask);
    float ext[3];
    EndExtents(*w, ext);
    float start[3];
    const dtPolyRef ref = w->NearestWithin(sourcePosition, ext, filter, start);
    if (!ref) return false;
    float dist = 0;
    float pos[3];
    float normal[3];
    if (dtStatusFailed(w->query->findDistanceToWall(ref, start, 100.0f, &filter, &dist, pos, normal))) return false;
    // The search radius is also the value reported when no wall lies inside it, so 100 means
    // nothing was found and must not be passed on as an edge.
    if (dist >= 100.0f) return false;
    hit.position = NavWorld::ToVec(pos);
    hit.normal = NavWorld::ToVec(normal);
    hit.distance = dist;
    hit.mask = PolyMask(*w->mesh, ref);
    hit.hit = true;
    return true;
}

int NavMesh::GetAreaFromName(std::string_view areaName) {
    if (NavWorld* w = NavWorld::Current()) return w->data->settings().AreaFromName(areaName);
    // Without a current mesh the names come from content, loaded once on first use; later calls
    // reuse that copy.
    static const NavMeshBuildSettings defaults = NavMeshBuildSettings::LoadFromContent();
    return defaults.AreaFromName(areaName);
}

void NavMesh::SetAreaCost(int areaIndex, float cost) {
    // The path search estimates the remaining way from plain distance, and a cost under 1 could
    // make the real way cheaper than the estimate. The negated comparison also catches NaN, and
    // the last test infinity.
    if (areaIndex < 1 || areaIndex > 16 || !(cost >= 1.0f) || !std::isfinite(cost)) {
        Diag::Error("NavMesh::SetAreaCost: area " + std::to_string(areaIndex) + " cost " + std::to_string(cost) +
                    " refused (area 1..16, cost >= 1)");
        return;
    }
    NavWorld::SetAreaCost(areaIndex, cost);
}

float NavMesh::GetAreaCost(int areaIndex) { return NavWorld::AreaCost(areaIndex); }

void NavMesh::SetFocusPoint(const Vector3& point) { navbackend::CrowdSystem::Instance().SetFocus(point); }
void NavMesh::ClearFocusPoint() { navbackend::CrowdSystem::Instance().ClearFocus(); }

// Works on a copy so that validation can adjust it before it replaces the store. A crowd that
// already exists keeps the capacity and radius it was initialised with.
void NavMesh::SetCrowdSettings(const NavMeshCrowdSettings& settings) {
    NavMeshCrowdSettings s = settings;
    s.Validate("NavMesh::SetCrowdSettings");
    crowdSettingsStore() = s;
}

const NavMeshCrowdSettings& NavMesh::crowdSettings() { return crowdSettingsStore(); }

}  // namespace engine
