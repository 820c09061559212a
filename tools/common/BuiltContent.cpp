/*
 * Turns generator JSON into engine binary by parsing it, changing the result in memory and
 * serialising it; a refusal returns an empty string and fills error.
 */
#include "tools/common/BuiltContent.h"

#include "engine/animation/AnimationClip.h"
#include "engine/render/MeshFormat.h"

namespace tools {

std::string BuiltContent::Mesh(const std::string& json, const std::string& contentPath,
                               const std::vector<engine::MeshLodSpec>& lods, std::string& error) {
    std::string why;
    auto mesh = engine::MeshFormat::Parse(json, why);
    if (!mesh) {
        error = contentPath + ": " + why;
        return {};
    }
    // The loader names an unnamed mesh after its path; the built file keeps that name.
    if (mesh->name.empty()) mesh->name = contentPath;
    // LODs come first so that the index order pass also sees the lists they add; an empty spec
    // leaves the mesh's levels as parsed.
    if (!lods.empty()) mesh->GenerateLods(lods);
    mesh->OptimizeIndexOrder();
    return engine::MeshFormat::WriteBinary(*mesh, true);
}

std::string BuiltContent::Clip(const std::string& json, const std::string& contentPath, std::string& error) {
    return engine::AnimationClip::JsonToBinary(json, contentPath, error);
}

}  // namespace tools
