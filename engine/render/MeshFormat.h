#pragma once
// The "brawler-mesh" content format (docs/formats.md) in its two forms: JSON, which people and
// tests write, and the binary form the content build writes and the game loads (the numbers as
// they lie in memory behind a versioned header, read in one pass). Both round-trip every stream
// of a Mesh, levels of detail included.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {

class MeshFormat {
public:
    static constexpr std::string_view kBinaryMagic{"BRAWLMSH", 8};
    static constexpr uint32_t kBinaryVersion = 1;

    // Either form, told apart by the first bytes. Null with the reason in error; JSON bounds are
    // recalculated unless the file gives them. indexOrderOptimised tells whether the file's index
    // lists are already ordered for the vertex cache (the build does it once).
    static std::shared_ptr<Mesh> Load(std::string_view bytes, std::string& error, bool* indexOrderOptimised = nullptr);
    static bool IsBinary(std::string_view bytes) { return bytes.substr(0, kBinaryMagic.size()) == kBinaryMagic; }

    static std::shared_ptr<Mesh> Parse(const std::string& text, std::string& error);
    static std::string Write(const Mesh& mesh);

    // The binary form refuses a wrong magic, another version, a size that does not match the
    // header, non-finite numbers and everything Mesh::Validate refuses; it never reads past the end.
    static std::shared_ptr<Mesh> ParseBinary(std::string_view bytes, std::string& error, bool* indexOrderOptimised = nullptr);
    static std::string WriteBinary(const Mesh& mesh, bool indexOrderOptimised);
};

}  // namespace engine
