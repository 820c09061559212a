#pragma once
// Where content lives: the build's generated content folder first, then the repository's
// hand-written content. Content paths are relative ("prefabs/bullet.json"); absolute paths and
// ".." steps are refused so scene data cannot reach outside the content roots.
#include <cstddef>
#include <cstdint>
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
    // Far above any content file; a file named by a user may be /dev/zero.
    static constexpr size_t kMaxFileBytes = size_t{1} << 30;
    // At most maxBytes (else nullopt, saying so).
    static std::optional<std::string> ReadFile(const std::string& filePath, std::string* error = nullptr,
                                               size_t maxBytes = kMaxFileBytes);

    // The whole file or nothing, for files the run writes (dumps, screenshots). A regular file
    // is written beside its target under a temporary name, every write and the close checked,
    // synced, then renamed into place; on any failure the temporary file is removed, the target
    // keeps what it held, and error says why. A target that exists and is not a regular file
    // (a terminal, a pipe, /dev/null) is written in place, each write still checked.
    static bool WriteFileAtomic(const std::string& filePath, std::string_view bytes, std::string* error = nullptr);
};

}  // namespace engine
