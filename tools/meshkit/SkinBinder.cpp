/*
 * Gives each vertex up to four bone weights. The vertex's owner bone selects the candidates,
 * Skeleton measures how far each one's segment is, and the distances become weights that are
 * sorted, trimmed and normalised into mesh.skin. Positions and owners must be filled in
 * beforehand; any earlier skin is replaced.
 */
#include "tools/meshkit/SkinBinder.h"

#include <algorithm>
#include <cmath>

namespace meshkit {

void SkinBinder::Bind(const Skeleton& skeleton, TriMesh& mesh) const {
    const int boneCount = static_cast<int>(skeleton.bones.size());
    std::vector<std::vector<int>> neighbours(boneCount);
    for (int b = 0; b < boneCount; ++b) {
        neighbours[b].push_back(b);
        if (skeleton.bones[b].parent >= 0) neighbours[b].push_back(skeleton.bones[b].parent);
        for (int c : skeleton.Children(b)) neighbours[b].push_back(c);
    }
    mesh.skin.assign(mesh.positions.size(), TriMesh::Skin{});
    const float sigma = std::max(falloff, 1e-4f);
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        int owner = v < mesh.owners.size() ? mesh.owners[v] : 0;
        // A missing or out-of-range owner falls back to bone 0.
        if (owner < 0 || owner >= boneCount) owner = 0;
        struct Share {
            int bone;
            float weight;
        };
        std::vector<Share> shares;
        float nearest = 1e9f;
        std::vector<float> dist;
        for (int b : neighbours[owner]) {
            float d = skeleton.SegmentDistance(b, mesh.positions[v]);
            dist.push_back(d);
            nearest = std::min(nearest, d);
        }
        for (size_t i = 0; i < dist.size(); ++i) {
            float x = (dist[i] - nearest) / sigma;
            // Only the distance beyond the nearest candidate counts, so that one gets 1. With a
            // falloff of 0.06, a bone 0.06 farther gets exp(-1), about 0.37, and one 0.12 farther
            // about 0.02.
            float w = std::exp(-x * x);
            if (neighbours[owner][i] == owner) w = std::max(w, 0.25f);  // the owner never lets go entirely
            shares.push_back({neighbours[owner][i], w});
        }
        std::sort(shares.begin(), shares.end(), [](const Share& a, const Share& b) {
            // Equal weights are ordered by bone index, so the result doesn't depend on how the
            // sort treats ties.
            return a.weight != b.weight ? a.weight > b.weight : a.bone < b.bone;
        });
        if (shares.size() > 4) shares.resize(4);
        float total = 0.0f;
        for (auto& s : shares) {
            // The cut applies to raw weights, before the division by the total, so the remaining
            // shares still sum to 1.
            if (s.weight < minWeight) s.weight = 0.0f;
            total += s.weight;
        }
        TriMesh::Skin skin;
        skin.weight = {0, 0, 0, 0};
        for (size_t i = 0; i < shares.size(); ++i) {
            skin.bone[i] = static_cast<uint16_t>(shares[i].bone);
            skin.weight[i] = total > 0.0f ? shares[i].weight / total : (i == 0 ? 1.0f : 0.0f);
        }
        mesh.skin[v] = skin;
    }
}

}  // namespace meshkit
