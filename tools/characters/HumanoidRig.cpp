/*
 * Turns body proportions into a bind-pose skeleton, with y up, z forward and the left side at
 * negative x. The presets pass their Proportions to Make, which scales the fractions by the height
 * and lays out the spine, then the arms, then the legs. Bone and At look the finished joints up by
 * name.
 */
#include "tools/characters/HumanoidRig.h"

#include <cmath>

#include "engine/core/Mathf.h"

namespace characters {

using engine::Vector3;

HumanoidRig HumanoidRig::Make(const std::string& name, const Proportions& p) {
    HumanoidRig rig;
    rig.name = name;
    rig.p = p;
    const float H = p.height;
    auto& s = rig.skeleton;
    s.rootPath = "Armature";
    // Add takes the parent's index, so parents go in first. Positions are measured from the
    // ground, not from the parent: the human's Spine is at 0.58 * 1.8 = 1.044 m.
    int hips = s.Add("Hips", -1, {0, p.hips * H, 0});
    int spine = s.Add("Spine", hips, {0, p.spine * H, -0.005f * H});
    int chest = s.Add("Chest", spine, {0, p.chest * H, -0.005f * H});
    int upper = s.Add("UpperChest", chest, {0, p.upperChest * H, -0.01f * H});
    int neck = s.Add("Neck", upper, {0, p.neck * H, -0.01f * H});
    int head = s.Add("Head", neck, {0, p.head * H, 0});
    s.bones[hips].tail = s.WorldPosition(spine);
    s.bones[spine].tail = s.WorldPosition(chest);
    s.bones[chest].tail = s.WorldPosition(upper);
    s.bones[upper].tail = s.WorldPosition(neck);
    s.bones[neck].tail = s.WorldPosition(head);
    s.bones[head].tail = {0, 0.97f * H, 0.01f * H};

    const float drop = p.armDrop * engine::Mathf::Deg2Rad;
    for (int side : {-1, 1}) {
        const std::string pre = side < 0 ? "Left" : "Right";
        const float sx = static_cast<float>(side);
        // Unit vector that keeps elbow, wrist and hand tip on one line. At 40 degrees it is
        // (0.766, -0.643, 0) on the right, which puts the human's elbow at x = 0.432, y = 1.243.
        Vector3 dir{sx * std::cos(drop), -std::sin(drop), 0};
        Vector3 clav{sx * 0.02f * H, p.shoulderY * H - 0.01f * H, -0.01f * H};
        Vector3 shoulder{sx * p.shoulderHalf * H, p.shoulderY * H, -0.01f * H};
        Vector3 elbow = shoulder + dir * (p.upperArm * H);
        Vector3 wrist = elbow + dir * (p.lowerArm * H);
        int sh = s.Add(pre + "Shoulder", upper, clav);
        int ua = s.Add(pre + "UpperArm", sh, shoulder);
        int la = s.Add(pre + "LowerArm", ua, elbow);
        int hd = s.Add(pre + "Hand", la, wrist);
        s.bones[sh].tail = shoulder;
        s.bones[ua].tail = elbow;
        s.bones[la].tail = wrist;
        s.bones[hd].tail = wrist + dir * (p.hand * H);
    }
    for (int side : {-1, 1}) {
        const std::string pre = side < 0 ? "Left" : "Right";
        const float sx = static_cast<float>(side);
        Vector3 hip{sx * p.legHalf * H, p.hips * H - 0.03f * H, 0};
        // The knee lies slightly ahead of the line from hip to ankle, so the leg is a little bent
        // in the bind pose.
        Vector3 knee{sx * p.legHalf * H, p.knee * H, 0.005f * H};
        Vector3 ankle{sx * p.legHalf * H, p.ankle * H, -0.005f * H};
        Vector3 toes{sx * p.legHalf * H, 0.012f * H, p.foot * H};
        int ul = s.Add(pre + "UpperLeg", hips, hip);
        int ll = s.Add(pre + "LowerLeg", ul, knee);
        int ft = s.Add(pre + "Foot", ll, ankle);
        int te = s.Add(pre + "Toes", ft, toes);
        s.bones[ul].tail = knee;
        s.bones[ll].tail = ankle;
        s.bones[ft].tail = toes;
        s.bones[te].tail = toes + Vector3(0, 0, 0.035f * H);
    }
    return rig;
}

// Sets every proportion, so changing a default in the header moves only the human.
HumanoidRig HumanoidRig::Brawler() {
    Proportions p;
    p.height = 2.4f;
    p.hips = 0.47f;
    p.spine = 0.54f;
    p.chest = 0.62f;
    p.upperChest = 0.70f;
    p.neck = 0.815f;
    p.head = 0.855f;
    p.shoulderY = 0.79f;
    p.shoulderHalf = 0.15f;
    p.upperArm = 0.165f;
    p.lowerArm = 0.15f;
    p.hand = 0.085f;
    p.armDrop = 45.0f;
    p.legHalf = 0.065f;
    p.knee = 0.25f;
    p.ankle = 0.045f;
    p.foot = 0.08f;
    return Make("brawler", p);
}

HumanoidRig HumanoidRig::Human() { return Make("human", Proportions{}); }

// Goes through Make again because the joints are computed from the proportions; a new height on
// the finished rig would not move them.
HumanoidRig HumanoidRig::Giant() {
    HumanoidRig r = Brawler();
    Proportions p = r.p;
    p.height = 5.0f;
    p.shoulderHalf = 0.16f;
    p.armDrop = 50.0f;
    return Make("giant", p);
}

int HumanoidRig::Bone(const std::string& boneName) const { return skeleton.Find(boneName); }

// An unknown name gives the origin, so use Bone to tell whether the bone exists.
Vector3 HumanoidRig::At(const std::string& boneName) const {
    int b = skeleton.Find(boneName);
    return b >= 0 ? skeleton.WorldPosition(b) : Vector3::zero();
}

}  // namespace characters
