// Locomotion: the movement input and its frame-step tests (crouch, ground, wall, jump, roll, run),
// turning, the physics-step movement with slope sliding and step climbing, and root motion.
#include "engine/animation/AnimatorHash.h"
#include "engine/core/Mathf.h"
#include "game/input/VelInput.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Weapon.h"

namespace {
// Animator parameters set every frame go by id, hashed when this file is compiled.
consteval int Param(std::string_view name) { return engine::AnimatorStringToHash(name); }
}  // namespace

using namespace engine;

namespace {

// Eases a value toward a target at a rate per second (the step is clamped so it never overshoots).
float Toward(float value, float target, float rate, float dt) { return Mathf::Lerp(value, target, rate * dt); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frame-step pieces of Inputs, in their order

void ThirdPersonController::MovementInput() {
    HorizontalX = Mathf::Clamp(VelInput::GetAxis(VelInput::Axis::MoveHorizontal), -1.f, 1.f);
    VerticalY = Mathf::Clamp(VelInput::GetAxis(VelInput::Axis::MoveVertical), -1.f, 1.f);
    if (MyCamera) {
        // Dropping x and z and normalising leaves the turn about the vertical. A camera at yaw 90
        // and pitch 30 has y = w = 0.683, which normalises to 0.707 each, a pure yaw of 90
        // degrees.
        Quaternion q = MyCamera->transform()->rotation();
        q.x = 0.f;
        q.z = 0.f;
        DesiredCameraRotation = q.Normalized();
    }
}

void ThirdPersonController::CrouchInput() {
    // On the ground, not running and not driving, holding the button keeps the crouch and
    // releasing it ends it. Otherwise the flag keeps its value here, and JumpInput or RunInput may
    // clear it.
    const bool free = IsGrounded && !IsRunning && !IsDriving;
    if (free && VelInput::GetButtonDown(VelInput::Buttons::CrouchButton)) IsCrouched = !IsCrouched;
    if (free && VelInput::GetButton(VelInput::Buttons::CrouchButton)) IsCrouched = true;
    if (free && VelInput::GetButtonUp(VelInput::Buttons::CrouchButton)) IsCrouched = false;
    if (anim) anim->SetBool(Param("crouched"), IsCrouched);
}

void ThirdPersonController::GroundCheck() {
    Transform* t = transform();
    // With the default sizes the box spans 1 m above to 1 m below the body's origin and is 0.2 m
    // wide, turned with the body.
    const Vector3 centre = t->position() + t->up() * GroundCheckHeighOfsset;
    const Vector3 half(GroundCheckRadious, GroundCheckSize, GroundCheckRadious);
    // A yes/no: the query that stops at the first collider found.
    const bool touching = Physics::CheckBox(centre, half, t->rotation(), WhatIsGround);
    // IsJumping overrules the contact. The tall box still overlaps the floor just after take-off
    // and would otherwise ground the body again at once.
    IsGrounded = touching && !IsJumping;
}

void ThirdPersonController::WallCheck() {
    Transform* t = transform();
    // The ray starts 1 m up, so obstacles lower than that do not count as walls. While the flag is
    // set Movement does not raise the speed factor, which leaves the easing toward 0 here
    // unopposed.
    if (Physics::Raycast(t->position() + t->up(), DirectionForward(), 0.6f, WhatIsGround)) {
        WallInFront = true;
        VelocityMultiplier = Toward(VelocityMultiplier, 0.f, 5.f, Time::deltaTime());
    } else {
        WallInFront = false;
    }
}

void ThirdPersonController::JumpInput() {
    if (!VelInput::GetButtonDown(VelInput::Buttons::JumpButton)) return;
    if (!IsGrounded || IsJumping || IsRolling || IsDriving) return;
    // The default JumpForce of 2.5 gives an impulse of 500 N s.
    if (rb) rb->AddForce(transform()->up() * (200.f * JumpForce), ForceMode::Impulse);
    // Cleared at once instead of at the next GroundCheck, so RollInput, which follows in the same
    // frame, refuses to start a roll.
    IsGrounded = false;
    IsCrouched = false;
    IsJumping = true;
    Invoke("_disablejump", 0.5f);
}

void ThirdPersonController::RollInput() {
    if (!VelInput::GetButtonDown(VelInput::Buttons::RollButton)) return;
    if (!IsGrounded || IsRolling) return;
    // Only the trigger is set here; IsRolling goes up when roll is called by name. The scheduled
    // _disableroll lowers that flag after 1 s even if rollout has not run, and touches nothing
    // else.
    if (anim) anim->SetTrigger("roll");
    Invoke("_disableroll", 1.f);
}

void ThirdPersonController::RunInput() {
    const bool held = VelInput::GetButton(VelInput::Buttons::RunButton);
    if (held) {
        IsRunning = true;
        IsCrouched = false;
    } else {
        IsRunning = false;
    }
    // The animator gets the button state rather than IsRunning, which Movement clears while an
    // unarmed body stands still or attacks. A held button sets IsRunning again on the next call.
    if (anim) anim->SetBool(Param("running"), held);
}

// ---------------------------------------------------------------------------------------------
// Turning (frame step)

void ThirdPersonController::Rotate() {
    if (IsDriving || IsAttacking) return;
    const float dt = Time::deltaTime();
    Transform* body = transform();

    DesiredDirection = Vector3(HorizontalX, 0.f, VerticalY);
    const Vector3 euler = body->eulerAngles();
    float yaw = euler.y;

    if (IsMoving && DirectionTransform) {
        // Input of 0.01 or less on both axes leaves the last direction in place. Otherwise the
        // input's yaw is added to the camera's: pushing right (90 degrees) with the camera at 30
        // gives 120.
        if (Mathf::Abs(HorizontalX) > 0.01f || Mathf::Abs(VerticalY) > 0.01f) {
            // Camera-relative input, kept level with the body.
            Quaternion dir = Quaternion::LookRotation(DesiredDirection) * DesiredCameraRotation;
            // Written first so that up() on the next line reads the axis of dir itself; the second
            // write then tilts that axis onto the body's up.
            DirectionTransform->SetRotation(dir);
            DirectionTransform->SetRotation(Quaternion::FromToRotation(DirectionTransform->up(), body->up()) * dir);
        }
        DirectionTransform->SetPosition(body->position());
        // Turns the short way round by a fraction of the remaining gap. At speed 3 and a 0.02 s
        // frame that is 6 percent, so a gap of 90 degrees closes by 5.4.
        yaw = Mathf::LerpAngle(yaw, DirectionTransform->eulerAngles().y, RotationSpeed * dt);
    }

    // Signed lean toward the desired direction.
    const Vector3 bodyForward = body->forward();
    const Vector3 wanted = DirectionForward();
    float lean = 0.f;
    // A zero-length vector has no angle, so the lean stays 0. Turns to the right are positive:
    // (0,0,1) crossed with (1,0,0) gives (0,1,0), which points along up.
    if (bodyForward.sqrMagnitude() > 1e-10f && wanted.sqrMagnitude() > 1e-10f) {
        lean = Vector3::Angle(bodyForward, wanted);
        if (Vector3::Dot(Vector3::Cross(bodyForward, wanted), body->up()) < 0.f) lean = -lean;
    }

    if (IsMoving && BodyInclination && CanMove && !WallInFront) {
        if (IsGrounded) {
            // Dividing by 180 keeps the target within -1..1; a turn of 90 degrees to the right
            // aims for 0.5. Below 10 degrees a second easing pulls the lean back toward upright.
            BodyRotation = Mathf::LerpAngle(BodyRotation, lean / 180.f, 2.5f * dt);
            if (Mathf::Abs(lean) < 10.f) {
                BodyRotation = Mathf::LerpAngle(BodyRotation, 0.f, 2.f * dt);
                if (DirectionTransform)
                    body->SetRotation(Quaternion::Lerp(body->rotation(), DirectionTransform->rotation(), 3.f * dt));
            }
        } else {
            BodyRotation = Toward(BodyRotation, 0.f, 8.f, dt);
        }
    } else {
        BodyRotation = Toward(BodyRotation, 0.f, 8.f, dt);
    }
    if (anim) anim->SetFloat(Param("bodyrotation"), BodyRotation);

    if (IsArmed && WeaponInUse) {
        // An armed body faces where the camera looks.
        if (!IsRolling) body->SetRotation(Quaternion::Slerp(body->rotation(), DesiredCameraRotation, 15.f * dt));
    } else if (!(RootMotionRotation && RootMotion)) {
        // Uses the angles read at the top, so this write replaces the small-angle easing above and
        // keeps the earlier pitch and roll. When both root motion flags are set, the turn is left
        // to OnAnimatorMove.
        body->SetEulerAngles(Vector3(euler.x, yaw, euler.z));
    }

    SetArmedLayerWeight(IsArmedWeight);
    if (anim) anim->SetBool(Param("armed"), IsArmed);

    // Repeated on each call during a roll because Movement sets CanMove again on every grounded
    // step.
    if (IsRolling) {
        InverseKinematics = false;
        CanMove = false;
        IsArmedWeight = Toward(IsArmedWeight, 0.f, 5.f, dt);
        // A zero vector gives LookRotation no direction, so without input the body rolls the way
        // it already faces.
        if (!(DesiredDirection == Vector3::zero())) {
            // The body rolls toward the input direction.
            Quaternion target = Quaternion::LookRotation(DesiredDirection) * DesiredCameraRotation;
            body->SetRotation(Quaternion::Slerp(body->rotation(), target, 8.f * dt));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Physics step

void ThirdPersonController::Movement() {
    const float dt = Time::deltaTime();
    Transform* body = transform();
    // Must come first: it refreshes GroundAngle for the speed targets below, and the vertical
    // speed it writes is carried through by the velocity writes that follow.
    SlopeSlide();

    if (RootMotion && anim) anim->applyRootMotion = IsGrounded && !IsJumping && !IsRolling;

    // Hysteresis: tiny non-zero input keeps the previous state.
    if (Mathf::Abs(VerticalY) > 0.01f || Mathf::Abs(HorizontalX) > 0.01f) IsMoving = true;
    else if (VerticalY == 0.f && HorizontalX == 0.f) IsMoving = false;

    // The angle has no sign, so a slope slows the body downhill as well as uphill.
    const float ga = GroundAngle;
    if (IsArmed) {
        if (WeaponInUse && !IsDriving && !IsRolling) {
            IsArmedWeight = Toward(IsArmedWeight, 1.f, 5.f, dt);
            const float k = LevelIsMobile() ? 8.f : 4.f;
            if (anim) {
                // On level ground with full forward input, walking settles at 3 x 0.5 = 1.5 and
                // running at 3. Easing from the animator's current value smooths changes of input.
                anim->SetFloat(Param("vertical"),
                               Mathf::Lerp(anim->GetFloat(Param("vertical")), 3.f * VelocityMultiplier * VerticalY, k * dt));
                anim->SetFloat(Param("horizontal"),
                               Mathf::Lerp(anim->GetFloat(Param("horizontal")), 3.f * VelocityMultiplier * HorizontalX, k * dt));
            }
            if (CanMove && IsGrounded && rb)
                rb->SetVelocity(DirectionForward() * (VelocityMultiplier * LevelSpeed()) + body->up() * rb->velocity().y);
            if (!WallInFront && IsGrounded && IsMoving) {
                // On a 30 degree slope running aims for 1 - 30/90 = 0.67 at a rate of 2.75 per
                // second, and walking for 0.5 - 30/400 = 0.425.
                if (IsRunning) VelocityMultiplier = Toward(VelocityMultiplier, 1.f - ga / 90.f, ga / 40.f + 2.f, dt);
                else VelocityMultiplier = Toward(VelocityMultiplier, 0.5f - ga / 400.f, 5.f, dt);
            }
            if (!IsMoving) VelocityMultiplier = Toward(VelocityMultiplier, 0.f, 5.f, dt);
        }
    } else if (!IsDriving) {
        IsArmedWeight = Toward(IsArmedWeight, 0.f, 5.f, dt);
        if (anim) anim->SetFloat(Param("velocity"), VelocityMultiplier);
        if (IsGrounded && CanMove && !IsAttacking && !RootMotion && rb) {
            // Along the facing, the path bends as Rotate turns the body; along the desired
            // direction, travel changes course before the body has finished turning.
            const Vector3 d = CurvedMovement ? body->forward() : DirectionForward();
            rb->SetVelocity(d * (VelocityMultiplier * LevelSpeed()) + body->up() * rb->velocity().y);
        }
        if (!IsMoving || IsAttacking) {
            VelocityMultiplier = Toward(VelocityMultiplier, 0.f, 5.f, dt);
            IsRunning = false;
        } else if (IsRunning) {
            // Unarmed running loses speed faster on slopes: the target is 1.5 on level ground,
            // 0.75 at 30 degrees and 0 at 60.
            if (!WallInFront) VelocityMultiplier = Toward(VelocityMultiplier, 1.5f - ga / 40.f, ga / 40.f + 2.f, dt);
        } else {
            if (!WallInFront) VelocityMultiplier = Toward(VelocityMultiplier, 0.5f - ga / 400.f, 5.f, dt);
        }
    }

    SetArmedLayerWeight(IsArmedWeight);
    if (anim) anim->SetBool(Param("armed"), IsArmed);

    if (IsRolling && !WallInFront) {
        // A roll travels 4 m per second of rolling.
        body->SetPosition(body->position() + body->forward() * (4.f * Time::fixedDeltaTime()));
        // The roll moves the position directly, so a zero factor keeps the velocity writes from
        // adding travel on top, and speed builds up from rest afterwards.
        VelocityMultiplier = 0.f;
    }

    if (IsGrounded) {
        // Also ends a nomove, which therefore lasts no longer than the next grounded step.
        CanMove = true;
    } else {
        // An extra fall of 1 m/s, and a little steering in the air.
        body->SetPosition(body->position() - body->up() * dt);
        // With the default influence of 0.5 and a 0.02 s step this adds 0.001 m/s per step, or
        // 0.05 m/s for each second in the air.
        if (IsMoving && rb) rb->SetVelocity(rb->velocity() + DirectionForward() * (dt * AirInfluenceControll / 10.f));
    }
}

void ThirdPersonController::SlopeSlide() {
    Transform* body = transform();
    RaycastHit hit;
    // The ray reaches 0.7 m below the origin. On a miss, GroundAngle and IsSliding keep their last
    // values.
    if (!Physics::Raycast(body->position() + body->up() * 0.3f, -body->up(), hit, 1.f, WhatIsGround)) return;
    // A zero normal has no angle to measure, so the ground counts as level.
    if (hit.normal.sqrMagnitude() < 1e-10f) {
        GroundAngle = 0.f;
        IsSliding = false;
        return;
    }
    GroundAngle = Vector3::Angle(Vector3::up(), hit.normal);
    if (GroundAngle <= 45.f) {
        IsSliding = false;
        return;
    }
    if (!IsSliding) {
        // The first step on a steep slope only marks it; the fall starts from rest next step.
        SlidingVelocity = 0.f;
        IsSliding = true;
        return;
    }
    // The fall speed is summed here and overwrites the body's own, while x and z stay as they
    // were. With gravity at -9.81 and 0.02 s steps it grows by about 0.2 m/s per step.
    SlidingVelocity += Physics::gravity().y * Time::deltaTime();
    if (rb) {
        Vector3 v = rb->velocity();
        rb->SetVelocity(Vector3(v.x, SlidingVelocity, v.z));
    }
}

void ThirdPersonController::StepCorrect() {
    Transform* body = transform();
    const Vector3 up = body->up();
    const Vector3 ahead = DirectionForward();
    if (IsGrounded && IsMoving && EnableStepCorrection) {
        RaycastHit below;
        // The ray ends 0.5 m below the origin, so a deeper drop gives no hit and the body is not
        // pressed down at a ledge.
        if (Physics::Raycast(body->position() + up * 1.5f + ahead * 0.3f, -up, below, 2.f, WhatIsGround) &&
            below.point.y + 0.05f < body->position().y && rb) {
            // Lower ground ahead: press the body down onto it.
            rb->AddForce(Vector3(0.f, -10.f, 0.f), ForceMode::Impulse);
        }
        RaycastHit step;
        const Vector3 origin = body->position() + up * FootstepHeight + ahead * ForwardStepOffset;
        // With the defaults the ray runs from 0.55 m down to 0.05 m above the origin, so those
        // heights bound the steps it can find.
        const bool found = Physics::Raycast(origin, -up, step, FootstepHeight - StepHeight, WhatIsGround);
        // A miss stores an empty hit; its zero point is what the test further down takes to mean
        // that there is no step to climb.
        Step_Hit = found ? step : RaycastHit{};
        if (found && !AdjustHeight && step.point.y > body->position().y + 0.03f) AdjustHeight = true;
    }
    if (!AdjustHeight || Step_Hit.point == Vector3::zero()) return;
    if (IsGrounded) {
        const Vector3 lift = Step_Hit.point + up * ForwardStepOffset;
        // The share covered grows with the speed factor: walking at 0.5 with a 0.02 s step closes
        // 3 percent of the gap, and a standing body is not lifted.
        body->SetPosition(Vector3::Lerp(body->position(), lift, 3.f * VelocityMultiplier * Time::deltaTime()));
    }
    if (body->position() == Step_Hit.point) AdjustHeight = false;
}

// ---------------------------------------------------------------------------------------------
// Root motion (animation phase)

void ThirdPersonController::OnAnimatorMove() {
    // Movement leaves the velocity alone for an unarmed body while RootMotion is set, so on the
    // ground this method supplies it; armed bodies are driven by Movement instead.
    if (!RootMotion || !IsGrounded || IsJumping || IsArmed || IsDriving || !anim) return;
    anim->updateMode = AnimatorUpdateMode::AnimatePhysics;
    if (rb) {
        // With a 0.02 s physics step and a multiplier of 1 the factor is 200, so a clip step of
        // 0.01 m becomes 2 m/s. The vertical speed is kept so that gravity still acts.
        rb->SetVelocity(anim->deltaPosition() * (Time::fixedDeltaTime() * 10000.f * RootMotionSpeed) +
                        transform()->up() * rb->velocity().y);
    }
    if (RootMotionRotation) transform()->Rotate(Vector3::up(), anim->deltaRotation().y * 160.f, Space::Self);
}
