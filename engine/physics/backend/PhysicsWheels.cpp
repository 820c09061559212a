// Ray-cast suspension and slip-curve tyres. Forces are worked out per wheel before the step
// from the body's velocity at the contact point. Grip that would do more than stop the
// contact point within one step is cut back to that, shared between the grounded wheels, so
// the explicit forces stay stable at 50 Hz and a braked vehicle holds still on a slope.
#include "engine/physics/backend/PhysicsWheels.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/backend/BulletConvert.h"
#include "engine/physics/backend/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {
namespace {

float Sign(float v) { return v < 0 ? -1.f : 1.f; }

// Share of the contact point's present speed that grip and damping take away in one step; all
// of it would make the corners of a body fight each other through its rotation. Gravity and the
// drive are always countered in full, so a held vehicle does not creep.
constexpr float kRelax = 0.3f;

Rigidbody* BodyOf(WheelCollider* w) {
    Rigidbody* rb = w->GetComponentInParent<Rigidbody>();
    return rb && rb->proxy() ? rb : nullptr;
}

}  // namespace

void WheelSim::ApplyForces(PhysicsWorld& world, const std::vector<WheelCollider*>& wheels, float dt) {
    if (wheels.empty()) return;
    const PhysicsSettings& settings = PhysicsSettings::Current();
    // Grounded wheels per body from the last step share the stopping work.
    std::vector<std::pair<BodyProxy*, int>> grounded;
    auto countFor = [&](BodyProxy* b) -> int& {
        for (auto& e : grounded)
            if (e.first == b) return e.second;
        grounded.emplace_back(b, 0);
        return grounded.back().second;
    };
    for (WheelCollider* w : wheels) {
        Rigidbody* rb = BodyOf(w);
        if (!rb) continue;
        int& n = countFor(rb->proxy());
        if (w->sim().grounded || !w->sim().hasPose) ++n;
    }
    for (auto& b : world.bodies_) b->wheelCount = 0;

    for (WheelCollider* w : wheels) {
        WheelCollider::SimState& sim = w->sim();
        if (!w->isActiveAndEnabled()) continue;
        Rigidbody* rb = BodyOf(w);
        BodyProxy* body = rb ? rb->proxy() : nullptr;
        if (body && body->wheelCount++ == 0 && !body->applied.isKinematic &&
            body->body->getActivationState() != DISABLE_DEACTIVATION)
            body->body->forceActivationState(DISABLE_DEACTIVATION);

        const Transform& t = *w->transform();
        float radius = std::max(1e-3f, w->radius);
        float susp = std::max(0.f, w->suspensionDistance);
        Vector3 up = t.up();
        Vector3 top = t.TransformPoint(w->center);
        float reach = susp + radius;

        PhysicsWorld::QueryFilter filter;
        int layer = body ? body->applied.layer : w->gameObject()->layer();
        filter.mask = LayerMask(settings.collisionMask[static_cast<size_t>(std::clamp(layer, 0, 31))]);
        filter.triggers = false;
        filter.excludeBody = body;
        RaycastHit hit;
        bool wasGrounded = sim.grounded;
        float prevCompression = sim.compression;
        bool onGround = world.RayClosest(ToBt(top), ToBt(top - up * reach), filter, hit);
        sim.hasPose = true;
        float inertia = std::max(1e-3f, 0.5f * std::max(0.1f, w->mass) * radius * radius);

        if (!onGround) {
            sim.grounded = false;
            sim.hit = {};
            sim.travel = susp;
            sim.compression = 0;
            // Free spin: motor, brake and the wheel's own damping.
            float torque = w->motorTorque - w->wheelDampingRate * sim.angularVelocity;
            float brake = std::max(0.f, w->brakeTorque);
            float stop = std::fabs(sim.angularVelocity) * inertia / dt;
            torque -= Sign(sim.angularVelocity) * std::min(brake, stop);
            sim.angularVelocity += torque / inertia * dt;
            continue;
        }

        float travel = std::clamp(hit.distance - radius, 0.f, susp);
        float compression = susp - travel;
        bool dynamicBody = body && !body->applied.isKinematic;
        int sharing = dynamicBody ? std::max(1, countFor(body)) : 1;
        // The damper works on the mount's speed now (a difference of last steps' compressions
        // lags a step and rings), and never does more than stop that speed within the step.
        float rate = wasGrounded ? (compression - prevCompression) / dt : 0.f;
        float damperCap = 1e30f;
        if (dynamicBody) {
            btRigidBody& rbody = *body->body;
            btVector3 relMount = ToBt(top) - rbody.getCenterOfMassPosition();
            rate = -Vector3::Dot(FromBt(rbody.getVelocityInLocalPoint(relMount)), up);
            float meffUp = 1.f / std::max(1e-6f, rbody.computeImpulseDenominator(ToBt(top), ToBt(up)));
            damperCap = kRelax * std::fabs(rate) * meffUp / (dt * sharing);
        }
        float target = std::clamp(w->suspensionSpring.targetPosition, 0.f, 1.f) * susp;
        float damping = std::clamp(w->suspensionSpring.damper * rate, -damperCap, damperCap);
        float force = w->suspensionSpring.spring * (compression - target) + damping;
        // Past the end of its travel the wheel is a stiff stop, not a spring.
        float bottomOut = radius - hit.distance;
        if (bottomOut > 0) force += 10.f * w->suspensionSpring.spring * bottomOut + damping;
        force = std::max(0.f, force);

        sim.grounded = true;
        sim.travel = travel;
        sim.compression = compression;
        WheelHit& wh = sim.hit;
        wh = {};
        wh.point = hit.point;
        wh.normal = hit.normal;
        wh.collider = hit.collider;
        wh.force = force;

        Vector3 n = hit.normal.sqrMagnitude() > 0 ? hit.normal : up;
        Vector3 heading = Quaternion::AngleAxis(w->steerAngle, up) * t.forward();
        Vector3 fwd = (heading - n * Vector3::Dot(heading, n));
        fwd = fwd.sqrMagnitude() > 1e-12f ? fwd.normalized() : t.forward();
        Vector3 side = Vector3::Cross(n, fwd);
        wh.forwardDir = fwd;
        wh.sidewaysDir = side;

        if (!body || body->applied.isKinematic) {
            sim.angularVelocity = 0;
            continue;
        }
        btRigidBody& rbody = *body->body;
        btVector3 com = rbody.getCenterOfMassPosition();
        btVector3 rel = ToBt(hit.point) - com;
        Vector3 v = FromBt(rbody.getVelocityInLocalPoint(rel));
        float vf = Vector3::Dot(v, fwd);
        float vs = Vector3::Dot(v, side);
        float meffF = 1.f / std::max(1e-6f, rbody.computeImpulseDenominator(ToBt(hit.point), ToBt(fwd)));
        float meffS = 1.f / std::max(1e-6f, rbody.computeImpulseDenominator(ToBt(hit.point), ToBt(side)));
        Vector3 g = body->applied.useGravity ? settings.gravity : Vector3{0, 0, 0};

        // Longitudinal: drive, and a brake that stops the contact point but never reverses it.
        float drive = w->motorTorque / radius;
        float mass = 1.f / std::max(1e-9f, rbody.getInvMass());
        float share = mass / static_cast<float>(sharing);
        float stopF = -kRelax * vf * meffF / (dt * sharing) - Vector3::Dot(g, fwd) * share - drive;
        float brake = std::max(0.f, w->brakeTorque) / radius;
        float fx = drive + std::clamp(stopF, -brake, brake);

        // Lateral: slip against rolling speed; at walking pace the tyre holds like static friction.
        float slipS = vs / std::max(std::fabs(vf), 1.f);
        const WheelFrictionCurve& sc = w->sidewaysFriction;
        float gripCurve = sc.Evaluate(std::fabs(slipS));
        float low = Mathf::Clamp01(1.f - std::fabs(vf) / 2.f);
        float gripS = std::max(0.f, sc.stiffness) * force * Mathf::Lerp(gripCurve, sc.extremumValue, low);
        float fy = std::clamp(-kRelax * vs * meffS / (dt * sharing) - Vector3::Dot(g, side) * share, -gripS, gripS);

        // Grip limits: past the forward peak the wheel spins or locks and grip falls off.
        const WheelFrictionCurve& fc = w->forwardFriction;
        float peakF = std::max(0.f, fc.stiffness) * force * std::max(1e-4f, fc.extremumValue);
        float ratio = peakF > 0 ? std::fabs(fx) / peakF : (std::fabs(fx) > 0 ? 10.f : 0.f);
        float slipF = Sign(fx) * fc.extremumSlip * ratio;
        if (ratio > 1) fx = Sign(fx) * std::max(0.f, fc.stiffness) * force * fc.Evaluate(std::fabs(slipF));
        // Both directions share one friction ellipse.
        float peakS = std::max(0.f, sc.stiffness) * force * std::max(1e-4f, sc.extremumValue);
        if (peakF > 0 && peakS > 0) {
            float k = (fx / peakF) * (fx / peakF) + (fy / peakS) * (fy / peakS);
            if (k > 1) {
                float scale = 1.f / std::sqrt(k);
                fx *= scale;
                fy *= scale;
            }
        } else {
            fx = fy = 0;
        }
        wh.forwardSlip = slipF;
        wh.sidewaysSlip = slipS;
        sim.angularVelocity = (vf + slipF * std::max(std::fabs(vf), 1.f) * (ratio > 1 ? 1.f : 0.f)) / radius;

        Vector3 total = fwd * fx + side * fy + up * force;
        rbody.applyForce(ToBt(total), rel);
        rbody.activate(true);
    }
}

void WheelSim::UpdatePoses(PhysicsWorld&, const std::vector<WheelCollider*>& wheels, float dt) {
    for (WheelCollider* w : wheels) {
        auto& sim = w->sim();
        sim.spinAngle = std::fmod(sim.spinAngle + sim.angularVelocity * dt * Mathf::Rad2Deg, 360.f);
    }
}

}  // namespace engine::physics_detail
