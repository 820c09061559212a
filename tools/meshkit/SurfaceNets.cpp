/*
 * Turns a signed distance shape into a triangle mesh. The shape is sampled on a grid, each cell
 * with a sign change gets a vertex, and each grid edge with a sign change joins the vertices of
 * its four cells into two triangles. The vertices then move onto the surface, where the shape
 * supplies normals, colours and owner bones. Winding is settled last, because it relies on those
 * final positions and normals.
 */
#include "tools/meshkit/SurfaceNets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace meshkit {

using engine::Vector3;

TriMesh SurfaceNets::Polygonise(const SdfShape& shape) const {
    TriMesh out;
    const float h = std::max(cellSize, 1e-4f);
    // Two cells of margin keep the surface away from the grid's border, where the quad loop below
    // doesn't look.
    engine::Bounds box = shape.Extent(2.0f * h);
    const Vector3 origin = box.min();
    const Vector3 size = box.max() - box.min();
    // Counts grid points, one more than cells: a size of 0.99 at a spacing of 0.02 gives 49.5,
    // rounded up to 50 cells and 51 points.
    const int nx = static_cast<int>(std::ceil(size.x / h)) + 1;
    const int ny = static_cast<int>(std::ceil(size.y / h)) + 1;
    const int nz = static_cast<int>(std::ceil(size.z / h)) + 1;
    // x runs fastest, then y, then z. The cast comes first so that the product is computed in
    // size_t and not in int.
    auto at = [&](int x, int y, int z) { return (static_cast<size_t>(z) * ny + y) * nx + x; };
    auto point = [&](int x, int y, int z) {
        return origin + Vector3(static_cast<float>(x) * h, static_cast<float>(y) * h, static_cast<float>(z) * h);
    };

    // Samples: far from the surface a coarse value stands in for the fine ones, which is all
    // the sign test needs and saves most of the work on a mostly empty grid.
    std::vector<float> field(static_cast<size_t>(nx) * ny * nz);
    const int block = 4;
    // A sample lies at most 2 * sqrt(3), about 3.5, cells from its block's centre, while the limit
    // is 7.2 cells. The slack matters because the primitives' distances are partly estimates and
    // could otherwise hide a sign change.
    const float blockReach = static_cast<float>(block) * h * 1.8f;
    for (int bz = 0; bz < nz; bz += block)
        for (int by = 0; by < ny; by += block)
            for (int bx = 0; bx < nx; bx += block) {
                Vector3 c = point(bx, by, bz) + Vector3::one() * (h * static_cast<float>(block) * 0.5f);
                float dc = shape.Distance(c);
                bool far = std::fabs(dc) > blockReach;
                for (int z = bz; z < std::min(bz + block, nz); ++z)
                    for (int y = by; y < std::min(by + block, ny); ++y)
                        for (int x = bx; x < std::min(bx + block, nx); ++x)
                            field[at(x, y, z)] = far ? dc : shape.Distance(point(x, y, z));
            }

    // One vertex per crossed cell, at the mean of its edge crossings.
    std::vector<int32_t> cellVertex(static_cast<size_t>(nx) * ny * nz, -1);
    // Bit 0 of a corner's index is its x, bit 1 its y and bit 2 its z; each edge joins two corners
    // that differ in one bit.
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int z = 0; z + 1 < nz; ++z)
        for (int y = 0; y + 1 < ny; ++y)
            for (int x = 0; x + 1 < nx; ++x) {
                float v[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    v[c] = field[at(x + corner[c][0], y + corner[c][1], z + corner[c][2])];
                    inside += v[c] < 0.0f;
                }
                // All corners on one side means no surface here, so the cell keeps -1.
                if (inside == 0 || inside == 8) continue;
                Vector3 sum = Vector3::zero();
                int n = 0;
                for (const auto& e : edges) {
                    float a = v[e[0]], b = v[e[1]];
                    // Zero counts as outside, as in the corner count above. Past this test the
                    // signs differ, so a - b can't be zero.
                    if ((a < 0.0f) == (b < 0.0f)) continue;
                    // Where the line from a to b passes zero: a = -0.005 and b = 0.015 give t =
                    // 0.25, a quarter of the way along the edge.
                    float t = a / (a - b);
                    Vector3 pa(static_cast<float>(corner[e[0]][0]), static_cast<float>(corner[e[0]][1]),
                               static_cast<float>(corner[e[0]][2]));
                    Vector3 pb(static_cast<float>(corner[e[1]][0]), static_cast<float>(corner[e[1]][1]),
                               static_cast<float>(corner[e[1]][2]));
                    sum += pa + (pb - pa) * t;
                    ++n;
                }
                // The mean is in cell units, 0 to 1 on each axis, hence the scaling by h. A cell
                // with mixed corners has at least one crossed edge, so n isn't zero.
                Vector3 p = point(x, y, z) + (sum / static_cast<float>(n)) * h;
                cellVertex[at(x, y, z)] = static_cast<int32_t>(out.positions.size());
                out.positions.push_back(p);
            }

    // A quad around every crossed grid edge, from the four cells that share the edge.
    auto emit = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        // A cell without a vertex holds -1, which would turn into a huge index once cast to
        // unsigned.
        if (a < 0 || b < 0 || c < 0 || d < 0) return;
        out.indices.insert(out.indices.end(), {uint32_t(a), uint32_t(b), uint32_t(c), uint32_t(a), uint32_t(c), uint32_t(d)});
    };
    // Starts at 1 because the quads reach back to the cells at x - 1, y - 1 and z - 1.
    for (int z = 1; z + 1 < nz; ++z)
        for (int y = 1; y + 1 < ny; ++y)
            for (int x = 1; x + 1 < nx; ++x) {
                bool in0 = field[at(x, y, z)] < 0.0f;
                // An edge along x is shared by four cells that differ in y and z. They are passed
                // in order around the edge, so that the split along the a-c diagonal gives two
                // triangles that don't overlap. The other two axes work alike.
                if (in0 != (field[at(x + 1, y, z)] < 0.0f))
                    emit(cellVertex[at(x, y - 1, z - 1)], cellVertex[at(x, y, z - 1)], cellVertex[at(x, y, z)],
                         cellVertex[at(x, y - 1, z)]);
                if (in0 != (field[at(x, y + 1, z)] < 0.0f))
                    emit(cellVertex[at(x - 1, y, z - 1)], cellVertex[at(x, y, z - 1)], cellVertex[at(x, y, z)],
                         cellVertex[at(x - 1, y, z)]);
                if (in0 != (field[at(x, y, z + 1)] < 0.0f))
                    emit(cellVertex[at(x - 1, y - 1, z)], cellVertex[at(x, y - 1, z)], cellVertex[at(x, y, z)],
                         cellVertex[at(x - 1, y, z)]);
            }

    // Onto the surface, then normals, colours and bones from the shape itself.
    const float gh = h * 0.5f;
    out.normals.resize(out.positions.size());
    out.colors.resize(out.positions.size());
    out.owners.resize(out.positions.size());
    for (size_t i = 0; i < out.positions.size(); ++i) {
        Vector3 p = out.positions[i];
        for (int s = 0; s < projectSteps; ++s) {
            float d = shape.Distance(p);
            Vector3 g = shape.Gradient(p, gh);
            // The gradient has unit length, so d itself is the step: a point 0.01 outside moves
            // 0.01 inward. The clamp limits a step to one cell, so a poor distance estimate can't
            // throw the vertex far away.
            p -= g * std::clamp(d, -h, h);
        }
        out.positions[i] = p;
        // Taken again at the final position, since the gradient in the loop belongs to the point
        // before its last step.
        out.normals[i] = shape.Gradient(p, gh);
        SdfShape::Sample s = shape.Evaluate(p);
        out.colors[i] = s.color;
        out.owners[i] = s.bone;
    }
    // Each triangle faces along the surface normal.
    for (size_t t = 0; t + 2 < out.indices.size(); t += 3) {
        const Vector3& a = out.positions[out.indices[t]];
        const Vector3& b = out.positions[out.indices[t + 1]];
        const Vector3& c = out.positions[out.indices[t + 2]];
        Vector3 n = Vector3::Cross(b - a, c - a);
        Vector3 ref = out.normals[out.indices[t]] + out.normals[out.indices[t + 1]] + out.normals[out.indices[t + 2]];
        // The quads are emitted in the same order whichever end of the edge is inside, so some
        // face inward. Swapping two indices reverses the triangle; summing three normals makes the
        // test less dependent on a single vertex.
        if (Vector3::Dot(n, ref) < 0.0f) std::swap(out.indices[t + 1], out.indices[t + 2]);
    }
    return out;
}

}  // namespace meshkit
