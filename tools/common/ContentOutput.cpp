/*
 * Finds the output folder on the command line, then puts each generated file under it. Both Write
 * overloads end in the text one, which checks the path, makes the folders, writes a temporary file
 * and renames it over the target. A failed step logs one message and returns false, and the
 * counters move only after the rename.
 */
#include "tools/common/ContentOutput.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

namespace tools {
namespace {
bool SafeContentPath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos ||
        p.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Running while start <= size lets the loop see an empty last part: for "a/" start becomes 2,
    // equal to the size, and the empty part is refused, as it is in "a//b".
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string_view::npos) end = p.size();
        std::string_view part = p.substr(start, end - start);
        if (part == ".." || part.empty()) return false;
        start = end + 1;
    }
    return true;
}
}  // namespace

std::optional<ContentOutput> ContentOutput::FromArgs(int argc, char** argv, std::string_view toolName) {
    // Stopping one short of argc keeps argv[i + 1] in range; a final "--out" with no value counts
    // as missing.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--out") {
            ContentOutput out;
            out.Root = argv[i + 1];
            return out;
        }
    }
    engine::Diag::Error(std::string(toolName) + ": missing '--out DIR' (the content build folder)");
    return std::nullopt;
}

bool ContentOutput::Write(std::string_view contentPath, const std::vector<uint8_t>& bytes) const {
    return Write(contentPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool ContentOutput::Write(std::string_view contentPath, std::string_view text) const {
    if (!SafeContentPath(contentPath)) {
        engine::Diag::Error("content output: refused unsafe path '" + std::string(contentPath) + "'");
        return false;
    }
    std::filesystem::path file = std::filesystem::path(Root) / std::string(contentPath);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        engine::Diag::Error("content output: cannot create folder for '" + file.string() + "': " + ec.message());
        return false;
    }
    // Written beside and renamed, so a reader never sees half a file.
    std::filesystem::path tmp = file;
    tmp += ".part";
    {
        // This scope closes the stream before the rename, which Windows can refuse while the file
        // is open.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            engine::Diag::Error("content output: cannot open '" + tmp.string() + "' for writing");
            return false;
        }
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!f) {
            engine::Diag::Error("content output: write failed for '" + tmp.string() + "'");
            return false;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        engine::Diag::Error("content output: cannot move '" + tmp.string() + "' into place: " + ec.message());
        // Reuses ec, so the rename's message has to be logged first.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    ++files_;
    bytes_ += text.size();
    return true;
}

}  // namespace tools
