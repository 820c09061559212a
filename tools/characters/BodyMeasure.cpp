/*
 * Takes a mesh apart by vertex owner to find the extents of the body, head and left hand, then
 * makes a second pass for the neck, whose slice depends on the chin and head width found in the
 * first. Text turns the stored sizes into ratios for reading.
 */
#include "tools/characters/BodyMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace characters {

BodyMeasure BodyMeasure::Of(const HumanoidRig& rig, const meshkit::TriMesh& mesh) {
    BodyMeasure m;
    // Owners must match positions one to one; otherwise the zero defaults are returned.
    if (mesh.owners.size() != mesh.positions.size() || mesh.positions.empty()) return m;
    const int head = rig.Bone("Head"), hand = rig.Bone("LeftHand");
    float lo = 1e9f, hi = -1e9f, chin = 1e9f, crown = -1e9f, hx0 = 1e9f, hx1 = -1e9f;
    engine::Vector3 f0(1e9f, 1e9f, 1e9f), f1(-1e9f, -1e9f, -1e9f);
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const engine::Vector3& p = mesh.positions[i];
        lo = std::min(lo, p.y), hi = std::max(hi, p.y);
        if (mesh.owners[i] == head) {
            chin = std::min(chin, p.y), crown = std::max(crown, p.y);
            hx0 = std::min(hx0, p.x), hx1 = std::max(hx1, p.x);
        } else if (mesh.owners[i] == hand) {
            f0 = engine::Vector3(std::min(f0.x, p.x), std::min(f0.y, p.y), std::min(f0.z, p.z));
            f1 = engine::Vector3(std::max(f1.x, p.x), std::max(f1.y, p.y), std::max(f1.z, p.z));
        }
    }
    m.bodyHeight = hi - lo;
    m.headHeight = crown - chin;
    m.headWidth = hx1 - hx0;
    // With no hand vertices the box stays inverted and its edges negative, so the 0.0f keeps
    // fistSize at zero.
    m.fistSize = std::max({f1.x - f0.x, f1.y - f0.y, f1.z - f0.z, 0.0f});
    // The neck slice: halfway between the neck joint and the chin, within the head's width so
    // the shoulders' slopes at that height count only where they meet the neck.
    const float y = 0.5f * (rig.At("Neck").y + chin), band = 0.01f * rig.H();
    float nx0 = 1e9f, nx1 = -1e9f;
    for (const engine::Vector3& p : mesh.positions)
        if (std::fabs(p.y - y) < band && std::fabs(p.x) < 0.5f * m.headWidth)
            nx0 = std::min(nx0, p.x), nx1 = std::max(nx1, p.x);
    // An empty band leaves nx1 below nx0, which gives zero instead of a huge negative width.
    m.neckWidth = nx1 > nx0 ? nx1 - nx0 : 0.0f;
    return m;
}

std::string BodyMeasure::Text() const {
    char buf[160];
    // A zero or negative divisor gives 0, so an empty measure still prints.
    auto ratio = [](float a, float b) { return b > 0 ? a / b : 0.0f; };
    std::snprintf(buf, sizeof buf, "head/body %.3f, neck/head %.2f, fist/head %.2f", ratio(headHeight, bodyHeight),
                  ratio(neckWidth, headWidth), ratio(fistSize, headHeight));
    return buf;
}

}  // namespace characters
