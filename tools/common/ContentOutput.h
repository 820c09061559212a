#pragma once
// Where a generator writes: the folder given by "--out DIR" on its command line. Paths handed to
// Write are content paths ("sounds/ui/click.wav"): relative, no "..", so a generator cannot
// scribble outside the content folder whatever names its tables hold.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class ContentOutput {
public:
    std::string Root;  // the content build folder (absolute or relative to the working folder)

    // Reads "--out DIR" from the arguments; nullopt (after one diagnostic) when it is missing.
    static std::optional<ContentOutput> FromArgs(int argc, char** argv, std::string_view toolName);

    // Writes the bytes to Root/contentPath, creating folders. False (after one diagnostic naming
    // the file) when the path is unsafe or the file cannot be written.
    bool Write(std::string_view contentPath, const std::vector<uint8_t>& bytes) const;
    bool Write(std::string_view contentPath, std::string_view text) const;

    // The number of files written so far and their total size, for the generator's summary line.
    int FilesWritten() const { return files_; }
    uint64_t BytesWritten() const { return bytes_; }

private:
    mutable int files_ = 0;
    mutable uint64_t bytes_ = 0;
};

}  // namespace tools
