/*
 * Turns a rig and a style into prefab JSON, and turns that JSON into a ragdoll prefab. Build first
 * makes a flat list with one object per bone, adding a rigid body, a collider and a joint to the
 * bones found in a fixed table, and then folds the list into a tree beside the skinned mesh.
 * Joints and skin refer to bones by paths that begin with the root name, so Ragdoll, which works
 * on a copy of Build's result, has to rewrite those paths when it renames the root.
 */
#include "tools/characters/CharacterPrefab.h"

#include <cmath>
#include <map>

#include "tools/meshkit/ContentWriter.h"

namespace characters {

using engine::Vector3;
using meshkit::ContentWriter;
using nlohmann::json;

namespace {

struct Body {
    float share;      // of the total mass
    bool box;         // box collider, else capsule
    // Sizes are for a 1.8 m body and are scaled in Build. A zero height for the Spine box or a
    // limb capsule means the length is measured from the skeleton instead.
    Vector3 size;     // box: full edges; capsule: (radius, height, -)
    float twistLow, twistHigh, swing1, swing2;  // deg
    // Kind 2 is an axis square to both the bone and forward, which the lower arms use for the
    // elbow.
    int axisKind;     // 0 = X (hinge-like bend), 1 = along the bone (twist)
};

const std::map<std::string, Body>& Bodies() {
    static const std::map<std::string, Body> b = {
        {"Hips", {0.16f, true, {0.34f, 0.22f, 0.24f}, 0, 0, 0, 0, 0}},
        {"Spine", {0.24f, true, {0.4f, 0, 0.26f}, -20, 40, 20, 20, 0}},
        {"Head", {0.07f, false, {0.11f, 0.28f, 0}, -40, 40, 30, 30, 0}},
        {"LeftUpperArm", {0.035f, false, {0.065f, 0, 0}, -40, 40, 80, 60, 1}},
        {"RightUpperArm", {0.035f, false, {0.065f, 0, 0}, -40, 40, 80, 60, 1}},
        {"LeftLowerArm", {0.025f, false, {0.055f, 0, 0}, -5, 130, 10, 10, 2}},
        {"RightLowerArm", {0.025f, false, {0.055f, 0, 0}, -5, 130, 10, 10, 2}},
        {"LeftUpperLeg", {0.12f, false, {0.085f, 0, 0}, -100, 20, 30, 20, 0}},
        {"RightUpperLeg", {0.12f, false, {0.085f, 0, 0}, -100, 20, 30, 20, 0}},
        {"LeftLowerLeg", {0.07f, false, {0.065f, 0, 0}, -5, 130, 5, 5, 0}},
        {"RightLowerLeg", {0.07f, false, {0.065f, 0, 0}, -5, 130, 5, 5, 0}},
    };
    return b;
}

// The nearest ancestor carrying a ragdoll body.
int BodyParent(const meshkit::Skeleton& sk, int bone) {
    // The search starts at the parent, so a body is not joined to itself, and ancestors without a
    // table entry are passed over. A result of -1 tells Build to leave the joint out.
    for (int p = sk.bones[bone].parent; p >= 0; p = sk.bones[p].parent)
        if (Bodies().count(sk.bones[p].name)) return p;
    return -1;
}

json Quat(const engine::Quaternion& q) {
    return json::array({ContentWriter::Round(q.x, 1e-5), ContentWriter::Round(q.y, 1e-5),
                        ContentWriter::Round(q.z, 1e-5), ContentWriter::Round(q.w, 1e-5)});
}

}  // namespace

float CharacterPrefab::Mass(const HumanoidRig& rig, const HumanoidStyle& style) {
    // Mass grows with volume, hence the cube: with bulk and shoulders at 1, a 1.8 m rig weighs 80
    // kg and a 1.98 m rig 80 * 1.331, about 106 kg.
    float scale = rig.H() / 1.8f;
    return 80.0f * scale * scale * scale * style.bulk * std::sqrt(style.shoulders);
}

// The paths start below the prefab root, unlike those made by full() in Build, so the result does
// not depend on a root name.
json CharacterPrefab::Avatar(const HumanoidRig& rig) {
    json bones = json::object();
    for (size_t b = 0; b < rig.skeleton.bones.size(); ++b)
        bones[rig.skeleton.bones[b].name] = rig.skeleton.Path(static_cast<int>(b));
    return {{"bones", bones}};
}

namespace {

// Rewrites "<old>/..." object paths to "<new>/..." and makes every bone body dynamic.
void MakeRagdoll(json& node, const std::string& oldRoot, const std::string& newRoot) {
    auto rename = [&](json& path) {
        if (!path.is_string()) return;
        std::string s = path.get<std::string>();
        // The slash in the prefix test protects names that merely begin alike: with old root
        // "Brute", "Brute/Armature/Hips" is rewritten but "Brute2/Armature" is left as it is.
        if (s == oldRoot || s.rfind(oldRoot + "/", 0) == 0) path = newRoot + s.substr(oldRoot.size());
    };
    if (node.contains("components"))
        for (json& c : node["components"]) {
            if (!c.contains("fields")) continue;
            json& f = c["fields"];
            const std::string type = c.value("type", "");
            if (type == "Rigidbody") f["isKinematic"] = false;
            if (type == "CharacterJoint" && f.contains("connectedBody")) rename(f["connectedBody"]);
            if (type == "SkinnedMeshRenderer") {
                if (f.contains("rootBone")) rename(f["rootBone"]);
                if (f.contains("bones"))
                    for (json& b : f["bones"]) rename(b);
            }
        }
    if (node.contains("children"))
        for (json& child : node["children"]) MakeRagdoll(child, oldRoot, newRoot);
}

}  // namespace

json CharacterPrefab::Ragdoll(const json& character, const std::string& rootName) {
    json out = character;
    json& root = out["root"];
    // The old name has to be read before the next statement replaces it, because MakeRagdoll
    // recognises the paths by it.
    const std::string oldRoot = root.value("name", "");
    root["name"] = rootName;
    // A corpse is scenery: it must not be found as a live enemy by layer or punched again.
    root["layer"] = 0;
    // Build puts the Animator on the root, so dropping the root's components removes it while the
    // bodies and joints further down stay.
    root.erase("components");
    MakeRagdoll(root, oldRoot, rootName);
    return out;
}

json CharacterPrefab::Build(const HumanoidRig& rig, const HumanoidStyle& style, const std::string& rootName,
                            const std::string& meshPath, const std::string& materialPath, int layer,
                            const std::string& controllerPath, const std::string& avatarPath) {
    const auto& sk = rig.skeleton;
    const float u = rig.H() / 1.8f;
    const float mass = Mass(rig, style);
    auto full = [&](int b) { return rootName + "/" + sk.Path(b); };

    std::vector<json> objects(sk.bones.size());
    for (size_t i = 0; i < sk.bones.size(); ++i) {
        const int b = static_cast<int>(i);
        const auto& bone = sk.bones[i];
        json o;
        o["name"] = bone.name;
        o["transform"] = {{"position", ContentWriter::Vec(bone.localPosition)}};
        auto it = Bodies().find(bone.name);
        if (it != Bodies().end()) {
            const Body& body = it->second;
            o["layer"] = 15;
            json comps = json::array();
            comps.push_back({{"type", "Rigidbody"},
                             {"fields", {{"mass", ContentWriter::Round(mass * body.share, 0.01)},
                                         {"isKinematic", true},
                                         {"angularDrag", 0.5},
                                         {"drag", 0.05}}}});
            Vector3 head = sk.WorldPosition(b);
            // The segment this body covers: to the next body down the chain, or the bone's tail.
            Vector3 tail = bone.tail;
            // The bones between Spine and Neck have no bodies of their own, so the Spine box is
            // stretched to cover the whole trunk.
            if (bone.name == "Spine") tail = sk.WorldPosition(sk.Find("Neck"));
            Vector3 seg = tail - head;
            float len = seg.magnitude();
            // A segment of almost no length has no direction; up stands in for it and avoids a
            // division by zero.
            Vector3 dir = len > 1e-5f ? seg / len : Vector3::up();
            json children = json::array();
            if (body.box) {
                float depth = body.size.z * u * style.bulk;
                float width = body.size.x * u * (bone.name == "Spine" ? style.shoulders * style.bulk : style.bulk);
                float height = bone.name == "Spine" ? len : body.size.y * u;
                // The offset is taken in character space but written as a local centre. That works
                // because the bones are written without a rotation, so their axes match the
                // character's at rest.
                Vector3 centre = bone.name == "Spine" ? seg * 0.5f : Vector3(0, -0.01f * u, -0.005f * u);
                comps.push_back({{"type", "BoxCollider"},
                                 {"fields", {{"center", ContentWriter::Vec(centre)},
                                             {"size", ContentWriter::Vec({width, height, depth})}}}});
            } else if (bone.name == "Head") {
                float r = body.size.x * u * style.head;
                comps.push_back({{"type", "CapsuleCollider"},
                                 {"fields", {{"center", ContentWriter::Vec({0, 0.09f * u * style.head, 0.01f * u})},
                                             {"radius", ContentWriter::Round(r, 1e-4)},
                                             {"height", ContentWriter::Round(body.size.y * u * style.head, 1e-4)},
                                             {"direction", 1}}}});
            } else {
                // Limbs: a capsule on a child turned so its Y axis runs down the bone.
                float thick = bone.name.find("Arm") != std::string::npos ? style.arms : style.legs * style.bulk;
                // The radius follows the style's thickness for arms or legs, while the length
                // comes from the skeleton alone.
                float r = body.size.x * u * thick;
                json holder;
                holder["name"] = bone.name + " Collider";
                holder["layer"] = 15;
                holder["transform"] = {{"position", ContentWriter::Vec(seg * 0.5f)},
                                       {"rotation", Quat(engine::Quaternion::FromToRotation(Vector3::up(), dir))}};
                // The capsule passes each joint by half a radius: a 0.27 m segment with r = 0.055
                // gives 0.325 m. The lower bound of 2r is a capsule that is just its two round
                // ends, needed when the segment is shorter than r.
                holder["components"] = json::array(
                    {{{"type", "CapsuleCollider"},
                      {"fields", {{"radius", ContentWriter::Round(r, 1e-4)},
                                  {"height", ContentWriter::Round(std::max(len + r, 2.0f * r), 1e-4)},
                                  {"direction", 1}}}}});
                children.push_back(holder);
            }
            int parent = BodyParent(sk, b);
            if (parent >= 0) {
                Vector3 axis = Vector3::right();
                if (body.axisKind == 1) axis = dir;
                // For an arm along -X this gives +Y and for one along +X it gives -Y, so the same
                // twist limits bend mirrored arms the same way.
                if (body.axisKind == 2) axis = Vector3::Cross(dir, Vector3::forward()).normalized();
                // The swing axis must be square to the twist axis. Crossing with forward breaks
                // down when the axis nearly is forward, so up is used there.
                Vector3 swing = std::fabs(Vector3::Dot(axis, Vector3::forward())) < 0.9f
                                    ? Vector3::Cross(axis, Vector3::forward()).normalized()
                                    : Vector3::up();
                comps.push_back({{"type", "CharacterJoint"},
                                 {"fields",
                                  {{"connectedBody", full(parent)},
                                   {"anchor", ContentWriter::Vec(Vector3::zero())},
                                   {"axis", ContentWriter::Vec(axis)},
                                   {"swingAxis", ContentWriter::Vec(swing)},
                                   {"lowTwistLimit", {{"limit", body.twistLow}}},
                                   {"highTwistLimit", {{"limit", body.twistHigh}}},
                                   {"swing1Limit", {{"limit", body.swing1}}},
                                   {"swing2Limit", {{"limit", body.swing2}}}}}});
            }
            o["components"] = comps;
            if (!children.empty()) o["children"] = children;
        }
        objects[i] = o;
    }
    // Children in bone order under their parents; bones are listed parents first.
    for (size_t i = sk.bones.size(); i-- > 1;) {
        int p = sk.bones[i].parent;
        if (p < 0) continue;
        if (!objects[p].contains("children")) objects[p]["children"] = json::array();
        auto& list = objects[p]["children"];
        // Inserting at the front undoes the backward walk and restores bone order; a limb's
        // collider child, added earlier, ends up last.
        list.insert(list.begin(), objects[i]);
    }
    json bones = json::array();
    for (size_t i = 0; i < sk.bones.size(); ++i) bones.push_back(full(static_cast<int>(i)));
    json body = {{"name", "Body"},
                 {"components",
                  json::array({{{"type", "SkinnedMeshRenderer"},
                                {"fields", {{"mesh", meshPath},
                                            {"materials", json::array({materialPath})},
                                            {"bones", bones},
                                            {"rootBone", full(0)}}}}})}};
    // Just bone 0 is hung here, so the skeleton needs at least one bone and the others must
    // descend from the first.
    json armature = {{"name", "Armature"}, {"children", json::array({objects[0]})}};
    json root = {{"name", rootName}, {"layer", layer}, {"children", json::array({body, armature})}};
    // Without a controller the root gets no components, and avatarPath is not used.
    if (!controllerPath.empty())
        root["components"] = json::array(
            {{{"type", "Animator"}, {"fields", {{"controller", controllerPath}, {"avatar", avatarPath}}}}});
    return {{"root", root}};
}

}  // namespace characters
