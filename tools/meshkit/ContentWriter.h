#pragma once
// Writes generated content under one output folder and remembers every file it wrote, so a
// generator can finish with a manifest. Numbers are rounded before they are written: files stay
// small and the same input gives the same bytes on every machine.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Mesh.h"
#include "tools/meshkit/Skeleton.h"
#include "tools/meshkit/TriMesh.h"

namespace meshkit {

class ContentWriter {
public:
    explicit ContentWriter(std::string outputDir);

    // Writes text to <output>/<contentPath>, creating folders; false (with a message on stderr)
    // when the file cannot be written.
    bool WriteText(const std::string& contentPath, const std::string& text);
    bool WriteJson(const std::string& contentPath, const nlohmann::json& doc);
    // A "brawler-mesh" file in its built (binary) form; with a skeleton the mesh carries its skin
    // and bind poses, with lods its coarser levels of detail.
    bool WriteMesh(const std::string& contentPath, const std::string& name, const TriMesh& mesh,
                   const Skeleton* skeleton = nullptr, const std::vector<engine::MeshLodSpec>& lods = {});
    // The same mesh as the JSON text it is built from (the authoring and test form).
    static std::string MeshJson(const std::string& name, const TriMesh& mesh, const Skeleton* skeleton = nullptr);
    // A "brawler-material" file.
    bool WriteMaterial(const std::string& contentPath, const engine::Color& color, bool lit = true,
                       bool transparent = false, bool additive = false, bool doubleSided = false);
    // The list of written files as <output>/<contentPath> (JSON: {"files": [...]}).
    bool WriteManifest(const std::string& contentPath);

    const std::vector<std::string>& written() const { return written_; }
    bool ok() const { return ok_; }

    static double Round(double v, double step);
    static nlohmann::json Vec(const engine::Vector3& v);       // [x, y, z] rounded to 0.1 mm
    static nlohmann::json Rgba(const engine::Color& c);        // [r, g, b, a] rounded to 0.001

private:
    std::string out_;
    std::vector<std::string> written_;
    bool ok_ = true;
};

}  // namespace meshkit
