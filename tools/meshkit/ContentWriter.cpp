/*
 * Converts meshes, materials and plain JSON to file contents and sends them all through WriteText,
 * the one place that touches the disk. A successful write adds the path to written_, and a failed
 * write or mesh build clears ok_, which is never set again. Callers may therefore ignore the
 * single results and check ok() once at the end. WriteManifest saves the list gathered up to that
 * moment, so it belongs last.
 */
#include "tools/meshkit/ContentWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/common/BuiltContent.h"

namespace meshkit {

using nlohmann::json;

ContentWriter::ContentWriter(std::string outputDir) : out_(std::move(outputDir)) {}

// Snaps to the nearest multiple of step: 1.23456 with step 1e-4 becomes 12346 steps, or 1.2346. A
// tiny negative such as -0.00003 rounds to -0.0, which compares equal to 0.0 and is replaced by
// it.
double ContentWriter::Round(double v, double step) {
    double r = std::round(v / step) * step;
    return r == 0.0 ? 0.0 : r;  // no "-0"
}

json ContentWriter::Vec(const engine::Vector3& v) {
    return json::array({Round(v.x, 1e-4), Round(v.y, 1e-4), Round(v.z, 1e-4)});
}

json ContentWriter::Rgba(const engine::Color& c) {
    return json::array({Round(c.r, 1e-3), Round(c.g, 1e-3), Round(c.b, 1e-3), Round(c.a, 1e-3)});
}

bool ContentWriter::WriteText(const std::string& contentPath, const std::string& text) {
    std::filesystem::path file = std::filesystem::path(out_) / contentPath;
    std::error_code ec;
    // The error code keeps this call from throwing. It isn't examined, because a folder that could
    // not be made shows up as a failed open just below.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    // Flushing here brings out errors still hidden in the stream's buffer, before the path is
    // recorded as written.
    if (!f || !(f << text) || !f.flush()) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        ok_ = false;
        return false;
    }
    written_.push_back(contentPath);
    return true;
}

bool ContentWriter::WriteJson(const std::string& contentPath, const json& doc) {
    return WriteText(contentPath, doc.dump(1) + "\n");
}

bool ContentWriter::WriteMesh(const std::string& contentPath, const std::string& name, const TriMesh& mesh,
                              const Skeleton* skeleton, const std::vector<engine::MeshLodSpec>& lods) {
    std::string error;
    std::string bytes = tools::BuiltContent::Mesh(MeshJson(name, mesh, skeleton), contentPath, lods, error);
    // Empty output means the build failed; nothing is written and the path stays out of the
    // manifest.
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot build %s: %s\n", contentPath.c_str(), error.c_str());
        ok_ = false;
        return false;
    }
    return WriteText(contentPath, bytes);
}

std::string ContentWriter::MeshJson(const std::string& name, const TriMesh& mesh, const Skeleton* skeleton) {
    json doc;
    doc["format"] = "brawler-mesh";
    doc["version"] = 1;
    doc["name"] = name;
    json p = json::array(), n = json::array(), c = json::array();
    // Inverted limits, so the first point replaces both; a mesh without points is handled before
    // the bounds are written.
    engine::Vector3 mn = engine::Vector3::one() * 1e9f, mx = engine::Vector3::one() * -1e9f;
    for (const auto& v : mesh.positions) {
        for (float x : {v.x, v.y, v.z}) p.push_back(Round(x, 1e-4));
        mn = engine::Vector3::Min(mn, v);
        mx = engine::Vector3::Max(mx, v);
    }
    for (const auto& v : mesh.normals)
        for (float x : {v.x, v.y, v.z}) n.push_back(Round(x, 1e-3));
    for (const auto& col : mesh.colors)
        for (float x : {col.r, col.g, col.b, col.a}) c.push_back(Round(x, 1e-3));
    doc["positions"] = p;
    if (!mesh.normals.empty()) doc["normals"] = n;
    if (!mesh.colors.empty()) doc["colors"] = c;
    doc["submeshes"] = json::array({mesh.indices});
    // Skin data goes out only when there is one entry per vertex; otherwise the mesh is written as
    // unskinned, without an error.
    if (skeleton && mesh.skin.size() == mesh.positions.size()) {
        json bi = json::array(), bw = json::array();
        for (const auto& s : mesh.skin) {
            // Rounded weights are renormalised on the largest share so each vertex still sums to 1.
            double w[4], sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += (w[k] = Round(s.weight[k], 1e-4));
            // Slot 0 takes the rounding remainder. Three weights of one third round to 0.3333 each
            // and sum to 0.9999, so the first becomes 0.3334.
            w[0] = Round(w[0] + (1.0 - sum), 1e-4);
            for (int k = 0; k < 4; ++k) {
                bi.push_back(s.bone[k]);
                bw.push_back(w[k]);
            }
        }
        doc["boneIndices"] = bi;
        doc["boneWeights"] = bw;
        json bp = json::array();
        for (size_t b = 0; b < skeleton->bones.size(); ++b) {
            engine::Matrix4x4 m = skeleton->BindPose(static_cast<int>(b));
            json mj = json::array();
            for (float x : m.m) mj.push_back(Round(x, 1e-5));
            bp.push_back(mj);
        }
        doc["bindPoses"] = bp;
    }
    if (mesh.positions.empty()) mn = mx = engine::Vector3::zero();
    doc["bounds"] = json::array({Round(mn.x, 1e-4), Round(mn.y, 1e-4), Round(mn.z, 1e-4), Round(mx.x, 1e-4),
                                 Round(mx.y, 1e-4), Round(mx.z, 1e-4)});
    return doc.dump() + "\n";
}

bool ContentWriter::WriteMaterial(const std::string& contentPath, const engine::Color& color, bool lit,
                                  bool transparent, bool additive, bool doubleSided) {
    json doc;
    doc["format"] = "brawler-material";
    doc["color"] = Rgba(color);
    doc["lit"] = lit;
    // These flags are written only when set, so a reader has to take a missing one as false.
    if (transparent) doc["transparent"] = true;
    if (additive) doc["additive"] = true;
    if (doubleSided) doc["doubleSided"] = true;
    return WriteJson(contentPath, doc);
}

bool ContentWriter::WriteManifest(const std::string& contentPath) {
    json doc;
    // The list is copied before WriteJson adds the manifest's own path, so the manifest doesn't
    // contain itself.
    doc["files"] = written_;
    return WriteJson(contentPath, doc);
}

}  // namespace meshkit
