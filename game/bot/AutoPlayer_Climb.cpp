// Where the navigation mesh ends short of a raised target (a narrow flight of stairs it left
// out, say), the bot looks at the ground about the target as a player does: where there is a
// floor to stand on with room for the body above it, and which neighbouring spots are no more
// than a step apart. A breadth-first walk over those spots from the player's feet finds the way
// up; the mesh takes over again once the player stands on the target's floor. Stranded up there
// afterwards, the same look finds the way back down.
#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/navigation/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneModule.h"
#include "game/bot/AutoPlayer.h"
#include "game/mission/GameManagerAndUI.h"

using namespace engine;

namespace {

constexpr float kCell = 0.25f;       // m between the spots looked at: under a stair tread
constexpr float kAround = 12.f;      // m looked at on each side of the target
constexpr float kMaxSide = 40.f;     // m, the widest square looked at
constexpr float kStep = 0.45f;       // m, the highest step between neighbouring spots
constexpr float kHeadroom = 1.9f;    // m of room the body needs above a spot
constexpr float kBody = 0.35f;       // m, the radius kept clear at the body's middle

}  // namespace

bool AutoPlayer::FindClimb(const Vector3& from, const Vector3& goal, std::vector<Vector3>& out, bool down) const {
    // Up: about the goal. Down: about the player, to the nearest floor well below that is on the
    // mesh.
    const Vector3 centre = down ? from : goal;
    float x0 = centre.x - kAround, x1 = centre.x + kAround, z0 = centre.z - kAround, z1 = centre.z + kAround;
    x0 = std::min(x0, from.x - 2.f);
    x1 = std::max(x1, from.x + 2.f);
    z0 = std::min(z0, from.z - 2.f);
    z1 = std::max(z1, from.z + 2.f);
    if (x1 - x0 > kMaxSide || z1 - z0 > kMaxSide) return false;
    const int nx = static_cast<int>((x1 - x0) / kCell) + 1, nz = static_cast<int>((z1 - z0) / kCell) + 1;
    // Looked at from just over the target's floor, under any roof above it.
    const float top = (down ? from.y : std::max(from.y, goal.y)) + kHeadroom + 0.5f;
    const float bottom = down ? from.y - 6.f : std::min(from.y, goal.y);
    const LayerMask ground = Physics::kDefaultRaycastLayers;
    std::vector<float> height(static_cast<size_t>(nx * nz), -1e9f);
    auto at = [&](int i, int k) { return Vector3(x0 + i * kCell, 0, z0 + k * kCell); };
    for (int k = 0; k < nz; ++k) {
        for (int i = 0; i < nx; ++i) {
            const Vector3 p = at(i, k);
            // The first floor under the eye that is part of the level's build, not a body (the
            // player's own limbs, passers-by, a car).
            const RaycastHit* floor = nullptr;
            const std::vector<RaycastHit> hits =
                Physics::RaycastAll(Vector3(p.x, top, p.z), Vector3(0, -1, 0), top - bottom + 1.f, ground,
                                    QueryTriggerInteraction::Ignore);
            for (const RaycastHit& h : hits) {
                if (h.rigidbody) continue;
                floor = &h;
                break;
            }
            if (!floor || floor->normal.y < 0.7f) continue;
            const RaycastHit& hit = *floor;
            const Vector3 middle(p.x, hit.point.y + 1.0f, p.z);
            bool room = true;
            for (Collider* c : Physics::OverlapSphere(middle, kBody, ground, QueryTriggerInteraction::Ignore)) {
                if (!c->attachedRigidbody()) room = false;  // the level's build; bodies move away
            }
            if (room) height[static_cast<size_t>(k * nx + i)] = hit.point.y;
        }
    }
    // Keep off the edges: a spot counts only with floor a step away all round it for two spots,
    // so the way runs down the middle of a flight, not along its drop.
    std::vector<float> inner(height.size(), -1e9f);
    for (int k = 2; k + 2 < nz; ++k)
        for (int i = 2; i + 2 < nx; ++i) {
            const float h = height[static_cast<size_t>(k * nx + i)];
            if (h < -1e8f) continue;
            bool ok = true;
            for (int dk = -2; dk <= 2 && ok; ++dk)
                for (int di = -2; di <= 2 && ok; ++di) {
                    const float n = height[static_cast<size_t>((k + dk) * nx + i + di)];
                    ok = n > -1e8f && std::abs(n - h) <= kStep * (std::abs(di) + std::abs(dk));
                }
            if (ok) inner[static_cast<size_t>(k * nx + i)] = h;
        }
    auto cellOf = [&](const Vector3& p, int& i, int& k) {
        i = static_cast<int>(std::lround((p.x - x0) / kCell));
        k = static_cast<int>(std::lround((p.z - z0) / kCell));
        return i >= 0 && k >= 0 && i < nx && k < nz;
    };
    int si, sk;
    if (!cellOf(from, si, sk)) return false;
    std::vector<int> cameFrom(height.size(), -2);
    std::deque<int> open;
    // The player's own body stands on the first spots: start from any floor about the feet.
    for (int dk = -2; dk <= 2; ++dk)
        for (int di = -2; di <= 2; ++di) {
            const int i = si + di, k = sk + dk;
            if (i < 0 || k < 0 || i >= nx || k >= nz) continue;
            const int c = k * nx + i;
            if (height[c] < -1e8f || std::abs(height[c] - from.y) > kStep) continue;
            cameFrom[c] = -1;
            open.push_back(c);
        }
    int reached = -1;
    int meshTries = 0;
    while (!open.empty() && reached < 0) {
        const int c = open.front();
        open.pop_front();
        const int i = c % nx, k = c / nx;
        const Vector3 p = at(i, k);
        if (!down && std::hypot(p.x - goal.x, p.z - goal.z) < 1.0f && std::abs(height[c] - goal.y) < 0.5f) {
            reached = c;
            break;
        }
        if (down && height[c] < from.y - 1.5f && meshTries < 24) {
            ++meshTries;
            // Down on the mesh again; from there the mesh's way on (or the straight one where it
            // stops short, as through a doorway) takes over.
            NavMeshHit onMesh;
            if (NavMesh::SamplePosition(Vector3(p.x, height[c], p.z), onMesh, 0.5f, NavMesh::AllAreas)) {
                reached = c;
                break;
            }
        }
        const int di[4] = {1, -1, 0, 0}, dk[4] = {0, 0, 1, -1};
        for (int n = 0; n < 4; ++n) {
            const int a = i + di[n], b = k + dk[n];
            if (a < 0 || b < 0 || a >= nx || b >= nz) continue;
            const int d = b * nx + a;
            if (cameFrom[d] != -2 || inner[d] < -1e8f || std::abs(height[d] - height[c]) > kStep) continue;
            cameFrom[d] = c;
            open.push_back(d);
        }
    }
    if (reached < 0) return false;
    std::vector<Vector3> cells;
    for (int c = reached; c >= 0; c = cameFrom[c]) {
        Vector3 p = at(c % nx, c / nx);
        p.y = height[c];
        cells.push_back(p);
    }
    std::reverse(cells.begin(), cells.end());
    // Corners only where the way turns or climbs.
    out.clear();
    out.push_back(from);
    for (size_t n = 1; n + 1 < cells.size(); ++n) {
        const Vector3 a = cells[n] - cells[n - 1], b = cells[n + 1] - cells[n];
        if (std::abs(a.x - b.x) > 1e-3f || std::abs(a.z - b.z) > 1e-3f) out.push_back(cells[n]);
    }
    if (down) {
        out.push_back(cells.back());
        return true;
    }
    out.push_back(goal);
    return true;
}
