/*
 * Bakes level geometry into Detour tile blobs. The sources are first flattened into vertex arrays
 * with an area per triangle, and their joint bounds fix the tile grid. Each tile then goes through
 * Recast's voxel pipeline on its own, using a border of extra cells so that it sees its
 * neighbours' geometry and its edges match theirs. Tiles without walkable ground are left out, and
 * the first failure stops the bake. The layout numbers written to the output are the ones the
 * runtime must initialise its mesh with.
 */
#include "engine/navigation/backend/RecastBaker.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace engine::navbackend {
namespace {

// These deleters let unique_ptr release Recast's objects through the library's own free functions,
// so the many early returns in BuildTile need no clean-up code.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Rounds up to a power of two: 5 gives 8, 8 stays 8, and anything up to 1 gives 1.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}
// Rounds down, so it is exact for the powers of two it is given here: 8 gives 3.
int Log2(int v) {
    int r = 0;
    while ((1 << (r + 1)) <= v) ++r;
    return r;
}

// A source ready for rasterising: flat vertex array, per-triangle area after the slope test,
// and its bounds so tiles skip what they do not touch.
struct PreparedSource {
    // Points into the caller's source list, which must outlive the prepared one and must not be
    // resized meanwhile.
    const NavMeshBuildSource* source = nullptr;
    std::vector<float> verts;
    std::vector<unsigned char> areas;
    Vector3 bmin;
    Vector3 bmax;
    unsigned char solidTopArea = RC_NULL_AREA;  // boxes: area of the filled columns' top
};

PreparedSource Prepare(const NavMeshBuildSource& src, float walkableCos) {
    PreparedSource p;
    p.source = &src;
    p.verts.reserve(src.vertices.size() * 3);
    // Starting from inverted infinite bounds lets the first vertex set both ends. A source without
    // vertices would keep them, which is why the caller skips such sources.
    p.bmin = Vector3::positiveInfinity();
    p.bmax = Vector3::negativeInfinity();
    for (const Vector3& v : src.vertices) {
        p.verts.insert(p.verts.end(), {v.x, v.y, v.z});
        p.bmin = Vector3::Min(p.bmin, v);
        p.bmax = Vector3::Max(p.bmax, v);
    }
    const size_t triCount = src.indices.size() / 3;
    p.areas.resize(triCount);
    // Geometry that is not walkable is still rasterised, with the null area, because it has to
    // block and cover the ground around it.
    const unsigned char area = src.walkable ? static_cast<unsigned char>(src.area) : RC_NULL_AREA;
    for (size_t t = 0; t < triCount; ++t) {
        const Vector3& a = src.vertices[src.indices[t * 3]];
        const Vector3& b = src.vertices[src.indices[t * 3 + 1]];
        const Vector3& c = src.vertices[src.indices[t * 3 + 2]];
        Vector3 n = Vector3::Cross(b - a, c - a).normalized();
        // The y of a unit normal is the cosine of the slope. With a limit of 45 degrees the
        // threshold is about 0.707, so a 30 degree ramp at 0.866 passes and a 60 degree one at 0.5
        // does not. Faces wound to look down have a negative y and fail too.
        p.areas[t] = n.y > walkableCos ? area : RC_NULL_AREA;
    }
    if (src.shape == NavMeshSourceShape::Box && src.walkable) {
        // The face most nearly facing up is the top the filled columns expose.
        float best = 0;
        // The sign is dropped because each axis stands for two opposite faces, one of which looks
        // up whichever way the axis points.
        for (const Vector3& axis : src.boxAxes) best = std::max(best, std::fabs(axis.y));
        p.solidTopArea = best > walkableCos ? area : RC_NULL_AREA;
    }
    return p;
}

bool OverlapsXZ(const Vector3& amin, const Vector3& amax, const float* bmin, const float* bmax) {
    // Touching bounds count as overlapping. Height is not compared because a tile spans the full
    // height of the level.
    return amin.x <= bmax[0] && amax.x >= bmin[0] && amin.z <= bmax[2] && amax.z >= bmin[2];
}

// Fills every column of the heightfield whose centre line passes through the box, from where
// the line enters the box to where it leaves. Rasterised faces alone would leave the floor
// inside a closed box walkable.
void FillBox(rcContext& ctx, rcHeightfield& hf, const PreparedSource& p, int flagMergeThr) {
    const NavMeshBuildSource& b = *p.source;
    const float cs = hf.cs;
    const float ch = hf.ch;
    // Cell range covered by the box's bounds, clamped to the heightfield. A box entirely off one
    // side gives an empty range, and the loops do not run.
    const int x0 = std::max(0, static_cast<int>(std::floor((p.bmin.x - hf.bmin[0]) / cs)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((p.bmax.x - hf.bmin[0]) / cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((p.bmin.z - hf.bmin[2]) / cs)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((p.bmax.z - hf.bmin[2]) / cs)));
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const float cx = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs;
            const float cz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs;
            // The line starts out unbounded, and each pair of faces cuts it down; what is left
            // after three axes is the part inside the box. An upright box centred at y = 2 with
            // half height 1 has a = -2 and k = 1, which gives 1 to 3.
            float lo = -1e30f;
            float hi = 1e30f;
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i) {
                const Vector3& axis = b.boxAxes[i];
                const float h = b.boxHalfExtents[i];
                // Local coordinate along axis i of the point (cx, y, cz) is a + k * y.
                const float a = axis.x * (cx - b.boxCenter.x) + axis.z * (cz - b.boxCenter.z) - axis.y * b.boxCenter.y;
                const float k = axis.y;
                // A horizontal axis does not change with y, so dividing by k would blow up. The
                // column is either between that pair of faces for its whole length or outside it.
                if (std::fabs(k) < 1e-6f) {
                    inside = std::fabs(a) <= h;
                    continue;
                }
                float t0 = (-h - a) / k;
                float t1 = (h - a) / k;
                // An axis that points down has a negative k, which turns the order of entry and
                // exit around.
                if (t0 > t1) std::swap(t0, t1);
                lo = std::max(lo, t0);
                hi = std::min(hi, t1);
                inside = lo <= hi;
            }
            if (!inside) continue;
            // Rounded outwards so the filled span covers the box. With cells 0.25 high and the
            // field starting at 0, the range 1 to 3 becomes 4 to 12.
            const float smin = std::floor((lo - hf.bmin[1]) / ch);
            const float smax = std::ceil((hi - hf.bmin[1]) / ch);
            // Columns wholly below or above the field are dropped while the values are still
            // floats; clamping them would leave a false slab at the edge of the range.
            if (smax < 0 || smin > static_cast<float>(RC_SPAN_MAX_HEIGHT)) continue;
            const int s0 = std::clamp(static_cast<int>(smin), 0, RC_SPAN_MAX_HEIGHT - 1);
            // At least one cell thick, so a very thin box still leaves a span. s0 stops one short
            // of the maximum, which keeps the lower limit here from passing the upper one.
            const int s1 = std::clamp(static_cast<int>(smax), s0 + 1, RC_SPAN_MAX_HEIGHT);
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(s0), static_cast<unsigned short>(s1),
                      p.solidTopArea, flagMergeThr);
        }
    }
}

struct TileConfig {
    rcConfig cfg{};
    float tileWorld = 0;
};

// One tile: rasterise, filter, partition, trace, polygonise, hand to Detour. Returns false only
// on a Recast failure; an empty tile is success with no bytes.
bool BuildTile(rcContext& ctx, const TileConfig& tc, const std::vector<PreparedSource>& prepared, int tx, int ty,
               const Vector3& worldMin, NavMeshData::Impl::Tile& tile, int& polyCount, int maxPolys,
               std::string& error, std::vector<int>& triScratch, std::vector<unsigned char>& areaScratch) {
    // Copied because the horizontal bounds differ per tile, while tc is shared by the whole bake.
    rcConfig cfg = tc.cfg;
    const float tbmin[3] = {worldMin.x + static_cast<float>(tx) * tc.tileWorld, cfg.bmin[1],
                            worldMin.z + static_cast<float>(ty) * tc.tileWorld};
    const float tbmax[3] = {tbmin[0] + tc.tileWorld, cfg.bmax[1], tbmin[2] + tc.tileWorld};
    // The field reaches borderSize cells past the tile on each side. With 64 cells of 0.25 and a
    // border of 5, tile 1 covers 16 to 32 but is rasterised from 14.75 to 33.25, which is 74 cells
    // and matches cfg.width.
    cfg.bmin[0] = tbmin[0] - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[2] = tbmin[2] - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = tbmax[0] + static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[2] = tbmax[2] + static_cast<float>(cfg.borderSize) * cfg.cs;

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the heightfield";
        return false;
    }
    bool any = false;
    for (const PreparedSource& p : prepared) {
        if (!OverlapsXZ(p.bmin, p.bmax, cfg.bmin, cfg.bmax)) continue;
        const NavMeshBuildSource& src = *p.source;
        triScratch.clear();
        areaScratch.clear();
        const size_t triCount = src.indices.size() / 3;
        for (size_t t = 0; t < triCount; ++t) {
            const int* idx = &src.indices[t * 3];
            const float* a = &p.verts[static_cast<size_t>(idx[0]) * 3];
            const float* b = &p.verts[static_cast<size_t>(idx[1]) * 3];
            const float* c = &p.verts[static_cast<size_t>(idx[2]) * 3];
            // Tested against the widened bounds, so triangles that lie only in the border are
            // kept; erosion near the tile's edge depends on them.
            if (std::max({a[0], b[0], c[0]}) < cfg.bmin[0] || std::min({a[0], b[0], c[0]}) > cfg.bmax[0] ||
                std::max({a[2], b[2], c[2]}) < cfg.bmin[2] || std::min({a[2], b[2], c[2]}) > cfg.bmax[2])
                continue;
            // Indices still refer to the source's full vertex array, which is passed along whole,
            // so nothing has to be renumbered.
            triScratch.insert(triScratch.end(), idx, idx + 3);
            areaScratch.push_back(p.areas[t]);
        }
        if (!triScratch.empty()) {
            any = true;
            if (!rcRasterizeTriangles(&ctx, p.verts.data(), static_cast<int>(p.verts.size() / 3), triScratch.data(),
                                      areaScratch.data(), static_cast<int>(areaScratch.size()), *hf,
                                      cfg.walkableClimb)) {
                error = "rasterising failed";
                return false;
            }
        }
        if (src.shape == NavMeshSourceShape::Box) {
            // Runs even when no face survived the test above: a tile lying wholly inside a large
            // box touches none of its sides but still has to be filled.
            FillBox(ctx, *hf, p, cfg.walkableClimb);
            any = true;
        }
    }
    // No geometry here is an ordinary outcome. tile.bytes stays empty, and the caller takes that
    // as a tile to leave out.
    if (!any) return true;

    // The order matters. The first filter makes low obstacles within climbing height walkable, and
    // run after the ledge filter it would bring back spans that one had just removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        error = "compacting the heightfield failed";
        return false;
    }
    // The compact form replaces the heightfield from here on, so its memory is released before the
    // later stages allocate theirs.
    hf.reset();
    if (chf->spanCount == 0) return true;
    // Pulls the walkable area in by the agent's radius, so the finished mesh describes where an
    // agent's centre may be and paths need no further clearance from walls.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "eroding the walkable area failed";
        return false;
    }
    // The region builder grows its regions from the distance field, so that has to exist first,
    // and it has to come after erosion to reflect the final area. borderSize keeps the extra cells
    // out of the finished regions.
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "building regions failed";
        return false;
    }
    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "tracing contours failed";
        return false;
    }
    if (cset->nconts == 0) return true;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "building polygons failed";
        return false;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "building the detail mesh failed";
        return false;
    }
    // An empty polygon mesh is a tile without ground, not an error. It has to be caught here
    // because Detour refuses to build a tile with no polygons.
    if (pmesh->npolys == 0) return true;
    // A polygon's index has to fit the bits the layout sets aside for it, so a fuller tile could
    // not be addressed at runtime.
    if (pmesh->npolys > maxPolys) {
        error = "tile " + std::to_string(tx) + "," + std::to_string(ty) + " holds " + std::to_string(pmesh->npolys) +
                " polygons, more than the " + std::to_string(maxPolys) + " a tile can address (lower tileSize)";
        return false;
    }
    // Polygons store vertex indices in 16 bits. Detour would refuse the tile as well, but without
    // saying which setting helps.
    if (pmesh->nverts >= 0xffff) {
        error = "tile has too many vertices (lower tileSize)";
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        const unsigned char a = pmesh->areas[i];
        // Area 1 sets bit 0 and area 16 sets bit 15, the layout area masks use at query time. An
        // area outside that range gets no flag, so no include mask can match it.
        pmesh->flags[i] = (a >= 1 && a <= 16) ? static_cast<unsigned short>(1u << (a - 1)) : 0;
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Converted back from whole cells, so the tile records the rounded sizes it was really built
    // with. A height of 1.9 with cells of 0.25 became 8 cells and is stored as 2.0.
    params.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
    params.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
    params.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // Recast has already taken the border off these bounds, so they describe the tile proper and
    // not the widened field.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "Detour refused the tile data";
        return false;
    }
    tile.x = tx;
    tile.y = ty;
    // Detour allocated the blob, so it is copied into the vector and then given back through
    // Detour's own dtFree.
    tile.bytes.assign(data, data + size);
    dtFree(data);
    polyCount += pmesh->npolys;
    return true;
}

}  // namespace

// On success fills the layout, settings, polygon count and tiles; hash, fromCache and milliseconds
// are not touched. Returns false with error set when there is nothing to bake, a limit is exceeded
// or a tile fails.
bool BakeWithRecast(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& s,
                    NavMeshData::Impl& out, std::string& error) {
    const float walkableCos = std::cos(s.agentSlope * Mathf::Deg2Rad);
    std::vector<PreparedSource> prepared;
    prepared.reserve(sources.size());
    Vector3 bmin = Vector3::positiveInfinity();
    Vector3 bmax = Vector3::negativeInfinity();
    for (const NavMeshBuildSource& src : sources) {
        // An empty source has no bounds and nothing to rasterise.
        if (src.vertices.empty()) continue;
        prepared.push_back(Prepare(src, walkableCos));
        bmin = Vector3::Min(bmin, prepared.back().bmin);
        bmax = Vector3::Max(bmax, prepared.back().bmax);
    }
    if (prepared.empty()) {
        error = "no geometry to bake";
        return false;
    }
    // Headroom above the highest surface so agents standing there still fit in the field.
    bmax.y += s.agentHeight;

    TileConfig tc;
    rcConfig& cfg = tc.cfg;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Rounding goes against the agent: height and radius up, climb down. With cells 0.25 high, a
    // climb of 0.4 becomes 1 cell, so a step the agent cannot manage is not promised.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    // The settings give areas in world units and Recast counts cells, hence the division by the
    // area of one cell. With cells of 0.25, an area of 2 is 32 cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
    // Six is the most vertices a Detour polygon can hold.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // The border must be wider than the erosion radius, so that walls just outside the tile still
    // push its walkable area back; the 3 extra cells are margin.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    // Recast takes sampling steps under 0.9 cells as a mistake, and 0 switches the extra height
    // samples off.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcVcopy(cfg.bmin, &bmin.x);
    rcVcopy(cfg.bmax, &bmax.x);
    // Span heights are stored in a limited number of bits, so the level's height in cells,
    // headroom included, has to fit.
    if (bmax.y - bmin.y > static_cast<float>(RC_SPAN_MAX_HEIGHT) * cfg.ch) {
        error = "the level is taller than the heightfield can hold (raise cellHeight)";
        return false;
    }

    int gw = 0;
    int gh = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
    // Division rounded up, so a partly covered last tile is still baked: 130 cells with tiles of
    // 64 give (130 + 63) / 64 = 3.
    const int tw = (gw + cfg.tileSize - 1) / cfg.tileSize;
    const int th = (gh + cfg.tileSize - 1) / cfg.tileSize;
    tc.tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const int tileBits = Log2(NextPow2(std::max(1, tw * th)));
    // Two to the 14th is 16384. The cache refuses files that claim more tiles than that, so the
    // two limits have to move together.
    if (tileBits > 14) {
        error = "the level needs " + std::to_string(tw * th) + " tiles, more than 16384 (raise tileSize)";
        return false;
    }
    // Tile and polygon indices share 22 bits of Detour's 32-bit reference, which leaves 10 for the
    // salt, the fewest it accepts. As an example, 100 tiles round up to 128, take 7 bits and leave
    // 15, or 32768 polygons per tile.
    const int polyBits = 22 - tileBits;
    out.maxTiles = 1 << tileBits;
    out.maxPolysPerTile = 1 << polyBits;
    out.tileWorldSize = tc.tileWorld;
    out.boundsMin = bmin;
    out.boundsMax = bmax;
    out.settings = s;
    // From here on out is written directly, so a failure further down leaves it with the new
    // layout and only the tiles finished so far.
    out.tiles.clear();
    out.polygonCount = 0;

    rcContext ctx(false);
    // Shared by the tiles, so the buffers keep their capacity instead of growing again for each
    // source.
    std::vector<int> triScratch;
    std::vector<unsigned char> areaScratch;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            NavMeshData::Impl::Tile tile;
            if (!BuildTile(ctx, tc, prepared, tx, ty, bmin, tile, out.polygonCount, out.maxPolysPerTile, error,
                           triScratch, areaScratch))
                return false;
            // Each tile carries its own grid coordinates, so leaving out the empty ones does not
            // shift the others.
            if (!tile.bytes.empty()) out.tiles.push_back(std::move(tile));
        }
    }
    // Geometry was present, but it was all too steep, too low, too narrow or marked as not
    // walkable, so there is no mesh to install.
    if (out.tiles.empty()) {
        error = "no walkable surface in the geometry";
        return false;
    }
    return true;
}

}  // namespace engine::navbackend
