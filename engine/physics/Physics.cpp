/*
 * Checks the arguments of physics calls and hands the work to the shared PhysicsWorld. Ray and
 * sphere casts turn origin, direction and distance into an end point, overlaps build a temporary
 * Bullet shape, and both pack the mask and trigger choice into a QueryFilter. Input that fails a
 * check gives an empty result, usually with an error in the log. Gravity, layer pairs and the
 * trigger default live in PhysicsSettings, so they can be set before a world exists. Counters and
 * debug lines ask for an existing world and come back empty without one.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/backend/BulletConvert.h"
#include "engine/physics/backend/PhysicsWorld.h"

namespace engine {

using physics_detail::PhysicsWorld;
using physics_detail::ToBt;

namespace {

// Longer rays lose Bullet's single precision without reaching anything a level holds.
constexpr float kMaxQueryDistance = 100000.f;
// Gates DebugLines only; the simulation and the queries here don't read it.
bool g_debugDraw = false;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// UseGlobal is resolved here, at the time of the query, so a later SetQueriesHitTriggers affects
// only later queries. A choice other than Collide or UseGlobal leaves triggers out.
PhysicsWorld::QueryFilter Filter(LayerMask mask, QueryTriggerInteraction triggers) {
    PhysicsWorld::QueryFilter f;
    f.mask = mask;
    f.triggers = triggers == QueryTriggerInteraction::Collide ||
                 (triggers == QueryTriggerInteraction::UseGlobal && PhysicsSettings::Current().queriesHitTriggers);
    return f;
}

// The far end of a ray, or false (and a diagnostic for bad input) when there is nothing to cast.
bool RayEnd(const char* query, const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& end) {
    // Only NaN is refused for the distance. Infinity is a valid way to ask for an unlimited ray
    // and is cut to kMaxQueryDistance below.
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        Diag::Error(std::string("Physics.") + query + ": refused a non-finite origin, direction or distance");
        return false;
    }
    float len = direction.magnitude();
    // A direction of almost no length, or a distance of zero or less, counts as a plain miss and
    // logs nothing.
    if (len < 1e-12f || maxDistance <= 0) return false;
    // Dividing by the length means callers needn't normalise the direction. With direction (0, 0,
    // 2) and maxDistance 10 the factor is 10 / 2 = 5, so the end lies 10 m along z.
    end = origin + direction * (std::min(maxDistance, kMaxQueryDistance) / len);
    return true;
}

// The far end of a sphere cast, or false (and a diagnostic for bad input) when there is none.
bool SweepEnd(const char* query, const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
              Vector3& end) {
    // The ray is checked first, so a cast with nowhere to go returns silently even if its radius
    // is bad too.
    if (!RayEnd(query, origin, direction, maxDistance, end)) return false;
    // Written as a negated comparison so that NaN fails it as well as zero and negative radii.
    if (!(radius > 0) || !std::isfinite(radius)) {
        Diag::Error(std::string("Physics.") + query + ": radius must be positive");
        return false;
    }
    return true;
}

// Receives Bullet's debug drawing callbacks and stores each segment as a DebugLine instead of
// drawing it. Text is dropped.
class LineCollector final : public btIDebugDraw {
public:
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        lines.push_back({physics_detail::FromBt(from), physics_detail::FromBt(to), Color(color.x(), color.y(), color.z())});
    }
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar, int, const btVector3& color) override {
        // Bullet's own distance argument is ignored; each contact normal gets a fixed length of
        // 0.2.
        drawLine(point, point + normal * 0.2f, color);
    }
    void reportErrorWarning(const char* text) override { Diag::Warning(std::string("physics debug view: ") + text); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mode_ = mode; }
    int getDebugMode() const override { return mode_; }
    std::vector<DebugLine> lines;

private:
    // Bullet asks getDebugMode what to draw, so these flags decide what ends up in lines.
    int mode_ = DBG_DrawWireframe | DBG_DrawContactPoints | DBG_DrawConstraints;
};

}  // namespace

Vector3 Physics::gravity() { return PhysicsSettings::Current().gravity; }

// The setting is stored before the world is told, so ApplyGravity can pick up the new value. A
// refused value leaves the old gravity in force.
void Physics::SetGravity(const Vector3& g) {
    if (!Finite(g)) {
        Diag::Error("Physics.gravity: refused a non-finite value");
        return;
    }
    PhysicsSettings::Current().gravity = g;
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->ApplyGravity();
}

bool Physics::queriesHitTriggers() { return PhysicsSettings::Current().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { PhysicsSettings::Current().queriesHitTriggers = value; }

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The settings store which layers do collide, the opposite of this call's flag, so it is
    // inverted here and again in GetIgnoreLayerCollision.
    PhysicsSettings::Current().SetLayersCollide(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    return !PhysicsSettings::Current().LayersCollide(layerA, layerB);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    // Cleared before any check, so a miss or a refused ray can't leave the caller with an old hit.
    hit = {};
    Vector3 end;
    if (!RayEnd("Raycast", origin, direction, maxDistance, end)) return false;
    return PhysicsWorld::Get().RayClosest(ToBt(origin), ToBt(end), Filter(mask, triggers), hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            LayerMask mask, QueryTriggerInteraction triggers) {
    Vector3 end;
    if (!RayEnd("RaycastAll", origin, direction, maxDistance, end)) return {};
    return PhysicsWorld::Get().RayAll(ToBt(origin), ToBt(end), Filter(mask, triggers));
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask mask,
                       QueryTriggerInteraction triggers) {
    hit = {};
    if (!Finite(start) || !Finite(end)) {
        Diag::Error("Physics.Linecast: refused a non-finite point");
        return false;
    }
    // The segment is used exactly as given: neither the distance cap nor the silent zero-length
    // miss of RayEnd applies here.
    return PhysicsWorld::Get().RayClosest(ToBt(start), ToBt(end), Filter(mask, triggers), hit);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, LayerMask mask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, mask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    hit = {};
    Vector3 end;
    if (!SweepEnd("SphereCast", origin, radius, direction, maxDistance, end)) return false;
    return PhysicsWorld::Get().SphereSweep(ToBt(origin), ToBt(end), radius, Filter(mask, triggers), hit);
}

// Answer i belongs to cast i, and the return value adds up what the world reports for each group.
// Spare entries in hits beyond the number of casts are left untouched.
int Physics::SphereCastBatch(std::span<const SphereCastQuery> casts, std::span<RaycastHit> hits, LayerMask mask,
                             QueryTriggerInteraction triggers) {
    if (hits.size() < casts.size()) {
        // With too little room nothing is cast, but the entries that do exist are cleared so none
        // can be read as a fresh hit.
        for (RaycastHit& h : hits) h = {};
        Diag::Error("Physics.SphereCastBatch: room for " + std::to_string(hits.size()) + " hits given for " +
                    std::to_string(casts.size()) + " casts; nothing was cast");
        return 0;
    }
    if (casts.empty()) return 0;
    const PhysicsWorld::QueryFilter filter = Filter(mask, triggers);
    PhysicsWorld& world = PhysicsWorld::Get();
    // Groups of a few casts at a time keep the requests on the stack; each cast's answer does
    // not depend on the group it was asked in.
    constexpr size_t kGroup = 16;
    PhysicsWorld::SweepRequest requests[kGroup];
    int found = 0;
    for (size_t first = 0; first < casts.size(); first += kGroup) {
        // The last group may be short: 40 casts run as 16, 16 and 8.
        const size_t n = std::min(kGroup, casts.size() - first);
        for (size_t i = 0; i < n; ++i) {
            const SphereCastQuery& q = casts[first + i];
            Vector3 end;
            // The request array is reused between groups, so a refused slot may still hold the
            // previous group's points. Setting its radius to 0 marks it as not to be cast while
            // keeping later casts at their index.
            if (SweepEnd("SphereCastBatch", q.origin, q.radius, q.direction, q.maxDistance, end))
                requests[i] = {ToBt(q.origin), ToBt(end), q.radius};
            else
                requests[i].radius = 0.f;  // refused: comes back empty
        }
        found += world.SphereSweepBatch(std::span(requests, n), filter, hits.subspan(first, n));
    }
    return found;
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, LayerMask mask,
                                           QueryTriggerInteraction triggers) {
    if (!Finite(center) || !Finite(halfExtents)) {
        Diag::Error("Physics.OverlapBox: refused a non-finite centre or size");
        return {};
    }
    // Negative extents count by their size, and flat ones are raised to 0.0001 m so the box keeps
    // some thickness on each axis.
    btVector3 half(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z));
    half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
    btBoxShape box(half);
    // The margin is a fifth of the thinnest half extent, held between 0.0001 and 0.04. A thinnest
    // half extent of 0.1 gives 0.02, while 0.5 would give 0.1 and is cut to 0.04.
    box.setMargin(std::max(1e-4f, std::min(0.04f, 0.2f * half[half.minAxis()])));
    return PhysicsWorld::Get().Overlap(box, ToBt(center, orientation.Normalized()), Filter(mask, triggers), false);
}

// Builds the same box as OverlapBox, so keep the two in step. It passes true as the last argument
// and only tests whether the list is empty.
bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, LayerMask mask,
                       QueryTriggerInteraction triggers) {
    if (!Finite(center) || !Finite(halfExtents)) {
        Diag::Error("Physics.CheckBox: refused a non-finite centre or size");
        return false;
    }
    btVector3 half(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z));
    half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
    btBoxShape box(half);
    box.setMargin(std::max(1e-4f, std::min(0.04f, 0.2f * half[half.minAxis()])));
    return !PhysicsWorld::Get().Overlap(box, ToBt(center, orientation.Normalized()), Filter(mask, triggers), true).empty();
}

// Unlike a sphere cast, a radius of 0 is accepted here and raised to 0.0001 m, which makes it a
// point test. Negative radii are refused.
std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                              QueryTriggerInteraction triggers) {
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
        Diag::Error("Physics.OverlapSphere: refused a bad centre or radius");
        return {};
    }
    btSphereShape sphere(std::max(radius, 1e-4f));
    return PhysicsWorld::Get().Overlap(sphere, ToBt(center, Quaternion::identity()), Filter(mask, triggers), false);
}

bool Physics::CheckSphere(const Vector3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers) {
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
        Diag::Error("Physics.CheckSphere: refused a bad centre or radius");
        return false;
    }
    btSphereShape sphere(std::max(radius, 1e-4f));
    return !PhysicsWorld::Get().Overlap(sphere, ToBt(center, Quaternion::identity()), Filter(mask, triggers), true).empty();
}

// The negated comparison also stops NaN, and the second test stops infinity, before either can
// reach the step.
void Physics::Simulate(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) {
        Diag::Error("Physics.Simulate: the step must be a positive number of seconds");
        return;
    }
    PhysicsWorld::Get().Step(dt);
}

int Physics::bodyCount() {
    PhysicsWorld* w = PhysicsWorld::Existing();
    return w ? w->bodyCount() : 0;
}

int Physics::colliderCount() {
    PhysicsWorld* w = PhysicsWorld::Existing();
    return w ? w->colliderCount() : 0;
}

PhysicsStats Physics::stats() {
    PhysicsWorld* w = PhysicsWorld::Existing();
    return w ? w->stats() : PhysicsStats{};
}

bool Physics::debugDrawEnabled() { return g_debugDraw; }
void Physics::SetDebugDrawEnabled(bool on) { g_debugDraw = on; }

std::vector<DebugLine> Physics::DebugLines() {
    PhysicsWorld* w = PhysicsWorld::Existing();
    if (!w || !g_debugDraw) return {};
    return w->DebugLines();
}

namespace physics_detail {

// The collector lives on the stack, so it must be detached before returning or the Bullet world
// would keep a dangling pointer. The explicit move is needed because a member of a local isn't
// moved out automatically.
std::vector<DebugLine> PhysicsWorld::DebugLines() {
    RefreshStructure();
    LineCollector drawer;
    world_->setDebugDrawer(&drawer);
    world_->debugDrawWorld();
    world_->setDebugDrawer(nullptr);
    return std::move(drawer.lines);
}

}  // namespace physics_detail

}  // namespace engine
