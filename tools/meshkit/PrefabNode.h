#pragma once
// One object of a generated prefab or scene: name, tag, layer, local pose, components and
// children, written in the engine's scene-data form. Poses are rounded like every generated
// number, so the files stay stable across machines.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace meshkit {

class PrefabNode {
public:
    std::string name;
    std::string tag;                      // "" = untagged
    int layer = -1;                       // 0..31; -1 = leave the default
    bool active = true;
    engine::Vector3 position = engine::Vector3::zero();            // m, local
    engine::Quaternion rotation = engine::Quaternion::identity();  // local
    engine::Vector3 scale = engine::Vector3::one();                // local
    std::vector<nlohmann::json> components;                        // {"type", "fields"}
    std::vector<PrefabNode> children;

    explicit PrefabNode(std::string objectName, const engine::Vector3& localPosition = engine::Vector3::zero(),
                        const engine::Quaternion& localRotation = engine::Quaternion::identity());

    PrefabNode& Add(const std::string& type, nlohmann::json fields = nlohmann::json::object());
    PrefabNode& Child(PrefabNode child);
    // A MeshRenderer drawing one mesh with one material.
    PrefabNode& Renderer(const std::string& meshPath, const std::string& materialPath, bool castShadows = true);
    // The first object with this name in the subtree (this one included), or null.
    PrefabNode* Find(const std::string& objectName);

    nlohmann::json ToJson() const;
    // {"root": ...}
    nlohmann::json ToPrefab() const { return {{"root", ToJson()}}; }

    static nlohmann::json Quat(const engine::Quaternion& q);
    static nlohmann::json Vec2(float x, float y);
};

}  // namespace meshkit
