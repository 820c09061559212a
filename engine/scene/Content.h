#pragma once
// Where content lives: the build's generated content folder first, then the repository's
// hand-written content. Content paths are relative ("prefabs/bullet.json"); absolute paths and
// ".." steps are refused so scene data cannot reach outside the content roots.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Content {
public:
    static const std::vector<std::string>& Roots();
    static void SetRoots(std::vector<std::string> roots);
    static void AddRoot(std::string root);  // searched before the others

    // The file for a content path, or nullopt (with the reason in error) when it is not there.
    static std::optional<std::string> Resolve(std::string_view contentPath, std::string* error = nullptr);
    static bool IsSafePath(std::string_view contentPath);
    static std::optional<std::string> ReadText(std::string_view contentPath, std::string* error = nullptr);
    static std::optional<std::string> ReadFile(const std::string& filePath, std::string* error = nullptr);
};

}  // namespace engine
