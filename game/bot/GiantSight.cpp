#include "game/bot/GiantSight.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

constexpr int kBodyPoints = 5;  // feet, head and three between: enough for a body several storeys tall

}  // namespace

bool GiantSight::InView(const Camera& view, const Vector3& point, float margin) {
    const Vector3 v = view.WorldToViewportPoint(point);
    return v.z > view.nearClipPlane && v.z < view.farClipPlane && v.x >= margin && v.x <= 1.f - margin &&
           v.y >= margin && v.y <= 1.f - margin;
}

bool GiantSight::BodyInView(const Camera& view, const Vector3& feet, float height, float margin) {
    for (int k = 0; k < kBodyPoints; ++k)
        if (InView(view, feet + Vector3(0, height * static_cast<float>(k) / (kBodyPoints - 1), 0), margin)) return true;
    return false;
}

float GiantSight::HeightOf(GameObject* giant) {
    const float feet = giant->transform()->position().y;
    float top = -1e9f;
    for (MeshRenderer* r : giant->GetComponentsInChildren<MeshRenderer>()) top = std::max(top, r->bounds().max().y);
    return top > feet + 0.5f ? top - feet : kDefaultHeight;
}

float GiantSight::CachedHeight(GameObject* giant) {
    for (const Height& h : heights_)
        if (h.giant.get() == giant) return h.metres;
    heights_.push_back({Ref<GameObject>(giant), HeightOf(giant)});
    return heights_.back().metres;
}

void GiantSight::Look(const Camera* view, const Vector3& player, bool groundShakes, double now) {
    const float dt = lastLook_ < 0 ? 0.f : static_cast<float>(std::max(0.0, now - lastLook_));
    lastLook_ = now;
    for (Known& k : known_) k.inView = false;
    if (view) {
        for (GameObject* g : FindGameObjectsWithTag("Main SH")) {
            if (!g->activeInHierarchy()) continue;
            const Vector3 feet = g->transform()->position();
            if (!BodyInView(*view, feet, CachedHeight(g))) continue;
            auto it = std::find_if(known_.begin(), known_.end(), [&](const Known& k) { return k.giant.get() == g; });
            if (it == known_.end()) {
                known_.push_back({Ref<GameObject>(g)});
                it = known_.end() - 1;
            }
            it->position = feet;
            it->seenAt = now;
            it->inView = true;
            met_ = true;
        }
    }
    for (auto it = known_.begin(); it != known_.end();) {
        Known& k = *it;
        if (k.inView) {
            ++it;
            continue;
        }
        // Out of view it follows the player, as the ones seen so far always have.
        Vector3 to = player - k.position;
        to.y = 0;
        const float left = to.magnitude() - kReach;
        if (left > 0 && dt > 0) k.position = k.position + to * (std::min(left, kPace * dt) / to.magnitude());
        // Looked at where it should be and it is not there; or long unseen with the ground still.
        // A giant that just left by a screen edge is moved on inward by the model above: only
        // a spot well inside the picture, a moment after, counts as looked at.
        const float height = k.giant ? CachedHeight(k.giant.get()) : kDefaultHeight;
        const bool missing = view && now - k.seenAt > kMissingAfter && BodyInView(*view, k.position, height, kLookedAt);
        const bool forgotten = !groundShakes && now - k.seenAt > kForgetAfter;
        if (missing || forgotten) it = known_.erase(it);
        else ++it;
    }
}

void GiantSight::Clear() {
    known_.clear();
    heights_.clear();
    lastLook_ = -1;
    met_ = false;
}

std::vector<Vector3> GiantSight::Positions() const {
    std::vector<Vector3> out;
    out.reserve(known_.size());
    for (const Known& k : known_) out.push_back(k.position);
    return out;
}
