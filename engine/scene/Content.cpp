#include "engine/scene/Content.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {
std::vector<std::string>& roots() {
    static std::vector<std::string> r = {
#ifdef BRAWLER_CONTENT_BUILD_DIR
        BRAWLER_CONTENT_BUILD_DIR,
#endif
#ifdef BRAWLER_CONTENT_SOURCE_DIR
        BRAWLER_CONTENT_SOURCE_DIR,
#endif
    };
    return r;
}
}  // namespace

const std::vector<std::string>& Content::Roots() { return roots(); }
void Content::SetRoots(std::vector<std::string> r) { roots() = std::move(r); }
void Content::AddRoot(std::string root) { roots().insert(roots().begin(), std::move(root)); }

bool Content::IsSafePath(std::string_view contentPath) {
    if (contentPath.empty() || contentPath.front() == '/' || contentPath.find('\\') != std::string_view::npos)
        return false;
    if (contentPath.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= contentPath.size()) {
        size_t end = contentPath.find('/', start);
        if (end == std::string_view::npos) end = contentPath.size();
        std::string_view part = contentPath.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> Content::Resolve(std::string_view contentPath, std::string* error) {
    if (!IsSafePath(contentPath)) {
        if (error) *error = "content path '" + std::string(contentPath) + "' must be relative and stay inside the content folders";
        return std::nullopt;
    }
    for (auto& root : roots()) {
        std::filesystem::path p = std::filesystem::path(root) / std::string(contentPath);
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    if (error) *error = "no content file '" + std::string(contentPath) + "'";
    return std::nullopt;
}

std::optional<std::string> Content::ReadFile(const std::string& filePath, std::string* error) {
    std::ifstream in(filePath, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = "cannot open '" + filePath + "'";
        return std::nullopt;
    }
    // One sized read: content files run to megabytes and are read whole.
    std::streamoff size = in.tellg();
    std::string bytes;
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        in.seekg(0);
        if (!in.read(bytes.data(), size)) {
            if (error) *error = "cannot read '" + filePath + "'";
            return std::nullopt;
        }
    } else if (size < 0) {
        // Not seekable (a pipe or a special file): read it as a stream.
        in.clear();
        in.seekg(0);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return bytes;
}

std::optional<std::string> Content::ReadText(std::string_view contentPath, std::string* error) {
    auto file = Resolve(contentPath, error);
    if (!file) return std::nullopt;
    return ReadFile(*file, error);
}

}  // namespace engine
