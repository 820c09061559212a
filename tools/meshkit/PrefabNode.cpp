/*
 * Collects scene objects into a tree and turns it into JSON. Add, Child and Renderer each return
 * the node they were called on, so a caller can chain them, and ToJson then descends from a node
 * through its children. Fields that still hold their default are left out, so a plain object comes
 * down to little more than its name.
 */
#include "tools/meshkit/PrefabNode.h"

#include "tools/meshkit/ContentWriter.h"

namespace meshkit {

using nlohmann::json;

PrefabNode::PrefabNode(std::string objectName, const engine::Vector3& localPosition,
                       const engine::Quaternion& localRotation)
    : name(std::move(objectName)), position(localPosition), rotation(localRotation) {}

PrefabNode& PrefabNode::Add(const std::string& type, json fields) {
    json c = {{"type", type}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    components.push_back(std::move(c));
    return *this;
}

// Chained calls add siblings, since the result is this node and not the new child. Growing the
// vector can move its elements, so a pointer got earlier from Find may no longer be valid.
PrefabNode& PrefabNode::Child(PrefabNode child) {
    children.push_back(std::move(child));
    return *this;
}

PrefabNode& PrefabNode::Renderer(const std::string& meshPath, const std::string& materialPath, bool castShadows) {
    json f = {{"mesh", meshPath}, {"materials", json::array({materialPath})}};
    if (!castShadows) f["castShadows"] = false;
    return Add("MeshRenderer", f);
}

PrefabNode* PrefabNode::Find(const std::string& objectName) {
    if (name == objectName) return this;
    for (auto& c : children)
        if (PrefabNode* f = c.Find(objectName)) return f;
    return nullptr;
}

// q and -q are the same rotation, so a negative w flips all four parts: (0, -0.6, 0, -0.8) is
// written as (0, 0.6, 0, 0.8).
json PrefabNode::Quat(const engine::Quaternion& q) {
    // One sign for every quaternion, so equal rotations write equal bytes.
    engine::Quaternion r = q.w < 0.0f ? engine::Quaternion(-q.x, -q.y, -q.z, -q.w) : q;
    return json::array({ContentWriter::Round(r.x, 1e-5), ContentWriter::Round(r.y, 1e-5),
                        ContentWriter::Round(r.z, 1e-5), ContentWriter::Round(r.w, 1e-5)});
}

json PrefabNode::Vec2(float x, float y) { return json::array({ContentWriter::Round(x, 1e-4), ContentWriter::Round(y, 1e-4)}); }

json PrefabNode::ToJson() const {
    json o;
    o["name"] = name;
    if (!tag.empty()) o["tag"] = tag;
    // Layer 0 is written out; only a negative layer counts as unset.
    if (layer >= 0) o["layer"] = layer;
    if (!active) o["active"] = false;
    json t = json::object();
    if (!(position == engine::Vector3::zero())) t["position"] = ContentWriter::Vec(position);
    if (engine::Quaternion::Angle(rotation, engine::Quaternion::identity()) > 1e-3f) t["rotation"] = Quat(rotation);
    if (!(scale == engine::Vector3::one())) t["scale"] = ContentWriter::Vec(scale);
    if (!t.empty()) o["transform"] = t;
    if (!components.empty()) o["components"] = components;
    if (!children.empty()) {
        json list = json::array();
        for (const auto& c : children) list.push_back(c.ToJson());
        o["children"] = list;
    }
    return o;
}

}  // namespace meshkit
