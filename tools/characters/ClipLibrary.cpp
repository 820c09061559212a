// Clip library: the pose solver (forward kinematics and two-bone IK), the gait generator, the
// keyed-pose actions, and the writer of the animation clip format.
//
// Sections: solver - gaits - poses - actions - clip sets - writing.
#include "tools/characters/ClipLibrary.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Mathf.h"
#include "tools/meshkit/ContentWriter.h"

namespace characters {

using engine::Quaternion;
using engine::Vector3;
using Pose = ClipLibrary::Pose;
using Clip = ClipLibrary::Clip;

namespace {

constexpr float kPi = 3.14159265358979f;

// The slope is zero at both ends, so motion driven by this starts and stops gently. Input outside
// 0..1 is clamped, which lets callers pass a time before or after the window: 0.25 gives 0.156,
// 0.5 gives 0.5, and 1.7 gives 1.
float smooth01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}
// Rounding down keeps the result in 0..1 for negative input too: -0.25 gives 0.75.
float frac(float x) { return x - std::floor(x); }
Quaternion euler(float x, float y, float z) { return Quaternion::Euler(x, y, z); }

// ---------------------------------------------------------------------------------------- solver
class Solver {
public:
    // The solver keeps references to the rig and its skeleton, so the rig must outlive it. Leg
    // length is measured along thigh and shin at rest, and the gaits and standing poses express
    // their distances in it, so one set of numbers fits rigs of different size.
    explicit Solver(const HumanoidRig& rig) : rig_(rig), sk_(rig.skeleton) {
        u = rig.H() / 1.8f;
        legLength = (rig.At("LeftUpperLeg") - rig.At("LeftLowerLeg")).magnitude() +
                    (rig.At("LeftLowerLeg") - rig.At("LeftFoot")).magnitude();
    }

    // The result is used as an index without a check, so the names passed here must exist in the
    // rig's skeleton.
    int B(const std::string& n) const { return sk_.Find(n); }
    // Side is -1 for left and 1 for right throughout; the same number also serves as the sign of
    // sideways offsets and turns.
    static std::string Side(int side) { return side < 0 ? "Left" : "Right"; }

    // Identity for each bone is the rest pose, so local rotations in a Pose are turns away from
    // rest. Clips start from this pose and change the bones they need.
    Pose Bind() const {
        Pose p;
        p.local.assign(sk_.bones.size(), Quaternion::identity());
        p.hips = rig_.At("Hips");
        return p;
    }

    // One pass is enough because a parent comes before its children in the bone list. The root is
    // placed by pose.hips and not by its own local position, which is how a pose moves the whole
    // body.
    void FK(const Pose& pose, std::vector<Vector3>& pos, std::vector<Quaternion>& rot) const {
        const size_t n = sk_.bones.size();
        pos.resize(n);
        rot.resize(n);
        for (size_t i = 0; i < n; ++i) {
            int parent = sk_.bones[i].parent;
            if (parent < 0) {
                pos[i] = pose.hips;
                rot[i] = pose.local[i];
            } else {
                pos[i] = pos[parent] + rot[parent] * sk_.bones[i].localPosition;
                rot[i] = (rot[parent] * pose.local[i]).Normalized();
            }
        }
    }

    // Knee (or elbow) of a two-bone chain from root to a reachable end, bending toward pole.
    static Vector3 Joint(const Vector3& root, Vector3 end, float l1, float l2, const Vector3& pole) {
        Vector3 d = end - root;
        // The distance is kept just inside what the two bones can span, so the triangle below does
        // not collapse: a little more than the difference of the lengths and a little less than
        // their sum.
        float dist = std::clamp(d.magnitude(), std::fabs(l1 - l2) + 1e-4f, (l1 + l2) * 0.9995f);
        Vector3 n = d.magnitude() > 1e-6f ? d / d.magnitude() : Vector3::down();
        // The law of cosines gives the distance a along the line from root to end, and h is how
        // far the joint stands off that line. With both bones 0.45 m and the end 0.72 m away, a =
        // 0.36 and h = 0.27.
        float a = (l1 * l1 - l2 * l2 + dist * dist) / (2.0f * dist);
        float h = std::sqrt(std::max(l1 * l1 - a * a, 0.0f));
        // Just the part of the pole square to the chain decides the bend. When the pole lies along
        // the chain nothing is left, and forward is taken instead.
        Vector3 perp = pole - n * Vector3::Dot(pole, n);
        if (perp.magnitude() < 1e-6f) perp = Vector3::forward();
        perp = perp.normalized();
        return root + n * a + perp * h;
    }

    // Points a two-bone chain (upper, lower, end bone) at a target with the middle joint toward
    // pole; the end bone takes endWorld as its world rotation.
    void Chain(Pose& pose, int upper, int lower, int end, const Vector3& target, const Vector3& pole,
               const Quaternion* endWorld) const {
        std::vector<Vector3> pos;
        std::vector<Quaternion> rot;
        // World positions are computed from the pose as it stands, so hips and spine must be final
        // before a limb is solved; moving them later carries the hand or foot off its target.
        FK(pose, pos, rot);
        const Vector3 bindUpper = sk_.bones[lower].localPosition;  // upper joint to middle joint
        const Vector3 bindLower = sk_.bones[end].localPosition;
        float l1 = bindUpper.magnitude(), l2 = bindLower.magnitude();
        Vector3 root = pos[upper];
        Vector3 mid = Joint(root, target, l1, l2, pole);
        Vector3 reach = target - root;
        float maxReach = (l1 + l2) * 0.9995f;
        // A target out of reach is pulled in along the same line and by the same factor as in
        // Joint, so the limb points at it almost straight instead of stretching.
        Vector3 tip = reach.magnitude() > maxReach ? root + reach.normalized() * maxReach : target;
        Quaternion parentRot = rot[sk_.bones[upper].parent];
        Quaternion inv = parentRot.Inverse();
        // The wanted direction is brought into the parent's frame first, because local rotations
        // are relative to the parent. The bone is then turned from its rest direction by the
        // shortest arc.
        pose.local[upper] = Quaternion::FromToRotation(bindUpper, inv * (mid - root));
        Quaternion upperWorld = parentRot * pose.local[upper];
        // The lower bone depends on the new rotation of the upper one, so the two have to be
        // solved in this order.
        pose.local[lower] = Quaternion::FromToRotation(bindLower, upperWorld.Inverse() * (tip - mid));
        // Without a world rotation the end bone keeps the local one it already had and simply
        // follows the lower bone.
        if (endWorld) {
            Quaternion lowerWorld = upperWorld * pose.local[lower];
            pose.local[end] = (lowerWorld.Inverse() * *endWorld).Normalized();
        }
    }

    // Leg: ankle at target, foot pitched (deg, + = toes down) about the hips' heading.
    void Leg(Pose& pose, int side, const Vector3& ankle, float footPitch, float toeBend = 0.0f) const {
        std::string s = Side(side);
        std::vector<Vector3> pos;
        std::vector<Quaternion> rot;
        FK(pose, pos, rot);
        Quaternion hipsRot = rot[B("Hips")];
        Vector3 fwd = hipsRot * Vector3::forward();
        // Flattening the heading drops the pitch and roll of the hips, so a leaning body still
        // puts its feet level. If the hips face straight up or down no heading is left, and yaw
        // falls back to zero.
        fwd.y = 0;
        float yaw = fwd.magnitude() > 1e-4f ? std::atan2(fwd.x, fwd.z) * engine::Mathf::Rad2Deg : 0.0f;
        Quaternion foot = euler(footPitch, yaw, 0);
        // The knee bends the way the foot points, turned slightly outward on each side.
        Vector3 pole = foot * Vector3(static_cast<float>(side) * 0.15f, 0, 1);
        Chain(pose, B(s + "UpperLeg"), B(s + "LowerLeg"), B(s + "Foot"), ankle, pole, &foot);
        pose.local[B(s + "Toes")] = euler(toeBend, 0, 0);
    }

    // Arm: hand at target (character space), elbow toward pole; the hand keeps the forearm's turn.
    void Arm(Pose& pose, int side, const Vector3& hand, const Vector3& pole) const {
        std::string s = Side(side);
        Chain(pose, B(s + "UpperArm"), B(s + "LowerArm"), B(s + "Hand"), hand, pole, nullptr);
    }

    // Arm hanging from the shoulder: swung forward (deg), out from the body (deg), elbow bent.
    void Hang(Pose& pose, int side, float forward, float out, float elbow) const {
        std::string s = Side(side);
        int ua = B(s + "UpperArm"), la = B(s + "LowerArm");
        Vector3 bindDir = sk_.bones[la].localPosition.normalized();
        // The arm starts straight down, is moved out sideways first and then swung forward. With
        // out = 90 and no swing, the right arm points along +X. The angles are relative to the
        // upper arm's parent, so the arms lean along with the torso.
        Vector3 dir = Quaternion::AngleAxis(-forward, Vector3::right()) *
                      (Quaternion::AngleAxis(static_cast<float>(side) * out, Vector3::forward()) * Vector3::down());
        pose.local[ua] = Quaternion::FromToRotation(bindDir, dir);
        Vector3 front = pose.local[ua].Inverse() * Vector3::forward();
        // This is forward as seen from the upper arm, less the part along the bone, so the forearm
        // folds to the front and does not merely twist.
        front = (front - bindDir * Vector3::Dot(front, bindDir)).normalized();
        float e = elbow * engine::Mathf::Deg2Rad;
        // The rest direction of the upper arm is used for the forearm as well, which takes the arm
        // to be straight at rest. An elbow of 0 leaves it straight and 90 sets the forearm square
        // to the upper arm.
        pose.local[la] = Quaternion::FromToRotation(bindDir, bindDir * std::cos(e) + front * std::sin(e));
    }

    // This replaces the bone's local rotation and does not add to it, so a later call for the same
    // bone wins, for instance over what Standing has set.
    void Set(Pose& pose, const std::string& bone, float x, float y, float z) const {
        pose.local[B(bone)] = euler(x, y, z);
    }

    // Standing feet under the hips, a little wider than the hip joints.
    Vector3 Stance(int side, float spread = 1.15f) const {
        // The sideways offset alone is widened; height and depth stay those of the resting ankle.
        // An ankle at x = 0.10 moves to 0.115 with the default spread.
        Vector3 a = rig_.At(Side(side) + "Foot");
        return {a.x * spread, a.y, a.z};
    }

    // Character-space point in the upper chest's frame of the current pose.
    Vector3 ChestPoint(const Pose& pose, const Vector3& local) const {
        // The offset is given for a 1.8 m body and scaled by u. The point follows the spine as
        // posed at this moment, so lean and twist must be set before asking for it.
        std::vector<Vector3> pos;
        std::vector<Quaternion> rot;
        FK(pose, pos, rot);
        int c = B("UpperChest");
        return pos[c] + rot[c] * (local * u);
    }
    Quaternion ChestRotation(const Pose& pose) const {
        std::vector<Vector3> pos;
        std::vector<Quaternion> rot;
        FK(pose, pos, rot);
        return rot[B("UpperChest")];
    }

    const HumanoidRig& rig_;
    const meshkit::Skeleton& sk_;
    float u = 1.0f;          // size of the rig against a 1.8 m body
    float legLength = 0.9f;  // m, hip joint to ankle
};

// ---------------------------------------------------------------------------------------- gaits
struct Gait {
    float period = 1.1f;     // s per cycle (two steps)
    float stride = 1.3f;     // cycle travel, in leg lengths
    // The feet are half a cycle apart, so a value above 0.5 gives moments with both feet down and
    // one below 0.5 gives moments with none. At 0.6 they overlap for a tenth of the cycle, twice
    // per cycle.
    float duty = 0.6f;       // 0..1 of the cycle each foot is planted
    float lift = 0.12f;      // swing height, in leg lengths
    float drop = 0.03f;      // hips lowered, in leg lengths
    float bob = 0.02f;       // hips rise at mid-stance (walk) or in flight (run), in leg lengths
    float lean = 4.0f;       // deg forward
    float armSwing = 22.0f;  // deg
    float elbow = 18.0f;     // deg
    float armOut = 12.0f;    // deg
    float twist = 6.0f;      // deg of pelvis yaw
    Vector3 dir{0, 0, 1};    // travel direction in the character's frame
    float crouch = 0.0f;     // 0..1
    bool armed = false;      // upper body holds a rifle
    bool run = false;
};

// Rifle hold, in the upper chest's frame (1.8 m body units).
void Rifle(const Solver& s, Pose& p, float recoil = 0.0f) {
    // Recoil moves both hand targets back by the same amount, so the distance between the grips
    // stays the same. The torso has to be posed before this call, since the targets are read from
    // the chest.
    s.Arm(p, 1, s.ChestPoint(p, {0.11f, -0.08f, 0.26f - recoil}), s.ChestRotation(p) * Vector3(0.8f, -1, -0.3f));
    s.Arm(p, -1, s.ChestPoint(p, {-0.03f, -0.05f, 0.47f - recoil}), s.ChestRotation(p) * Vector3(-0.6f, -1, 0));
    s.Set(p, "RightHand", 0, 0, 0);
    s.Set(p, "LeftHand", 0, 0, 0);
}

// The returned function holds the gait by value but the solver by reference, so the solver must
// live as long as the clip; SolverFor provides one that does. The order inside matters: foot
// targets, then torso, then hip height, then legs, and arms last.
std::function<void(float, Pose&)> GaitCycle(const Solver& s, Gait g) {
    return [&s, g](float t, Pose& p) {
        const float L = s.legLength;
        const float ph = t / g.period;
        // The hips move at constant speed and cover one stride per period. With 0.9 m legs the
        // default gait travels 1.17 m in 1.1 s, about 1.06 m/s.
        const float speed = g.stride * L / g.period;
        const Vector3 dir = g.dir.normalized();
        const Vector3 travel = dir * (speed * t);
        const float stanceTravel = g.stride * L * g.duty;
        p = s.Bind();
        Vector3 hipsBind = s.rig_.At("Hips");
        float baseY = hipsBind.y - (g.drop + g.crouch * 0.24f) * L;
        float wave = std::cos(2.0f * kPi * ph);
        float sway = g.run || g.crouch > 0 ? 0.0f : 0.012f * L * std::sin(2.0f * kPi * ph);
        Vector3 hips = travel + Vector3(sway, 0, 0);
        // Foot targets first: planted feet hold still in the world while the hips travel.
        struct Foot {
            Vector3 at;
            float pitch, toe;
            bool planted;
        } feet[2];
        for (int i = 0; i < 2; ++i) {
            int side = i == 0 ? -1 : 1;
            // The right foot runs half a cycle behind the left, and the fraction restarts for each
            // foot when it lands.
            float fp = frac(ph + (i == 0 ? 0.0f : 0.5f));
            Vector3 n = s.Stance(side, g.crouch > 0 ? 1.3f : 1.05f);
            Foot f;
            if (fp < g.duty) {
                float k = fp / g.duty;
                // The last term shrinks exactly as fast as travel grows, so the sum stays constant
                // and the foot does not slide. With 0.9 m legs and the default gait, the foot
                // lands 0.351 m ahead of the hips' travel and lifts 0.351 m behind it.
                f.at = travel + Vector3(n.x, n.y, n.z) + dir * (stanceTravel * (0.5f - k));
                f.pitch = 0.0f;
                f.toe = 0.0f;
                f.planted = true;
            } else {
                float k = (fp - g.duty) / (1.0f - g.duty);
                float e = smooth01(k);
                // From one plant to the next in world space, at rest at both ends.
                float swingTime = (1.0f - g.duty) * g.period;
                // This recovers the moment the foot left the ground. From it come the old plant
                // and the next one, both fixed for the whole swing, and the ease between them
                // joins the two stances without a jump in position. In the default walk a swing
                // lasts 0.44 s.
                float lifted = t - k * swingTime;
                Vector3 from = dir * (speed * lifted) + n - dir * (0.5f * stanceTravel);
                Vector3 to = dir * (speed * (lifted + swingTime)) + n + dir * (0.5f * stanceTravel);
                f.at = Vector3::Lerp(from, to, e) + Vector3(0, g.lift * L * std::sin(kPi * k), 0);
                // The foot leaves the ground pitched 28 degrees toes down and comes in 12 degrees
                // toes up, passing 4 degrees at the middle of the swing.
                f.pitch = 28.0f * (1.0f - k) * (1.0f - k) - 12.0f * k * k;
                f.toe = -20.0f * (1.0f - k);
                f.planted = false;
            }
            feet[i] = f;
        }
        float rise = g.run ? g.bob * L * std::pow(std::sin(2.0f * kPi * ph), 2.0f) : g.bob * L;
        float y = baseY + rise;
        p.hips = Vector3(hips.x, y, hips.z);
        float twist = g.twist * wave;
        // Travelling mostly along X, the pelvis and spine are not yawed, so a strafing body keeps
        // facing ahead.
        bool sideways = std::fabs(dir.z) < 0.5f;
        p.local[s.B("Hips")] = euler(g.crouch * 8.0f, sideways ? 0.0f : twist, 1.5f * std::sin(2.0f * kPi * ph) * (g.run ? 0 : 1));
        // Spine and chest each turn back 0.6 of the pelvis twist, so the shoulders end up turned
        // against the hips: 6 degrees at the pelvis leaves about -1.2 at the chest.
        s.Set(p, "Spine", g.lean * 0.5f + g.crouch * 10.0f, sideways ? 0.0f : -twist * 0.6f, 0);
        s.Set(p, "Chest", g.lean * 0.3f + g.crouch * 6.0f, sideways ? 0.0f : -twist * 0.6f, 0);
        s.Set(p, "UpperChest", g.lean * 0.2f, 0, 0);
        // The three spine bones add up to the full lean, and neck and head take back half each, so
        // the face stays level. Of a full crouch's 24 degrees they return 16.
        s.Set(p, "Neck", -g.lean * 0.5f - g.crouch * 8.0f, 0, 0);
        s.Set(p, "Head", -g.lean * 0.5f - g.crouch * 8.0f, -twist * 0.2f, 0);
        // The hips come down until every planted leg reaches its foot (measured on the posed
        // hip joints, so pelvis twist and roll count).
        for (int i = 0; i < 2; ++i) {
            if (!feet[i].planted) continue;
            std::vector<Vector3> pos;
            std::vector<Quaternion> rot;
            s.FK(p, pos, rot);
            Vector3 joint = pos[s.B(i == 0 ? "LeftUpperLeg" : "RightUpperLeg")];
            Vector3 d = feet[i].at - joint;
            float horiz2 = d.x * d.x + d.z * d.z;
            // Stopping at 98 percent of the leg keeps the knee slightly bent. The highest hip
            // joint for a given foot follows from Pythagoras: with 0.9 m legs and a foot 0.351 m
            // away, it may stand about 0.81 m above the ankle.
            float reach = 0.98f * L;
            float maxUp = std::sqrt(std::max(reach * reach - horiz2, 0.0f));
            float excess = (joint.y - feet[i].at.y) - maxUp;
            // The hips are moved down and not up, and positions are computed afresh for the second
            // foot, so it takes account of the drop made for the first.
            if (excess > 0.0f) p.hips.y -= excess;
        }
        // The legs can be solved now that the hips have their final height.
        for (int i = 0; i < 2; ++i) s.Leg(p, i == 0 ? -1 : 1, feet[i].at, feet[i].pitch, feet[i].toe);
        if (g.armed) {
            Rifle(s, p);
        } else {
            // The wave peaks when the left foot is at its front plant, and the left arm is then
            // back and the right one forward. Walking backward reverses the sign, because that
            // foot lands behind.
            float swing = g.armSwing * wave * (dir.z >= 0 ? 1.0f : -1.0f);
            // The elbow bends further with the size of the swing in either direction, adding 0.4
            // or 0.6 of it to the base angle.
            s.Hang(p, -1, -swing, g.armOut, g.elbow + (swing < 0 ? -swing * 0.4f : swing * 0.6f));
            s.Hang(p, 1, swing, g.armOut, g.elbow + (swing > 0 ? swing * 0.6f : -swing * 0.4f));
        }
    };
}

// ---------------------------------------------------------------------------------------- poses
// A standing body: hips lowered by drop (leg lengths), leaning, feet planted at the stance.
Pose Standing(const Solver& s, float drop, float lean, float twist = 0.0f, Vector3 shift = Vector3::zero(),
              float spread = 1.15f) {
    Pose p = s.Bind();
    // The shift moves the body over feet that stay at the stance, so a forward shift puts weight
    // on the legs without a step.
    p.hips = s.rig_.At("Hips") - Vector3(0, drop * s.legLength, 0) + shift * s.legLength;
    // Hips, spine and chest share lean and twist in parts that add up to the whole. Neck and head
    // undo the lean but just 0.8 of the twist, so with a twist of 30 degrees the head turns about
    // 6.
    p.local[s.B("Hips")] = euler(lean * 0.3f, twist * 0.4f, 0);
    s.Set(p, "Spine", lean * 0.35f, twist * 0.3f, 0);
    s.Set(p, "Chest", lean * 0.35f, twist * 0.3f, 0);
    s.Set(p, "Neck", -lean * 0.5f, -twist * 0.4f, 0);
    s.Set(p, "Head", -lean * 0.5f, -twist * 0.4f, 0);
    for (int side : {-1, 1}) s.Leg(p, side, s.Stance(side, spread), 0);
    return p;
}

// Both fists go up in front of the chest, with the elbows down and out. Callers pose the torso
// first and may then solve one arm again, which replaces its guard and leaves the other up.
void Guard(const Solver& s, Pose& p) {
    Quaternion c = s.ChestRotation(p);
    s.Arm(p, 1, s.ChestPoint(p, {0.1f, 0.1f, 0.22f}), c * Vector3(0.6f, -1, 0));
    s.Arm(p, -1, s.ChestPoint(p, {-0.1f, 0.12f, 0.26f}), c * Vector3(-0.6f, -1, 0));
}

// Keyed poses, eased between keys; with planted feet the legs are solved again afterwards so
// interpolation cannot make the feet slide.
struct Keyed {
    // Times and poses run in parallel and must be added in ascending order, with at least one key
    // before sampling.
    std::vector<float> times;
    std::vector<Pose> poses;
    bool plantFeet = false;
    // With planted feet this has to match the spread used for the keyed poses, or the feet are
    // moved to another stance when sampled.
    float spread = 1.15f;

    void Add(float t, const Pose& p) {
        times.push_back(t);
        poses.push_back(p);
    }
    Pose At(const Solver& s, float t) const {
        size_t k = 0;
        while (k + 1 < times.size() && times[k + 1] <= t) ++k;
        // Past the last key its pose is held; before the first one, the clamped weight gives the
        // first pose.
        if (k + 1 >= times.size()) return poses.back();
        // Each interval is eased on its own, so the motion comes to rest at each key. Between keys
        // at 0.16 and 0.28, a time of 0.22 gives a weight of one half.
        float w = smooth01((t - times[k]) / (times[k + 1] - times[k]));
        const Pose& a = poses[k];
        const Pose& b = poses[k + 1];
        Pose out = a;
        for (size_t i = 0; i < a.local.size(); ++i) out.local[i] = Quaternion::Slerp(a.local[i], b.local[i], w);
        out.hips = Vector3::Lerp(a.hips, b.hips, w);
        // Hips and rotations are blended separately, which moves the ankles off the ground between
        // keys. Solving again overwrites the blended legs, feet and toes with level feet at the
        // stance.
        if (plantFeet)
            for (int side : {-1, 1}) s.Leg(out, side, s.Stance(side, spread), 0);
        return out;
    }
};

// The keys are copied into the function, so changing the Keyed afterwards has no effect on the
// clip.
std::function<void(float, Pose&)> FromKeys(const Solver& s, Keyed k) {
    return [&s, k](float t, Pose& p) { p = k.At(s, t); };
}

// Lying flat: on the back (belly up) or on the belly, head toward -Z.
Pose Lying(const Solver& s, bool belly) {
    Pose p = s.Bind();
    float thick = 0.11f * s.rig_.H();
    // The hips rest a fixed share of body height above the ground and the whole body turns with
    // them. The legs are not solved, since Leg would reach for standing positions; they stay
    // straight in line with the trunk.
    p.hips = Vector3(0, thick, 0);
    p.local[s.B("Hips")] = euler(belly ? 90.0f : -90.0f, 0, 0);
    s.Set(p, "Spine", 0, 0, 0);
    s.Set(p, "Head", belly ? 0.0f : -10.0f, belly ? 80.0f : 0.0f, 0);
    for (int side : {-1, 1}) {
        s.Hang(p, side, belly ? -5.0f : 5.0f, 40.0f, 20.0f);
        s.Set(p, Solver::Side(side) + "Foot", belly ? -60.0f : 60.0f, 0, 0);
    }
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------- actions
ClipLibrary::ClipLibrary(const HumanoidRig& rig) : rig_(rig) {}

Pose ClipLibrary::BindPose() const { return Solver(rig_).Bind(); }

void ClipLibrary::WorldPositions(const Pose& pose, std::vector<Vector3>& out, std::vector<Quaternion>* rotations) const {
    // A temporary solver does the work, and the rotations are computed either way; they are copied
    // out when the caller asks for them.
    std::vector<Quaternion> rot;
    Solver(rig_).FK(pose, out, rot);
    if (rotations) *rotations = rot;
}

namespace {

// One solver per rig, alive as long as the clips that capture it.
const Solver& SolverFor(const HumanoidRig& rig) {
    // Solvers are kept for the rest of the program because clips hold references to them. Each is
    // allocated separately, so its address stays valid when the list grows. Rigs are told apart by
    // address and not by content.
    static std::vector<std::unique_ptr<Solver>> solvers;
    for (auto& s : solvers)
        if (&s->rig_ == &rig) return *s;
    solvers.push_back(std::make_unique<Solver>(rig));
    return *solvers.back();
}

Clip Make(std::string name, std::string file, float length, bool loop, std::function<void(float, Pose&)> fn,
          std::vector<ClipLibrary::Event> events = {}, bool rootMotion = false) {
    Clip c;
    c.name = std::move(name);
    c.file = std::move(file);
    c.length = length;
    c.loop = loop;
    c.sample = std::move(fn);
    c.events = std::move(events);
    c.rootMotion = rootMotion;
    return c;
}

Clip IdleClip(const Solver& s, const std::string& name, const std::string& file, bool armed, float out) {
    return Make(name, file, 3.0f, true, [&s, armed, out](float t, Pose& p) {
        // One full wave fits the 3 s clip, so the breath, the sway and the arms end where they
        // began.
        float b = std::sin(2.0f * kPi * t / 3.0f);
        // One slow breath per cycle: the chest lifts and opens while the hips settle a little.
        p = Standing(s, 0.035f + 0.008f * b, 2.0f + 1.2f * b, 0.0f, Vector3(0.01f * std::sin(2.0f * kPi * t / 3.0f + 1.0f), 0, 0));
        s.Set(p, "UpperChest", -3.0f * b, 0, 0);
        // Half a wave fits the loop: the head turns 4 degrees to one side by 1.5 s and is back at
        // 3 s. Coming after Standing, this replaces the head angle set there.
        s.Set(p, "Head", -1.0f * b, 4.0f * std::sin(2.0f * kPi * t / 3.0f * 0.5f), 0);
        if (armed) {
            Rifle(s, p);
        } else {
            s.Hang(p, -1, 4.0f + 2.0f * b, out, 16.0f + 3.0f * b);
            s.Hang(p, 1, 4.0f + 2.0f * b, out, 16.0f + 3.0f * b);
        }
    });
}

// The defaults of Gait are the walk, so changing them also changes the gaits built on this one.
Gait Walk(float armOut) {
    Gait g;
    g.armOut = armOut;
    return g;
}

Gait Run(float armOut) {
    Gait g;
    g.run = true;
    g.period = 0.72f;
    g.stride = 2.7f;
    // Below one half, this leaves both feet off the ground for 0.12 of the cycle, twice per cycle.
    g.duty = 0.38f;
    g.lift = 0.22f;
    g.drop = 0.06f;
    g.bob = 0.05f;
    // A heavy body runs falling forward into each stride.
    g.lean = 17.0f;
    g.armSwing = 38.0f;
    g.elbow = 80.0f;
    g.armOut = armOut;
    g.twist = 9.0f;
    return g;
}

// A punch: guard, wind-up, the fist at the target at impact, back to guard. The event fires at
// impact.
Clip Punch(const Solver& s, const std::string& name, const std::string& file, int side, bool upper,
           const std::string& event) {
    // The striking fist passes the target exactly at impact because that time is used both for the
    // hit key and for the event.
    const float impact = 0.28f, length = 0.75f;
    Keyed k;
    k.plantFeet = true;
    k.spread = 1.35f;
    Pose guard = Standing(s, 0.08f, 6.0f, 0.0f, Vector3::zero(), 1.35f);
    Guard(s, guard);
    // The twist goes 18 degrees one way for the wind-up and 30 the other way for the hit, so the
    // shoulders carry the fist. Multiplying by side mirrors the punch.
    Pose wind = Standing(s, upper ? 0.16f : 0.09f, upper ? 14.0f : 8.0f, static_cast<float>(side) * 18.0f,
                         Vector3::zero(), 1.35f);
    Guard(s, wind);
    Pose hit = Standing(s, upper ? 0.03f : 0.1f, upper ? -4.0f : 12.0f, -static_cast<float>(side) * 30.0f,
                        Vector3(0, 0, 0.06f), 1.35f);
    // The guard comes first and sets both arms; solving the striking arm afterwards replaces its
    // half and leaves the other hand guarding.
    Guard(s, hit);
    Quaternion c = s.ChestRotation(hit);
    Vector3 target = upper ? s.ChestPoint(hit, {static_cast<float>(side) * 0.02f, 0.2f, 0.42f})
                           : s.ChestPoint(hit, {-static_cast<float>(side) * 0.02f, 0.08f, 0.68f});
    s.Arm(hit, side, target, c * Vector3(static_cast<float>(side) * 0.8f, upper ? -1.0f : -0.3f, upper ? 0.3f : -0.2f));
    // Anticipation: the body coils away from the blow and the fist draws back to the ribs, so
    // the strike has somewhere to come from.
    {
        Quaternion wc = s.ChestRotation(wind);
        Vector3 back = upper ? s.ChestPoint(wind, {static_cast<float>(side) * 0.13f, -0.16f, 0.1f})
                             : s.ChestPoint(wind, {static_cast<float>(side) * 0.14f, -0.06f, 0.04f});
        s.Arm(wind, side, back, wc * Vector3(static_cast<float>(side) * 0.9f, -1.0f, -0.4f));
    }
    // Follow-through: the shoulders keep turning and the weight rolls onto the front foot past
    // the impact before the guard comes back.
    Pose follow = Standing(s, upper ? 0.02f : 0.12f, upper ? -7.0f : 16.0f, -static_cast<float>(side) * 40.0f,
                           Vector3(0, 0, 0.1f), 1.35f);
    Guard(s, follow);
    {
        Quaternion fc = s.ChestRotation(follow);
        Vector3 past = upper ? s.ChestPoint(follow, {static_cast<float>(side) * 0.02f, 0.26f, 0.4f})
                             : s.ChestPoint(follow, {-static_cast<float>(side) * 0.06f, 0.06f, 0.7f});
        s.Arm(follow, side, past, fc * Vector3(static_cast<float>(side) * 0.8f, upper ? -1.0f : -0.3f, upper ? 0.3f : -0.2f));
    }
    // Keys hold copies, so the poses must be finished before they are added. The first two are the
    // same, which holds the guard for 0.05 s, and the hit pose is used again as the way back from
    // the follow-through.
    k.Add(0.0f, guard);
    k.Add(0.05f, guard);
    k.Add(0.16f, wind);
    k.Add(impact, hit);
    k.Add(0.38f, follow);
    k.Add(0.5f, hit);
    k.Add(length, guard);
    return Make(name, file, length, false, FromKeys(s, k), {{impact, event}});
}

Clip Roll(const Solver& s) {
    const float length = 1.1f;
    const float L = s.legLength;
    return Make("Roll", "roll", length, false,
                [&s, L, length](float t, Pose& p) {
                    float k = t / length;
                    // The turn runs over 0.12 to 0.82 of the clip, inside the tuck's 0.05 to 0.90,
                    // so the body is already folding before it rotates and finishes turning before
                    // it opens up.
                    float turn = smooth01((k - 0.12f) / 0.7f);
                    float tuck = std::sin(kPi * std::clamp((k - 0.05f) / 0.85f, 0.0f, 1.0f));
                    p = s.Bind();
                    float travel = 2.2f * L * smooth01(k);
                    // At the deepest tuck the hips are at 38 percent of their standing height.
                    float y = s.rig_.At("Hips").y * (1.0f - 0.62f * tuck);
                    p.hips = Vector3(0, y, travel);
                    // A full turn ends in the same orientation it started from, so the body stands
                    // upright again without a correction.
                    p.local[s.B("Hips")] = euler(360.0f * turn, 0, 0);
                    s.Set(p, "Spine", 30.0f * tuck, 0, 0);
                    s.Set(p, "Chest", 25.0f * tuck, 0, 0);
                    s.Set(p, "Neck", 20.0f * tuck, 0, 0);
                    s.Set(p, "Head", 20.0f * tuck, 0, 0);
                    for (int side : {-1, 1}) {
                        std::string n = Solver::Side(side);
                        s.Set(p, n + "UpperLeg", -110.0f * tuck, 0, 0);
                        s.Set(p, n + "LowerLeg", 130.0f * tuck, 0, 0);
                        s.Set(p, n + "Foot", 20.0f * tuck, 0, 0);
                        s.Hang(p, side, 70.0f * tuck, 20.0f, 100.0f * tuck + 15.0f);
                    }
                    // This holds up to about 0.063 of the clip and from about 0.886. The feet are
                    // offset by the distance travelled, so they stand beneath the hips and not
                    // back at the origin.
                    if (tuck < 0.05f) {
                        // Standing at both ends: feet on the ground.
                        for (int side : {-1, 1}) s.Leg(p, side, s.Stance(side) + Vector3(0, 0, travel), 0);
                    }
                },
                {{0.05f, "roll"}, {0.92f, "rollout"}}, true);
}

Clip GetUp(const Solver& s, bool belly) {
    const float length = 2.2f;
    Keyed k;
    // The clip begins in the pose in which a body lies; for the back version that is the last key
    // of Die, so the two join.
    k.Add(0.0f, Lying(s, belly));
    Pose mid = s.Bind();
    const float H = s.rig_.H();
    if (!belly) {
        // Sit up, knees drawn in, one hand back on the ground.
        mid.hips = Vector3(0, 0.1f * H, 0.05f * H);
        mid.local[s.B("Hips")] = euler(-20.0f, 0, 0);
        s.Set(mid, "Spine", 25.0f, 0, 0);
        s.Set(mid, "Chest", 20.0f, 0, 0);
        for (int side : {-1, 1}) {
            std::string n = Solver::Side(side);
            s.Set(mid, n + "UpperLeg", -100.0f, 0, 0);
            s.Set(mid, n + "LowerLeg", 120.0f, 0, 0);
            s.Hang(mid, side, side < 0 ? -30.0f : 40.0f, 35.0f, 20.0f);
        }
    } else {
        // Push up onto hands and knees.
        mid.hips = Vector3(0, 0.24f * H, 0);
        mid.local[s.B("Hips")] = euler(70.0f, 0, 0);
        s.Set(mid, "Spine", 10.0f, 0, 0);
        s.Set(mid, "Head", -40.0f, 0, 0);
        for (int side : {-1, 1}) {
            std::string n = Solver::Side(side);
            s.Set(mid, n + "UpperLeg", -70.0f, 0, 0);
            s.Set(mid, n + "LowerLeg", 110.0f, 0, 0);
            s.Hang(mid, side, 60.0f, 15.0f, 10.0f);
        }
    }
    // The keys use no planted feet, because the legs have to travel from lying to standing during
    // the blend.
    k.Add(0.8f, mid);
    Pose crouch = Standing(s, 0.3f, 35.0f);
    for (int side : {-1, 1}) s.Hang(crouch, side, 35.0f, 20.0f, 40.0f);
    k.Add(1.45f, crouch);
    // This torso matches the unarmed idle at the start of its breath, which keeps the change to it
    // small.
    Pose stand = Standing(s, 0.035f, 2.0f);
    for (int side : {-1, 1}) s.Hang(stand, side, 4.0f, 14.0f, 16.0f);
    k.Add(length, stand);
    // The event comes 0.02 s before the end, at 2.18 s, so it falls inside the clip.
    return Make(belly ? "Get Up From Belly" : "Get Up From Back", belly ? "get_up_from_belly" : "get_up_from_back",
                length, false, FromKeys(s, k), {{length - 0.02f, "move"}});
}

Clip Die(const Solver& s) {
    Keyed k;
    Pose hit = Standing(s, 0.06f, -15.0f, 10.0f);
    for (int side : {-1, 1}) s.Hang(hit, side, 30.0f, 40.0f, 30.0f);
    Pose knees = Standing(s, 0.45f, -30.0f, 15.0f);
    for (int side : {-1, 1}) s.Hang(knees, side, 50.0f, 50.0f, 20.0f);
    // Death starts from the idle's stance and passes through a staggered hit and a deep sag before
    // the body lies on its back at 1.3 s, exactly the clip's length. The feet are not planted, as
    // they must leave the stance for the last key.
    k.Add(0.0f, Standing(s, 0.035f, 2.0f));
    k.Add(0.2f, hit);
    k.Add(0.7f, knees);
    k.Add(1.3f, Lying(s, false));
    return Make("Die", "die", 1.3f, false, FromKeys(s, k));
}

Clip Jump(const Solver& s) {
    Keyed k;
    Pose load = Standing(s, 0.25f, 15.0f);
    for (int side : {-1, 1}) s.Hang(load, side, -25.0f, 18.0f, 30.0f);
    Pose push = Standing(s, 0.0f, -2.0f);
    for (int side : {-1, 1}) s.Hang(push, side, 60.0f, 25.0f, 40.0f);
    Pose tuck = s.Bind();
    tuck.hips = s.rig_.At("Hips");
    for (int side : {-1, 1}) {
        std::string n = Solver::Side(side);
        // The thighs differ by 24 degrees, with the left at -67 and the right at -43, so the legs
        // are staggered in the air.
        s.Set(tuck, n + "UpperLeg", -55.0f + static_cast<float>(side) * 12.0f, 0, 0);
        s.Set(tuck, n + "LowerLeg", 80.0f, 0, 0);
        s.Set(tuck, n + "Foot", 20.0f, 0, 0);
        s.Hang(tuck, side, 35.0f, 40.0f, 50.0f);
    }
    k.Add(0.0f, Standing(s, 0.035f, 2.0f));
    k.Add(0.15f, load);
    k.Add(0.3f, push);
    // The clip ends on the tucked pose without a landing. Feet are not planted, or they would be
    // pulled back to the ground during the leap.
    k.Add(0.6f, tuck);
    return Make("Jump", "jump", 0.6f, false, FromKeys(s, k));
}

Clip Fall(const Solver& s) {
    return Make("Fall", "fall", 1.0f, true, [&s](float t, Pose& p) {
        // One whole wave per 1 s loop. The sign of the side makes the legs pedal against each
        // other, while both arms rise and sink together.
        float w = std::sin(2.0f * kPi * t);
        p = s.Bind();
        s.Set(p, "Spine", 5.0f, 0, 0);
        for (int side : {-1, 1}) {
            std::string n = Solver::Side(side);
            float sd = static_cast<float>(side);
            s.Set(p, n + "UpperLeg", -35.0f + sd * 15.0f * w, 0, 0);
            s.Set(p, n + "LowerLeg", 60.0f - sd * 15.0f * w, 0, 0);
            s.Set(p, n + "Foot", 15.0f, 0, 0);
            s.Hang(p, side, 20.0f + sd * 15.0f * w, 70.0f + 10.0f * w, 35.0f);
        }
    });
}

Clip Seated(const Solver& s, bool motorcycle) {
    return Make(motorcycle ? "Sit Motorcycle" : "Sit Car", motorcycle ? "sit_motorcycle" : "sit_car", 2.0f, true,
                [&s, motorcycle](float t, Pose& p) {
                    // One wave fits the 2 s loop. It moves the spine in the car pose alone; the
                    // motorcycle pose holds still.
                    float b = std::sin(kPi * t);
                    p = s.Bind();
                    float H = s.rig_.H();
                    p.hips = s.rig_.At("Hips") - Vector3(0, motorcycle ? 0.02f * H : 0.04f * H, 0);
                    s.Set(p, "Spine", motorcycle ? 14.0f : -6.0f + b, 0, 0);
                    s.Set(p, "Chest", motorcycle ? 10.0f : 2.0f, 0, 0);
                    s.Set(p, "Head", motorcycle ? -18.0f : 3.0f, 0, 0);
                    for (int side : {-1, 1}) {
                        std::string n = Solver::Side(side);
                        float sd = static_cast<float>(side);
                        // Thighs and shins get fixed angles and are not solved to the ground, so
                        // the feet keep their place relative to the hips wherever the seat is.
                        p.local[s.B(n + "UpperLeg")] = euler(motorcycle ? -55.0f : -85.0f, sd * 8.0f, 0);
                        s.Set(p, n + "LowerLeg", motorcycle ? 80.0f : 75.0f, 0, 0);
                        s.Set(p, n + "Foot", motorcycle ? -20.0f : 5.0f, 0, 0);
                        s.Hang(p, side, motorcycle ? 55.0f : 60.0f, motorcycle ? 22.0f : 12.0f, motorcycle ? 20.0f : 30.0f);
                    }
                });
}

Clip Reload(const Solver& s, const std::string& name, const std::string& file) {
    const float length = 1.6f;
    return Make(name, file, length, false,
                [&s, length](float t, Pose& p) {
                    float k = std::sin(kPi * std::clamp(t / (length * 0.9f), 0.0f, 1.0f));
                    p = Standing(s, 0.05f, 6.0f + 4.0f * k);
                    s.Set(p, "Head", 10.0f * k, 0, 0);
                    // Both hands take the rifle first; the left one is then solved again below,
                    // and the right stays on the grip.
                    Rifle(s, p);
                    // The left hand drops to the magazine well and back.
                    Quaternion c = s.ChestRotation(p);
                    Vector3 mag = s.ChestPoint(p, {0.04f, -0.2f, 0.32f});
                    Vector3 hold = s.ChestPoint(p, {-0.03f, -0.05f, 0.47f});
                    // The hand moves down over the first 0.35 s, stays there, and returns to the
                    // hold between 1.0 and 1.4 s.
                    float dip = smooth01(std::min(t / 0.35f, 1.0f)) * (1.0f - smooth01((t - 1.0f) / 0.4f));
                    Vector3 pocket = s.ChestPoint(p, {-0.12f, -0.35f, 0.1f});
                    Vector3 target = Vector3::Lerp(hold, mag, dip);
                    // The trip to the pocket falls where dip is 1, and its sine is zero at both
                    // ends, so the hand leaves the magazine and returns to it without a jump. It
                    // is at the pocket at 0.7 s.
                    if (t > 0.45f && t < 0.95f) target = Vector3::Lerp(mag, pocket, std::sin(kPi * (t - 0.45f) / 0.5f));
                    s.Arm(p, -1, target, c * Vector3(-0.8f, -1, 0));
                },
                {{length * 0.85f, "reload"}});
}

Clip PullBolt(const Solver& s) {
    const float length = 0.9f;
    return Make("Pull Bolt", "pull_bolt", length, false,
                [&s, length](float t, Pose& p) {
                    p = Standing(s, 0.05f, 6.0f);
                    Rifle(s, p);
                    Quaternion c = s.ChestRotation(p);
                    float up = std::sin(kPi * std::clamp(t / length, 0.0f, 1.0f));
                    // The bolt is fully back at 0.425 s, halfway through its 0.45 s stroke, and
                    // the casing event at 0.43 s goes with that moment.
                    float back = std::sin(kPi * std::clamp((t - 0.2f) / 0.45f, 0.0f, 1.0f));
                    Vector3 grip = s.ChestPoint(p, {0.11f, -0.08f + 0.06f * up, 0.26f - 0.12f * back});
                    s.Arm(p, 1, grip, c * Vector3(0.8f, -1, -0.3f));
                },
                {{0.43f, "bulletcasing"}});
}

Clip Fire(const Solver& s, const std::string& name, const std::string& file, float length, bool loop) {
    return Make(name, file, length, loop,
                [&s, length](float t, Pose& p) {
                    // The kick rises over 0.02 s and then dies away. It peaks near 0.67 just as
                    // the event fires and is below 0.003 at 0.3 s. It starts from zero, so a
                    // looping clip begins its next shot from a settled pose.
                    float kick = std::exp(-t / 0.05f) * std::min(t / 0.02f, 1.0f);
                    p = Standing(s, 0.05f, 6.0f - 5.0f * kick);
                    s.Set(p, "UpperChest", -4.0f * kick, 0, 0);
                    Rifle(s, p, 0.04f * kick);
                    (void)length;
                },
                {{0.02f, "WeaponRecoil"}});
}

Clip Celebrate(const Solver& s) {
    return Make("Celebrate", "celebrate", 1.2f, true, [&s](float t, Pose& p) {
        // The absolute value turns one wave into two equal hops per 1.2 s loop, both starting from
        // the lowered stance. The hips rise from a drop of 0.12 leg lengths to 0.02 at the top.
        float b = std::fabs(std::sin(kPi * t / 0.6f));
        p = Standing(s, 0.12f - 0.1f * b, -6.0f);
        for (int side : {-1, 1}) s.Hang(p, side, 15.0f + 10.0f * b, 150.0f + 15.0f * b, 25.0f);
        s.Set(p, "Head", -15.0f, 0, 0);
    });
}

Clip Smash(const Solver& s) {
    Keyed k;
    k.plantFeet = true;
    k.spread = 1.3f;
    Pose stand = Standing(s, 0.05f, 4.0f, 0, Vector3::zero(), 1.3f);
    for (int side : {-1, 1}) s.Hang(stand, side, 8.0f, 20.0f, 25.0f);
    Pose raise = Standing(s, 0.02f, -12.0f, 0, Vector3::zero(), 1.3f);
    // At 170 degrees forward the arms are almost straight overhead; the slam brings them down to
    // 80 while the trunk goes from leaning back to leaning well forward.
    for (int side : {-1, 1}) s.Hang(raise, side, 170.0f, 25.0f, 40.0f);
    Pose slam = Standing(s, 0.22f, 35.0f, 0, Vector3(0, 0, 0.05f), 1.3f);
    for (int side : {-1, 1}) s.Hang(slam, side, 80.0f, 10.0f, 10.0f);
    k.Add(0.0f, stand);
    k.Add(0.5f, raise);
    k.Add(0.75f, slam);
    // Repeating the slam holds the blow for 0.35 s before the body rises.
    k.Add(1.1f, slam);
    k.Add(1.6f, stand);
    return Make("Action", "action", 1.6f, false, FromKeys(s, k));
}

// One writhe lasts as long as the stunned giant's hurt loop plays it one way (4.033 s), so the
// loop's turn back from the end meets the same pose; the head shakes in whole cycles for that.
Clip Hurts(const Solver& s) {
    const float length = 4.033f;
    return Make("Hurts", "hurts", length, true, [&s, length](float t, Pose& p) {
        float w = std::sin(2.0f * kPi * t / length);
        // Eight whole shakes fit the clip, so this is zero at both ends, like the slower wave.
        float shake = std::sin(2.0f * kPi * t * 8.0f / length);
        p = Standing(s, 0.18f, 25.0f + 5.0f * w, 8.0f * w);
        s.Set(p, "Head", 10.0f, 25.0f * shake, 8.0f * w);
        // The hands are aimed from the chest after the torso has been posed, so they stay by the
        // head as it writhes, while the elbow directions are fixed in character space.
        s.Arm(p, -1, s.ChestPoint(p, {-0.06f, 0.26f, 0.16f}), Vector3(-1, -0.5f, 0));
        s.Arm(p, 1, s.ChestPoint(p, {0.06f, 0.26f, 0.16f}), Vector3(1, -0.5f, 0));
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------- clip sets
std::vector<Clip> ClipLibrary::Common() const {
    // The shared solver is needed here because the clips returned still refer to it after this
    // function ends.
    const Solver& s = SolverFor(rig_);
    float out = rig_.name == "human" ? 10.0f : 18.0f;
    std::vector<Clip> c;
    c.push_back(IdleClip(s, "Idle", "idle", false, out));
    // The clip's length is the gait's period, so one loop is one full cycle of two steps.
    c.push_back(Make("Walk", "walk", Walk(out).period, true, GaitCycle(s, Walk(out)), {}, true));
    c.push_back(Make("Run", "run", Run(out).period, true, GaitCycle(s, Run(out)), {}, true));
    return c;
}

std::vector<Clip> ClipLibrary::PlayerClips() const {
    const Solver& s = SolverFor(rig_);
    std::vector<Clip> c = Common();
    float out = 18.0f;
    Gait crouch = Walk(out);
    crouch.crouch = 1.0f;
    crouch.period = 1.3f;
    crouch.stride = 0.9f;
    crouch.lift = 0.08f;
    crouch.armSwing = 10.0f;
    crouch.elbow = 40.0f;
    // Copying after the edits above keeps the crouched posture. With no stride the foot targets do
    // not travel, which is why the clip below is made without root motion.
    Gait crouchStill = crouch;
    crouchStill.stride = 0.0f;
    crouchStill.lift = 0.0f;
    crouchStill.armSwing = 0.0f;
    crouchStill.period = 2.0f;
    c.push_back(Make("Crouch Idle", "crouch_idle", crouchStill.period, true, GaitCycle(s, crouchStill)));
    c.push_back(Make("Crouch Walk", "crouch_walk", crouch.period, true, GaitCycle(s, crouch), {}, true));
    c.push_back(Jump(s));
    c.push_back(Fall(s));
    c.push_back(Roll(s));
    c.push_back(Punch(s, "Punch Right", "punch_right", 1, false, "Rpunch"));
    c.push_back(Punch(s, "Punch Left", "punch_left", -1, false, "Lpunch"));
    c.push_back(Punch(s, "Punch Up", "punch_up", -1, true, "uppunch"));
    c.push_back(IdleClip(s, "Armed Idle", "armed_idle", true, out));
    // The strafe set for the 2D blend on vertical and horizontal.
    struct Dir {
        const char* name;
        const char* file;
        Vector3 dir;
    };
    const Dir dirs[] = {{"Forward", "forward", {0, 0, 1}}, {"Backward", "backward", {0, 0, -1}},
                        {"Left", "left", {-1, 0, 0}}, {"Right", "right", {1, 0, 0}}};
    for (const auto& d : dirs) {
        Gait w = Walk(out);
        w.armed = true;
        w.dir = d.dir;
        // Armed strides are shorter than the plain ones, but the periods are left alone. The four
        // directions of a set therefore have the same length and foot timing, and stay in step
        // when blended.
        w.stride = 1.1f;
        Gait r = Run(out);
        r.armed = true;
        r.dir = d.dir;
        r.lean = 6.0f;
        r.stride = 2.2f;
        c.push_back(Make(std::string("Armed Walk ") + d.name, std::string("armed_walk_") + d.file, w.period, true,
                         GaitCycle(s, w), {}, true));
        c.push_back(Make(std::string("Armed Run ") + d.name, std::string("armed_run_") + d.file, r.period, true,
                         GaitCycle(s, r), {}, true));
    }
    c.push_back(Reload(s, "Reload", "reload"));
    c.push_back(PullBolt(s));
    c.push_back(Fire(s, "Fire", "fire", 0.3f, false));
    c.push_back(Die(s));
    c.push_back(GetUp(s, false));
    c.push_back(GetUp(s, true));
    c.push_back(Seated(s, false));
    c.push_back(Seated(s, true));
    c.push_back(Celebrate(s));
    return c;
}

std::vector<Clip> ClipLibrary::EnemyClips() const {
    const Solver& s = SolverFor(rig_);
    std::vector<Clip> c = Common();
    Gait back = Run(10.0f);
    back.dir = {0, 0, -1};
    back.stride = 1.8f;
    // The negative lean tips the trunk back, toward the direction of travel.
    back.lean = -4.0f;
    back.armed = true;
    c.push_back(Make("Run Backwards", "run_backwards", back.period, true, GaitCycle(s, back), {}, true));
    // The player's recoil and reload events mean nothing to an enemy's brain: its clip player
    // would call operations its object does not have.
    c.push_back(Fire(s, "Attack", "attack", 0.5f, true));
    c.back().events.clear();
    c.push_back(Reload(s, "Reloading", "reloading"));
    c.back().events.clear();
    c.push_back(Die(s));
    return c;
}

std::vector<Clip> ClipLibrary::AttackerClips() const {
    const Solver& s = SolverFor(rig_);
    // This set does not build on Common: it has its own heavier walk, covering about 0.69 leg
    // lengths a second against 1.18 for the default one, and no run.
    std::vector<Clip> c;
    c.push_back(IdleClip(s, "Idle", "idle", false, 22.0f));
    Gait w = Walk(22.0f);
    w.period = 1.6f;
    w.stride = 1.1f;
    w.twist = 10.0f;
    w.lean = 8.0f;
    w.armSwing = 16.0f;
    w.elbow = 30.0f;
    c.push_back(Make("Walk", "walk", w.period, true, GaitCycle(s, w), {}, true));
    c.push_back(Smash(s));
    c.push_back(Hurts(s));
    return c;
}

// ---------------------------------------------------------------------------------------- writing
std::string ClipLibrary::ContentPath(const Clip& clip) const { return "anim/" + rig_.name + "/" + clip.file + ".json"; }

nlohmann::json ClipLibrary::ToJson(const Clip& clip, float sampleRate) const {
    using nlohmann::json;
    using meshkit::ContentWriter;
    const auto& sk = rig_.skeleton;
    // The count is rounded up so the spacing is no wider than the sample rate asks for, and at
    // least two keys keep the division below valid. A 0.75 s clip at 30 samples a second gets 24
    // keys, the last one exactly at 0.75 s.
    int frames = std::max(2, static_cast<int>(std::ceil(clip.length * sampleRate)) + 1);
    std::vector<float> times(frames);
    std::vector<Pose> poses(frames);
    for (int f = 0; f < frames; ++f) {
        times[f] = clip.length * static_cast<float>(f) / static_cast<float>(frames - 1);
        // Starting from the bind pose gives the sampler an array with one rotation per bone.
        poses[f] = BindPose();
        clip.sample(times[f], poses[f]);
    }
    // Loops end exactly where they start (apart from the travel of the root).
    if (clip.loop) {
        Vector3 travel = poses[frames - 1].hips - poses[0].hips;
        // Copying the first pose removes small differences at the seam. With root motion the
        // ground travel is put back, or the body would jump to its start on the last key; the
        // height stays that of the first frame.
        poses[frames - 1] = poses[0];
        if (clip.rootMotion) poses[frames - 1].hips += Vector3(travel.x, 0, travel.z);
    }
    json doc;
    doc["name"] = clip.name;
    doc["length"] = ContentWriter::Round(clip.length, 1e-4);
    doc["wrapMode"] = clip.loop ? "Loop" : "Once";
    if (clip.rootMotion) doc["rootMotion"] = sk.Path(0);
    json tracks = json::array();
    for (size_t b = 0; b < sk.bones.size(); ++b) {
        json tr;
        tr["path"] = sk.Path(static_cast<int>(b));
        json tj = json::array();
        for (float t : times) tj.push_back(ContentWriter::Round(t, 1e-4));
        json rv = json::array();
        Quaternion prev = Quaternion::identity();
        for (int f = 0; f < frames; ++f) {
            Quaternion q = poses[f].local[b].Normalized();
            // A quaternion and its negative are the same rotation, but blending between keys of
            // opposite sign would go the long way round. Each key is therefore given the sign
            // nearest to the previous one, which matters most for Roll with its full turn.
            if (Quaternion::Dot(q, prev) < 0.0f) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
            prev = q;
            rv.push_back(json::array({ContentWriter::Round(q.x, 1e-5), ContentWriter::Round(q.y, 1e-5),
                                      ContentWriter::Round(q.z, 1e-5), ContentWriter::Round(q.w, 1e-5)}));
        }
        tr["rotation"] = {{"times", tj}, {"values", rv}};
        // Bone 0 alone gets a position track; the other bones keep their fixed offsets and just
        // rotate.
        if (b == 0) {
            json pv = json::array();
            for (int f = 0; f < frames; ++f) pv.push_back(ContentWriter::Vec(poses[f].hips));
            tr["position"] = {{"times", tj}, {"values", pv}};
        }
        tracks.push_back(tr);
    }
    doc["tracks"] = tracks;
    json events = json::array();
    // Event times are written as given and are not moved to the nearest sampled key.
    for (const auto& e : clip.events)
        events.push_back({{"time", ContentWriter::Round(e.time, 1e-4)}, {"function", e.function}});
    doc["events"] = events;
    return doc;
}

}  // namespace characters
