/*
 * Owns the one current navigation world and swaps it as a whole. Install builds mesh, query and
 * crowd in a local object and publishes it only once each step has succeeded, so a failure leaves
 * the previous world in place. After a swap or removal the generation goes up and the crowd system
 * is told, in that order. Area costs live outside the world and are copied into Detour's filters,
 * for static queries on each call and for the crowd whenever a cost changes or a slot is set up.
 */
#include "engine/navigation/backend/NavWorld.h"

#include <DetourAlloc.h>

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/navigation/backend/CrowdSystem.h"
#include "engine/navigation/backend/NavMeshDataImpl.h"

namespace engine::navbackend {
namespace {

std::unique_ptr<NavWorld>& current() {
    static std::unique_ptr<NavWorld> w;
    return w;
}
uint64_t g_generation = 1;
// Indexed by area id 1 to 16; entry 0 only fills the gap so that ids need no offset.
float g_areaCost[17] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Bit n of the mask stands for area n + 1, so a mask of 5 admits areas 1 and 3. The mask -1
// becomes 0xffff, which is all sixteen.
unsigned short FlagsFor(int areaMask) { return static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu); }

}  // namespace

NavWorld::~NavWorld() {
    // The crowd and the query both refer to the mesh, so the mesh goes last. The free functions
    // accept null, which lets a half-built world from a failed Install be destroyed the same way.
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

NavWorld* NavWorld::Current() { return current().get(); }
uint64_t NavWorld::Generation() { return g_generation; }

bool NavWorld::Install(std::shared_ptr<NavMeshData> data, const NavMeshCrowdSettings& crowdSettings,
                       std::string& error) {
    if (!data) {
        error = "no data";
        return false;
    }
    const NavMeshData::Impl& d = data->impl();
    if (d.tiles.empty()) {
        error = "the data holds no tiles";
        return false;
    }
    auto w = std::make_unique<NavWorld>();
    w->data = data;
    w->crowdSettings = crowdSettings;
    w->mesh = dtAllocNavMesh();
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    // Must be the origin the bake counted its tiles from, or positions would be looked up in the
    // wrong tile.
    params.orig[0] = d.boundsMin.x;
    params.orig[1] = d.boundsMin.y;
    params.orig[2] = d.boundsMin.z;
    params.tileWidth = d.tileWorldSize;
    params.tileHeight = d.tileWorldSize;
    params.maxTiles = d.maxTiles;
    params.maxPolys = d.maxPolysPerTile;
    if (!w->mesh || dtStatusFailed(w->mesh->init(&params))) {
        error = "the tile layout was refused";
        return false;
    }
    for (const auto& tile : d.tiles) {
        // Detour takes ownership of a copy, so the data object stays reusable and cacheable.
        auto* bytes = static_cast<unsigned char*>(dtAlloc(tile.bytes.size(), DT_ALLOC_PERM));
        std::memcpy(bytes, tile.bytes.data(), tile.bytes.size());
        // With DT_TILE_FREE_DATA the mesh frees the buffer itself, but only once the tile is
        // accepted. After a refusal it still belongs to this function.
        dtStatus st = w->mesh->addTile(bytes, static_cast<int>(tile.bytes.size()), DT_TILE_FREE_DATA, 0, nullptr);
        if (dtStatusFailed(st)) {
            dtFree(bytes);
            error = "tile " + std::to_string(tile.x) + "," + std::to_string(tile.y) + " was refused";
            return false;
        }
    }
    w->query = dtAllocNavMeshQuery();
    // 4096 is the size of the search node pool. A path search that runs out of nodes ends with the
    // best corridor so far, which NavMesh::CalculatePath reports as partial.
    if (!w->query || dtStatusFailed(w->query->init(w->mesh, 4096))) {
        error = "out of memory for queries";
        return false;
    }
    w->crowd = dtAllocCrowd();
    if (!w->crowd || !w->crowd->init(crowdSettings.maxAgents, crowdSettings.maxAgentRadius, w->mesh)) {
        error = "out of memory for the crowd";
        return false;
    }
    // Near agents: adaptive sampling kept small (5 directions, 2 rings, 2 refinements), which
    // avoids as well as the library's default in crowds of our density at about half the cost.
    dtObstacleAvoidanceParams near = *w->crowd->getObstacleAvoidanceParams(0);
    near.adaptiveDivs = 5;
    near.adaptiveRings = 2;
    near.adaptiveDepth = 2;
    w->crowd->setObstacleAvoidanceParams(kAvoidanceNear, &near);
    dtObstacleAvoidanceParams mid = near;
    mid.adaptiveDepth = 1;
    w->crowd->setObstacleAvoidanceParams(kAvoidanceMid, &mid);

    // Comes after the last step that can fail, so a refused mesh leaves the costs alone, and
    // before ApplyCosts, which copies them into the crowd's filter. Areas the settings do not list
    // keep their earlier cost.
    for (const auto& a : d.settings.areas)
        if (a.id >= 1 && a.id <= 16) g_areaCost[a.id] = a.cost;
    w->crowdMasks_[0] = -1;
    w->crowdMaskCount_ = 1;
    if (dtQueryFilter* f = w->crowd->getEditableFilter(0)) {
        w->ApplyCosts(*f);
        f->setIncludeFlags(0xffff);
        f->setExcludeFlags(0);
    }
    // Destroys the previous world, so any raw pointer taken from Current before this line is dead.
    current() = std::move(w);
    ++g_generation;
    CrowdSystem::Instance().WorldChanged();
    return true;
}

void NavWorld::Uninstall() {
    // With nothing installed the generation stays as it is, so nobody is told of a change that did
    // not happen.
    if (!current()) return;
    current().reset();
    ++g_generation;
    CrowdSystem::Instance().WorldChanged();
}

void NavWorld::SetAreaCost(int area, float cost) {
    if (area < 1 || area > 16) return;
    g_areaCost[area] = cost;
    // Only the crowd's filters need refreshing, since QueryFilter copies the costs again on each
    // call.
    if (NavWorld* w = Current())
        for (int i = 0; i < w->crowdMaskCount_; ++i)
            if (dtQueryFilter* f = w->crowd->getEditableFilter(i)) w->ApplyCosts(*f);
}

float NavWorld::AreaCost(int area) { return (area >= 1 && area <= 16) ? g_areaCost[area] : 1.0f; }

void NavWorld::ApplyCosts(dtQueryFilter& f) const {
    for (int a = 1; a <= 16; ++a) f.setAreaCost(a, g_areaCost[a]);
}

const dtQueryFilter& NavWorld::QueryFilter(int areaMask) {
    ApplyCosts(filter_);
    filter_.setIncludeFlags(FlagsFor(areaMask));
    filter_.setExcludeFlags(0);
    return filter_;
}

dtPolyRef NavWorld::NearestWithin(const Vector3& center, const float* ext, const dtQueryFilter& filter,
                                  float* nearest) const {
    if (!center.IsFinite()) return 0;
    dtPolyRef ref = 0;
    query->findNearestPoly(&center.x, ext, &filter, &ref, nearest);
    // A return of 0 may come with nearest unset or holding a point outside the box, so callers
    // must test the reference first.
    if (!ref) return 0;
    if (std::fabs(nearest[0] - center.x) > ext[0] || std::fabs(nearest[1] - center.y) > ext[1] ||
        std::fabs(nearest[2] - center.z) > ext[2])
        return 0;
    return ref;
}

int NavWorld::CrowdFilterFor(int areaMask) {
    // Only the low sixteen bits select areas, so a mask with all of them set shares slot 0 with
    // -1.
    if ((areaMask & 0xffff) == 0xffff) return 0;
    for (int i = 0; i < crowdMaskCount_; ++i)
        if (crowdMasks_[i] == areaMask) return i;
    // Slots are handed out for the life of the world and not given back, so what counts is the
    // number of different masks seen, not the number of agents using them.
    if (crowdMaskCount_ >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        Diag::Warning("navigation crowd: more than 16 different agent area masks; mask " + std::to_string(areaMask) +
                      " walks every area");
        return 0;
    }
    const int slot = crowdMaskCount_++;
    crowdMasks_[slot] = areaMask;
    if (dtQueryFilter* f = crowd->getEditableFilter(slot)) {
        ApplyCosts(*f);
        f->setIncludeFlags(FlagsFor(areaMask));
        f->setExcludeFlags(0);
    }
    return slot;
}

}  // namespace engine::navbackend
