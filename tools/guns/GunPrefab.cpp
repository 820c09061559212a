/*
 * Turns a gun's design and its built model into JSON documents. Hand and Pickup share one node
 * tree from Parts; they differ in root name and layer, and Pickup adds a collider. ValuesFile
 * refers to nodes of the hand tree by path, and to meshes' sibling files by the name helpers, so
 * node names and paths must change together. Pivot and PivotValues walk the same list of guns and
 * build their names with PositionName, which keeps the transforms and the paths to them in step.
 */
#include "tools/guns/GunPrefab.h"

#include "tools/meshkit/ContentWriter.h"
#include "tools/meshkit/PrefabNode.h"

namespace guns {

using meshkit::ContentWriter;
using meshkit::PrefabNode;
using nlohmann::json;

namespace {

const char* kPivotRoot = "Weapon Pivot";

// The body mesh sits on the root itself, so the child positions can be taken straight from the
// model, whose axes are the root's. The child names are also spelled out in ValuesFile and have to
// match there.
PrefabNode Parts(const GunDesign& d, const GunModel& m, const std::string& rootName, int layer) {
    PrefabNode root(rootName);
    root.layer = layer;
    root.Renderer(GunPrefab::BodyMesh(d), GunPrefab::kMaterial);
    // The slider node gets a position but no rotation; GunModel::Extent counts on this when it
    // only adds sliderPosition to the points.
    PrefabNode slider("GunSlider", m.sliderPosition);
    slider.layer = layer;
    slider.Renderer(GunPrefab::SliderMesh(d), GunPrefab::kMaterial);
    root.Child(slider);
    PrefabNode muzzle("Shoot_Position", m.muzzle);
    muzzle.layer = layer;
    root.Child(muzzle);
    PrefabNode left("IK_Position_LeftHand", m.leftHand, m.leftHandRotation);
    left.layer = layer;
    root.Child(left);
    // Guns without a scope get no such node, so a reader of the prefab must cope with its absence.
    if (m.hasScope) {
        PrefabNode eye("Scope Eye", m.scopeEye);
        eye.layer = layer;
        root.Child(eye);
    }
    return root;
}

}  // namespace

json GunPrefab::Hand(const GunDesign& d, const GunModel& m) { return Parts(d, m, d.objectName, 0).ToPrefab(); }

json GunPrefab::Pickup(const GunDesign& d, const GunModel& m) {
    PrefabNode root = Parts(d, m, d.objectName + " Pickup", kPickupLayer);
    // The model's axes are the root's axes, so the box can be used as the collider without
    // conversion. Each size grows by 0.04 m, which is 2 cm on either side because the centre stays
    // put: a gun 0.06 m wide gets a collider 0.10 m wide.
    engine::Bounds box = m.Extent();
    // A little larger than the gun, so the pickup ray finds it without pixel hunting.
    root.Add("BoxCollider", {{"center", ContentWriter::Vec(box.center)},
                             {"size", ContentWriter::Vec(box.size() + engine::Vector3(0.04f, 0.04f, 0.04f))}});
    return root.ToPrefab();
}

json GunPrefab::ValuesFile(const GunDesign& d, const GunModel& m) {
    (void)m;
    // Paths start with the root name used by Hand. The pickup's root has " Pickup" appended, so
    // these paths don't fit that tree.
    const std::string r = d.objectName + "/";
    json weapon = {
        {"WeaponName", d.WeaponName},
        {"WeaponSwitchID", d.WeaponSwitchID},
        {"WeaponPositionID", d.WeaponPositionID},
        {"FireMode", d.FireMode},
        {"AimMode", d.AimMode},
        {"BulletsPerMagazine", d.BulletsPerMagazine},
        {"BulletsAmounts", d.BulletsPerMagazine},
        {"TotalBullets", d.TotalBullets},
        {"Fire_Rate", ContentWriter::Round(d.Fire_Rate, 1e-4)},
        {"Precision", ContentWriter::Round(d.Precision, 1e-4)},
        {"LossOfAccuracyPerShot", ContentWriter::Round(d.LossOfAccuracyPerShot, 1e-4)},
        {"RecoilForce", ContentWriter::Round(d.RecoilForce, 1e-4)},
        {"RecoilForceRotation", ContentWriter::Round(d.RecoilForceRotation, 1e-4)},
        {"SliderMovementOffset", ContentWriter::Round(d.SliderMovementOffset, 1e-4)},
        {"CameraFOV", ContentWriter::Round(d.CameraFOV, 1e-4)},
        {"CameraAimingPosition", ContentWriter::Vec(d.CameraAimingPosition)},
        {"GenerateProceduralAnimation", true},
        {"Shoot_Position", r + "Shoot_Position"},
        {"GunSlider", r + "GunSlider"},
        {"IK_Position_LeftHand", r + "IK_Position_LeftHand"},
        {"BulletPrefab", "effects/" + d.bullet + ".json"},
        {"MuzzleFlashParticlePrefab", "effects/" + d.muzzleFlash + ".json"},
        {"BulletCasingPrefab", "effects/" + d.casing + ".json"},
        // The sound generator names shots after the gun (the sniper rifle's is "sniper") and has
        // one reload for every gun.
        {"ShootAudio", "sounds/guns/" + std::string(d.id == "sniper_rifle" ? "sniper" : d.id) + ".wav"},
        {"ReloadAudio", std::string("sounds/guns/reload.wav")},
    };
    return {{"format", "brawler-weapon"},
            {"version", 1},
            {"id", d.id},
            {"prefab", HandPrefab(d)},
            {"pickup", PickupPrefab(d)},
            {"Weapon", weapon},
            {"damage", ContentWriter::Round(d.damage, 1e-3)},
            {"reloadTime", ContentWriter::Round(d.reloadTime, 1e-3)},
            {"price", d.price},
            {"pickupLayer", kPickupLayer}};
}

json GunPrefab::Pivot(const std::vector<GunDesign>& all, const engine::Quaternion& handRotation) {
    PrefabNode root(kPivotRoot);
    // Each position node carries the same hand rotation; only the place differs from gun to gun.
    for (const auto& d : all) root.Child(PrefabNode(PositionName(d), d.handPosition, handRotation));
    return root.ToPrefab();
}

json GunPrefab::PivotValues(const std::vector<GunDesign>& all, const engine::Quaternion& handRotation) {
    // Three parallel arrays: entry i of each belongs to the same gun, and the length written below
    // equals their size.
    json names = json::array(), paths = json::array(), ids = json::array();
    for (const auto& d : all) {
        names.push_back(PositionName(d));
        paths.push_back(std::string(kPivotRoot) + "/" + PositionName(d));
        ids.push_back(d.WeaponPositionID);
    }
    // The prefab path repeats the one main writes the pivot to, so change both together. The mount
    // rotation is the inverse of the one on the position nodes: a hand turned by handRotation
    // cancels it, and the gun ends up aligned with the pivot's axes.
    return {{"format", "brawler-weapon-pivot"},
            {"version", 1},
            {"prefab", "weapons/weapon_pivot.prefab.json"},
            {"WeaponAimRotationCenter",
             {{"WeaponPositionsLengh", all.size()},
              {"WeaponPositionName", names},
              {"WeaponPositionTransform", paths},
              {"ID", ids}}},
            // A hand gun hangs under the right hand bone with this local pose; its own origin is
            // the wrist, so the grip lands in the fist once the hand reaches its position.
            {"handMount", {{"position", ContentWriter::Vec(engine::Vector3::zero())},
                           {"rotation", PrefabNode::Quat(handRotation.Inverse())}}}};
}

}  // namespace guns
