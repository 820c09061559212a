#include "tools/uiart/AtlasPacker.h"

#include <algorithm>
#include <numeric>

namespace tools {

bool AtlasPacker::TryPack(const std::vector<std::pair<int, int>>& sizes, int width, int height,
                          std::vector<Placement>& out) const {
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Tallest first, then widest, then by index so equal sizes keep a fixed order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sizes[a].second != sizes[b].second) return sizes[a].second > sizes[b].second;
        return sizes[a].first > sizes[b].first;
    });
    std::vector<int> skyline(static_cast<size_t>(width), 0);
    out.assign(sizes.size(), Placement{});
    for (size_t idx : order) {
        const int w = sizes[idx].first + 2 * Gutter, h = sizes[idx].second + 2 * Gutter;
        if (w > width || h > height) return false;
        int bestX = -1, bestY = 0;
        for (int x = 0; x + w <= width; ++x) {
            // Only positions where the skyline steps can be better than their neighbours.
            if (x > 0 && skyline[static_cast<size_t>(x)] == skyline[static_cast<size_t>(x - 1)]) continue;
            const int y = *std::max_element(skyline.begin() + x, skyline.begin() + x + w);
            if (y + h > height) continue;
            if (bestX < 0 || y < bestY) bestX = x, bestY = y;
        }
        if (bestX < 0) return false;
        std::fill(skyline.begin() + bestX, skyline.begin() + bestX + w, bestY + h);
        out[idx] = Placement{bestX + Gutter, bestY + Gutter};
    }
    return true;
}

bool AtlasPacker::Pack(const std::vector<std::pair<int, int>>& sizes, std::vector<Placement>& out, int& width,
                       int& height) const {
    // Candidate sizes by area, wider before taller at equal area (landscape atlases pack the
    // wide logo and bars better).
    std::vector<std::pair<int, int>> candidates;
    for (int w = 64; w <= MaxSize; w *= 2)
        for (int h = 64; h <= MaxSize; h *= 2)
            if (h <= w * 2 && w <= h * 2) candidates.push_back({w, h});
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        const long aa = static_cast<long>(a.first) * a.second, bb = static_cast<long>(b.first) * b.second;
        if (aa != bb) return aa < bb;
        return a.first > b.first;
    });
    for (const auto& [w, h] : candidates)
        if (TryPack(sizes, w, h, out)) {
            width = w, height = h;
            return true;
        }
    return false;
}

}  // namespace tools
