#include "engine/render/MeshFormat.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using nlohmann::json;

bool floats(const json& doc, const char* key, size_t stride, std::vector<float>& out, std::string& error) {
    out.clear();
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) {
        error = std::string("key '") + key + "' must be an array of numbers";
        return false;
    }
    if (it->size() % stride != 0) {
        error = std::string("key '") + key + "' has " + std::to_string(it->size()) + " numbers, not a multiple of " +
                std::to_string(stride);
        return false;
    }
    out.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        const json& v = (*it)[i];
        if (!v.is_number()) {
            error = std::string("key '") + key + "' entry " + std::to_string(i) + " is not a number";
            return false;
        }
        float f = v.get<float>();
        if (!std::isfinite(f)) {
            error = std::string("key '") + key + "' entry " + std::to_string(i) + " is not finite";
            return false;
        }
        out.push_back(f);
    }
    return true;
}

}  // namespace

std::shared_ptr<Mesh> MeshFormat::Parse(const std::string& text, std::string& error) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    if (doc.value("format", std::string()) != "brawler-mesh") {
        error = "key 'format' must be \"brawler-mesh\"";
        return nullptr;
    }
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != 1) {
        error = "key 'version' must be 1";
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    if (auto n = doc.find("name"); n != doc.end() && n->is_string()) mesh->name = n->get<std::string>();
    std::vector<float> f;
    if (!floats(doc, "positions", 3, f, error)) return nullptr;
    for (size_t i = 0; i < f.size(); i += 3) mesh->vertices.push_back({f[i], f[i + 1], f[i + 2]});
    if (!floats(doc, "normals", 3, f, error)) return nullptr;
    for (size_t i = 0; i < f.size(); i += 3) mesh->normals.push_back({f[i], f[i + 1], f[i + 2]});
    if (!floats(doc, "uvs", 2, f, error)) return nullptr;
    for (size_t i = 0; i < f.size(); i += 2) mesh->uv.push_back({f[i], f[i + 1]});
    if (!floats(doc, "colors", 4, f, error)) return nullptr;
    for (size_t i = 0; i < f.size(); i += 4) mesh->colors.push_back({f[i], f[i + 1], f[i + 2], f[i + 3]});

    auto subs = doc.find("submeshes");
    if (subs == doc.end() || !subs->is_array() || subs->empty()) {
        error = "key 'submeshes' must be a non-empty array of index arrays";
        return nullptr;
    }
    for (size_t s = 0; s < subs->size(); ++s) {
        const json& list = (*subs)[s];
        if (!list.is_array()) {
            error = "submeshes[" + std::to_string(s) + "] must be an array of indices";
            return nullptr;
        }
        std::vector<uint32_t> tris;
        tris.reserve(list.size());
        for (const json& i : list) {
            if (!i.is_number_unsigned()) {
                error = "submeshes[" + std::to_string(s) + "] holds " + i.dump() + ", not an index";
                return nullptr;
            }
            uint64_t v = i.get<uint64_t>();
            if (v > 0xFFFFFFFFull) {
                error = "submeshes[" + std::to_string(s) + "] index too large";
                return nullptr;
            }
            tris.push_back(static_cast<uint32_t>(v));
        }
        mesh->submeshes.push_back(std::move(tris));
    }

    std::vector<float> idx, w;
    if (!floats(doc, "boneIndices", 4, idx, error) || !floats(doc, "boneWeights", 4, w, error)) return nullptr;
    if (idx.size() != w.size()) {
        error = "keys 'boneIndices' and 'boneWeights' differ in length";
        return nullptr;
    }
    for (size_t i = 0; i < idx.size(); i += 4) {
        BoneWeight bw;
        for (size_t k = 0; k < 4; ++k) {
            float b = idx[i + k];
            if (b < 0 || b > 65535 || b != std::floor(b)) {
                error = "boneIndices entry " + std::to_string(i + k) + " is not a bone index";
                return nullptr;
            }
            bw.boneIndex[k] = static_cast<uint16_t>(b);
            bw.weight[k] = w[i + k];
        }
        mesh->boneWeights.push_back(bw);
    }
    if (auto bp = doc.find("bindPoses"); bp != doc.end()) {
        if (!bp->is_array()) {
            error = "key 'bindPoses' must be an array of 16-number matrices";
            return nullptr;
        }
        for (size_t b = 0; b < bp->size(); ++b) {
            const json& m = (*bp)[b];
            if (!m.is_array() || m.size() != 16) {
                error = "bindPoses[" + std::to_string(b) + "] must hold 16 numbers (column-major)";
                return nullptr;
            }
            Matrix4x4 mat;
            for (size_t k = 0; k < 16; ++k) {
                if (!m[k].is_number()) {
                    error = "bindPoses[" + std::to_string(b) + "] entry " + std::to_string(k) + " is not a number";
                    return nullptr;
                }
                mat.m[k] = m[k].get<float>();
            }
            mesh->bindposes.push_back(mat);
        }
    }
    if (!mesh->Validate(error)) return nullptr;
    if (mesh->normals.empty()) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    if (auto b = doc.find("bounds"); b != doc.end()) {
        std::vector<float> bf;
        if (!floats(doc, "bounds", 6, bf, error) || bf.size() != 6) {
            if (error.empty()) error = "key 'bounds' must be [minX, minY, minZ, maxX, maxY, maxZ]";
            return nullptr;
        }
        Bounds bb;
        bb.SetMinMax({bf[0], bf[1], bf[2]}, {bf[3], bf[4], bf[5]});
        mesh->SetBounds(bb);
    }
    return mesh;
}

std::string MeshFormat::Write(const Mesh& mesh) {
    json doc;
    doc["format"] = "brawler-mesh";
    doc["version"] = 1;
    doc["name"] = mesh.name;
    json p = json::array(), n = json::array(), uv = json::array(), c = json::array();
    for (const auto& v : mesh.vertices) p.insert(p.end(), {v.x, v.y, v.z});
    for (const auto& v : mesh.normals) n.insert(n.end(), {v.x, v.y, v.z});
    for (const auto& v : mesh.uv) uv.insert(uv.end(), {v.x, v.y});
    for (const auto& v : mesh.colors) c.insert(c.end(), {v.r, v.g, v.b, v.a});
    doc["positions"] = p;
    if (!mesh.normals.empty()) doc["normals"] = n;
    if (!mesh.uv.empty()) doc["uvs"] = uv;
    if (!mesh.colors.empty()) doc["colors"] = c;
    doc["submeshes"] = mesh.submeshes;
    if (!mesh.boneWeights.empty()) {
        json bi = json::array(), bw = json::array();
        for (const auto& w : mesh.boneWeights)
            for (size_t k = 0; k < 4; ++k) {
                bi.push_back(w.boneIndex[k]);
                bw.push_back(w.weight[k]);
            }
        doc["boneIndices"] = bi;
        doc["boneWeights"] = bw;
    }
    if (!mesh.bindposes.empty()) {
        json bp = json::array();
        for (const auto& m : mesh.bindposes) bp.push_back(std::vector<float>(m.m, m.m + 16));
        doc["bindPoses"] = bp;
    }
    Vector3 mn = mesh.bounds().min(), mx = mesh.bounds().max();
    doc["bounds"] = {mn.x, mn.y, mn.z, mx.x, mx.y, mx.z};
    return doc.dump();
}

}  // namespace engine
