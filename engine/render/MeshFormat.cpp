/*
 * Reads and writes meshes as JSON text or as a binary layout. Load chooses the parser by the
 * leading bytes; both parsers fill a new Mesh, return null with a reason at the first fault, and
 * run Mesh::Validate before handing it out. The text parser computes normals and bounds the file
 * lacks, while the binary one takes everything as stored. WriteBinary and ParseBinary must list
 * the same sections in the same order, because the layout has no keys to tell them apart.
 */
#include "engine/render/MeshFormat.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "engine/core/BinaryStream.h"

namespace engine {
namespace {

using nlohmann::json;

// Reads an optional array of numbers. A missing key succeeds with an empty result, so the caller
// sees an absent stream as an empty one. Clearing first matters because Parse reuses one buffer
// for several keys.
bool floats(const json& doc, const char* key, size_t stride, std::vector<float>& out, std::string& error) {
    out.clear();
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) {
        error = std::string("key '") + key + "' must be an array of numbers";
        return false;
    }
    // Lets callers step through the result in groups without checking the end: 7 numbers for
    // positions are refused, as 3 does not divide them.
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
        // A number such as 1e39 is valid JSON but does not fit a float, so finiteness is tested
        // after the conversion.
        if (!std::isfinite(f)) {
            error = std::string("key '") + key + "' entry " + std::to_string(i) + " is not finite";
            return false;
        }
        out.push_back(f);
    }
    return true;
}

// Appends one index list per inner array and serves both the base submeshes and the levels;
// `where` is the path shown in messages. An inner array may be empty. Whether the indices fit the
// vertices and come in threes is left to Mesh::Validate.
bool indexLists(const json& list, const std::string& where, std::vector<std::vector<uint32_t>>& out, std::string& error) {
    if (!list.is_array() || list.empty()) {
        error = where + " must be a non-empty array of index arrays";
        return false;
    }
    for (size_t s = 0; s < list.size(); ++s) {
        const json& l = list[s];
        std::string at = where + "[" + std::to_string(s) + "]";
        if (!l.is_array()) {
            error = at + " must be an array of indices";
            return false;
        }
        std::vector<uint32_t> tris;
        tris.reserve(l.size());
        for (const json& i : l) {
            // Refuses negative numbers and fractions, and also 3.0, which the JSON library keeps
            // as a floating-point value.
            if (!i.is_number_unsigned()) {
                error = at + " holds " + i.dump() + ", not an index";
                return false;
            }
            uint64_t v = i.get<uint64_t>();
            // Without this test 4294967296 would wrap to 0 in the cast and quietly name the first
            // vertex.
            if (v > 0xFFFFFFFFull) {
                error = at + " index too large";
                return false;
            }
            tris.push_back(static_cast<uint32_t>(v));
        }
        out.push_back(std::move(tris));
    }
    return true;
}

template <class T>
bool allFinite(const std::vector<T>& v) {
    // Elements are viewed as a row of floats, so this suits only types made up of nothing else.
    // BoneWeight would compile here, but its bone indices would be read as floats.
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0);
    for (const T& e : v) {
        float f[sizeof(T) / sizeof(float)];
        std::memcpy(f, &e, sizeof(T));
        for (float x : f)
            if (!std::isfinite(x)) return false;
    }
    return true;
}

// The raw streams are written as they lie in memory; these are the layouts the files promise.
static_assert(sizeof(Vector3) == 12 && sizeof(Vector2) == 8 && sizeof(Color) == 16 && sizeof(Matrix4x4) == 64);
// If this size changes, raise the binary version with it, or files already written would be
// misread.
static_assert(sizeof(BoneWeight) == 24 && std::is_trivially_copyable_v<BoneWeight>);

}  // namespace

// The flag pointer may be null. Text files carry no such flag, so for them the caller is told that
// the order is not optimised.
std::shared_ptr<Mesh> MeshFormat::Load(std::string_view bytes, std::string& error, bool* indexOrderOptimised) {
    if (IsBinary(bytes)) return ParseBinary(bytes, error, indexOrderOptimised);
    if (indexOrderOptimised) *indexOrderOptimised = false;
    return Parse(std::string(bytes), error);
}

// Pass an empty `error`: some checks below fill in their message only when none is there yet.
std::shared_ptr<Mesh> MeshFormat::Parse(const std::string& text, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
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
    // The name is optional, and one that is not a string is ignored rather than refused.
    if (auto n = doc.find("name"); n != doc.end() && n->is_string()) mesh->name = n->get<std::string>();
    std::vector<float> f;
    if (!floats(doc, "positions", 3, f, error)) return nullptr;
    // A file without positions gets this far with no vertices; any index it holds then fails in
    // Validate.
    for (size_t i = 0; i < f.size(); i += 3) mesh->vertices.push_back({f[i], f[i + 1], f[i + 2]});
    if (!floats(doc, "normals", 3, f, error)) return nullptr;
    for (size_t i = 0; i < f.size(); i += 3) mesh->normals.push_back({f[i], f[i + 1], f[i + 2]});
    if (!floats(doc, "uvs", 2, f, error)) return nullptr;
    for (size_t i = 0; i < f.size(); i += 2) mesh->uv.push_back({f[i], f[i + 1]});
    if (!floats(doc, "colors", 4, f, error)) return nullptr;
    for (size_t i = 0; i < f.size(); i += 4) mesh->colors.push_back({f[i], f[i + 1], f[i + 2], f[i + 3]});

    auto subs = doc.find("submeshes");
    if (subs == doc.end()) {
        error = "key 'submeshes' must be a non-empty array of index arrays";
        return nullptr;
    }
    if (!indexLists(*subs, "submeshes", mesh->submeshes, error)) return nullptr;
    if (auto lods = doc.find("lods"); lods != doc.end()) {
        if (!lods->is_array()) {
            error = "key 'lods' must be an array of levels";
            return nullptr;
        }
        // Levels are taken in file order and not sorted; Validate later refuses distances that do
        // not increase or a submesh count unlike the base.
        for (size_t l = 0; l < lods->size(); ++l) {
            const json& level = (*lods)[l];
            std::string at = "lods[" + std::to_string(l) + "]";
            MeshLod lod;
            if (!level.is_object() || !level.contains("distance") || !level["distance"].is_number()) {
                error = at + " must be an object with 'distance' (m) and 'submeshes'";
                return nullptr;
            }
            lod.distance = level["distance"].get<float>();
            if (auto c = level.find("castShadows"); c != level.end()) {
                if (!c->is_boolean()) {
                    error = at + ".castShadows must be true or false";
                    return nullptr;
                }
                lod.castShadows = c->get<bool>();
            }
            auto ls = level.find("submeshes");
            if (ls == level.end() || !indexLists(*ls, at + ".submeshes", lod.submeshes, error)) {
                if (error.empty()) error = at + ".submeshes must be a non-empty array of index arrays";
                return nullptr;
            }
            mesh->lods.push_back(std::move(lod));
        }
    }

    // Bone indices go through the float reader as well. This loses nothing, since a float holds
    // every whole number up to 65535 exactly.
    std::vector<float> idx, w;
    if (!floats(doc, "boneIndices", 4, idx, error) || !floats(doc, "boneWeights", 4, w, error)) return nullptr;
    // Both arrays hold four entries per vertex, so equal lengths let one loop read them together.
    // A file with only one of the two filled also ends here.
    if (idx.size() != w.size()) {
        error = "keys 'boneIndices' and 'boneWeights' differ in length";
        return nullptr;
    }
    for (size_t i = 0; i < idx.size(); i += 4) {
        BoneWeight bw;
        for (size_t k = 0; k < 4; ++k) {
            float b = idx[i + k];
            // Refuses -1, 2.5 and 70000; the last would otherwise be cut to 4464 by the 16-bit
            // cast and name another bone.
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
                // The numbers go into the matrix in file order, column by column, without
                // transposing.
                mat.m[k] = m[k].get<float>();
            }
            mesh->bindposes.push_back(mat);
        }
    }
    // Runs only once streams, levels, weights and bind poses are all in, because it checks them
    // against each other.
    if (!mesh->Validate(error)) return nullptr;
    if (mesh->normals.empty()) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    // Bounds from the file replace the computed ones, which stand when the key is absent.
    if (auto b = doc.find("bounds"); b != doc.end()) {
        std::vector<float> bf;
        // The reader accepts any multiple of 6, including none, so the exact count is tested as
        // well.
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

// Empty optional streams are left out, which Parse reads back as empty. Normals are the exception:
// a mesh written without them comes back with computed ones. Bounds are always written, so bounds
// set by hand survive the round trip.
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
    if (!mesh.lods.empty()) {
        json lods = json::array();
        for (const MeshLod& l : mesh.lods)
            lods.push_back({{"distance", l.distance}, {"castShadows", l.castShadows}, {"submeshes", l.submeshes}});
        doc["lods"] = lods;
    }
    if (!mesh.boneWeights.empty()) {
        json bi = json::array(), bw = json::array();
        // Flattens the influences so that entry k of vertex v lands at 4 * v + k, the order Parse
        // expects.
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

// The argument is only recorded as bit 0 of the flags; nothing is reordered here, so the caller
// must have run OptimizeIndexOrder before passing true.
std::string MeshFormat::WriteBinary(const Mesh& mesh, bool indexOrderOptimised) {
    BinaryWriter w;
    w.Raw(kBinaryMagic.data(), kBinaryMagic.size());
    w.U32(kBinaryVersion);
    w.U32(indexOrderOptimised ? 1u : 0u);
    // Remembers where the size field starts; the zero written next holds its place until the total
    // is known.
    size_t sizeAt = w.bytes.size();
    w.U64(0);
    w.Str(mesh.name);
    Vector3 mn = mesh.bounds().min(), mx = mesh.bounds().max();
    for (float f : {mn.x, mn.y, mn.z, mx.x, mx.y, mx.z}) w.F32(f);
    w.Array(mesh.vertices);
    w.Array(mesh.normals);
    w.Array(mesh.uv);
    w.Array(mesh.colors);
    w.Array(mesh.boneWeights);
    w.Array(mesh.bindposes);
    w.U32(static_cast<uint32_t>(mesh.submeshes.size()));
    for (const auto& s : mesh.submeshes) w.Array(s);
    w.U32(static_cast<uint32_t>(mesh.lods.size()));
    // A level's submesh count is not stored, because ParseBinary uses the base count for every
    // level. A mesh whose levels differ from the base in this would not read back, so it should
    // pass Validate before being written.
    for (const MeshLod& l : mesh.lods) {
        w.F32(l.distance);
        w.U8(l.castShadows ? 1 : 0);
        for (const auto& s : l.submeshes) w.Array(s);
    }
    // The size covers what follows the field, so the field's own 8 bytes are taken off too. It
    // starts at byte 16, after the magic and two 32-bit numbers, so a file of 124 bytes stores 124
    // - 16 - 8 = 100.
    w.PatchU64(sizeAt, static_cast<uint64_t>(w.bytes.size() - sizeAt - 8));
    // The move is needed because a member of a local object is not moved on return by itself.
    return std::move(w.bytes);
}

// Reads the sections in the order WriteBinary wrote them. The header is checked first, then the
// sections are read with one check of the reader at the end, and only then are the values
// themselves examined.
std::shared_ptr<Mesh> MeshFormat::ParseBinary(std::string_view bytes, std::string& error, bool* indexOrderOptimised) {
    BinaryReader r(bytes);
    char magic[8];
    r.Raw(magic, sizeof magic);
    if (!r.ok() || std::string_view(magic, 8) != kBinaryMagic) {
        error = "not a binary brawler-mesh (no \"BRAWLMSH\" header)";
        return nullptr;
    }
    uint32_t version = r.U32();
    uint32_t flags = r.U32();
    uint64_t size = r.U64();
    if (!r.ok()) {
        error = "binary header " + r.failure();
        return nullptr;
    }
    if (version != kBinaryVersion) {
        error = "binary version " + std::to_string(version) + ", this build reads version " + std::to_string(kBinaryVersion);
        return nullptr;
    }
    // Compared before any section is read, so a file cut short or with extra bytes is reported as
    // such and not as a fault in some later stream.
    if (size != r.remaining()) {
        error = "binary header announces " + std::to_string(size) + " bytes, the file holds " + std::to_string(r.remaining()) +
                (size > r.remaining() ? " (truncated)" : " (trailing bytes)");
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = r.Str();
    float b[6];
    for (float& f : b) f = r.F32();
    r.Array(mesh->vertices);
    r.Array(mesh->normals);
    r.Array(mesh->uv);
    r.Array(mesh->colors);
    r.Array(mesh->boneWeights);
    r.Array(mesh->bindposes);
    uint32_t subs = r.U32();
    // The count comes from the file, so it is tested against the data before the list is sized by
    // it.
    if (r.Fits(subs, 4)) {
        mesh->submeshes.resize(subs);
        for (auto& s : mesh->submeshes) r.Array(s);
    }
    uint32_t lods = r.U32();
    // The 5 is the fixed part of a level: 4 bytes of distance and 1 for the shadow flag.
    if (r.Fits(lods, 5)) {
        mesh->lods.resize(lods);
        for (MeshLod& l : mesh->lods) {
            l.distance = r.F32();
            l.castShadows = r.U8() != 0;
            if (!r.Fits(subs, 4)) break;
            // The base count is used again here, as the levels store none of their own.
            l.submeshes.resize(subs);
            for (auto& s : l.submeshes) r.Array(s);
        }
    }
    if (!r.ok()) {
        error = r.failure();
        return nullptr;
    }
    // The header check proved only that the file has the announced length; this one proves that
    // the sections used all of it.
    if (r.remaining() != 0) {
        error = std::to_string(r.remaining()) + " bytes past the last section";
        return nullptr;
    }
    // Matches the text form, which also refuses a mesh without submeshes.
    if (mesh->submeshes.empty()) {
        error = "no submeshes";
        return nullptr;
    }
    for (float f : b)
        if (!std::isfinite(f)) {
            error = "bounds are not finite";
            return nullptr;
        }
    // Raw floats can hold NaN or infinity, and Validate does not look at the values in these
    // streams, so they are tested here.
    if (!allFinite(mesh->vertices) || !allFinite(mesh->normals) || !allFinite(mesh->uv) || !allFinite(mesh->colors) ||
        !allFinite(mesh->bindposes)) {
        error = "a vertex stream or bind pose holds a number that is not finite";
        return nullptr;
    }
    // Weights are tested one by one because a BoneWeight also holds integer indices, which
    // allFinite would take for floats.
    for (const BoneWeight& bw : mesh->boneWeights)
        for (float x : bw.weight)
            if (!std::isfinite(x)) {
                error = "a bone weight is not finite";
                return nullptr;
            }
    if (!mesh->Validate(error)) return nullptr;
    // The stored bounds are used as they are, and missing normals stay missing, unlike in Parse.
    Bounds bb;
    bb.SetMinMax({b[0], b[1], b[2]}, {b[3], b[4], b[5]});
    mesh->SetBounds(bb);
    // Set only on success; after a failure the caller's variable keeps its earlier value.
    if (indexOrderOptimised) *indexOrderOptimised = (flags & 1u) != 0;
    return mesh;
}

}  // namespace engine
