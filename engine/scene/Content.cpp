/*
 * Finds content files by relative path, reads files whole and replaces files on disk in one step.
 * ReadText joins the first two: Resolve checks the path and tries the shared list of roots in
 * order, then ReadFile loads the match. ReadFile and WriteFileAtomic take ordinary file names and
 * do not consult the roots. Failures come back as nullopt or false, with the reason in error if
 * the caller passed one.
 */
#include "engine/scene/Content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {
// Built on first use, so it also works during static initialisation. With neither macro defined
// the list starts empty and Resolve finds nothing until a root is added.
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
// The newest root goes in front: adding "a" and then "b" searches b before a.
void Content::AddRoot(std::string root) { roots().insert(roots().begin(), std::move(root)); }

bool Content::IsSafePath(std::string_view contentPath) {
    if (contentPath.empty() || contentPath.front() == '/' || contentPath.find('\\') != std::string_view::npos)
        return false;
    // File calls taking C strings would stop at the NUL and open a different path from the one
    // checked.
    if (contentPath.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // Compares whole parts, so "a/../b" is refused but "a..b/c" passes. The last part sets start
    // past the size, which ends the loop.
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
        // The first root holding a regular file wins; a folder of that name is passed over. With
        // ec given, an unreadable root counts as a miss instead of throwing.
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    if (error) *error = "no content file '" + std::string(contentPath) + "'";
    return std::nullopt;
}

std::optional<std::string> Content::ReadFile(const std::string& filePath, std::string* error, size_t maxBytes) {
    // Opening at the end lets tellg report the size.
    std::ifstream in(filePath, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = "cannot open '" + filePath + "'";
        return std::nullopt;
    }
    auto tooLarge = [&] {
        if (error) *error = "'" + filePath + "' is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    };
    // One sized read: content files run to megabytes and are read whole.
    std::streamoff size = in.tellg();
    if (size > 0) {
        if (static_cast<uint64_t>(size) > maxBytes) return tooLarge();
        std::string bytes(static_cast<size_t>(size), '\0');
        in.seekg(0);
        // A file that shrank after it was measured fails here instead of returning a tail of zero
        // bytes.
        if (!in.read(bytes.data(), size)) {
            if (error) *error = "cannot read '" + filePath + "'";
            return std::nullopt;
        }
        return bytes;
    }
    // No size to go by (a pipe, a device such as /dev/zero, a /proc file): read in chunks, and
    // only up to the cap.
    in.clear();
    // The first clear lets the seek run; the second drops a failed seek's error, which would
    // otherwise keep the loop from starting. An empty file also comes this way and yields an empty
    // string.
    in.seekg(0);
    in.clear();
    std::string out;
    char buf[1 << 16];
    while (in) {
        in.read(buf, sizeof buf);
        auto n = static_cast<size_t>(in.gcount());
        // Compares with the room left, so the sum cannot overflow. With a cap of 100000, a first
        // chunk of 65536 leaves 34464, and a second full chunk is refused.
        if (n > maxBytes - std::min(maxBytes, out.size())) return tooLarge();
        out.append(buf, n);
    }
    // The last short read sets the fail and end flags as a matter of course, so only bad() means
    // an error.
    if (in.bad()) {
        if (error) *error = "cannot read '" + filePath + "'";
        return std::nullopt;
    }
    return out;
}

namespace {

std::string why(int err) { return std::strerror(err); }

// Every byte or false with errno set; short writes and interruptions are retried.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // No progress on a non-empty buffer would loop forever, so it is reported as an I/O error.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool Content::WriteFileAtomic(const std::string& filePath, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    if (filePath.empty()) return fail("no file name given");
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(filePath);
    // Through a symbolic link to what it names, so the link itself stays.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    auto st = fs::status(target, ec);
    if (fs::is_directory(st)) return fail("'" + filePath + "' is a folder");
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        // Renaming a temporary file over a device or pipe would replace it with a regular file, so
        // it is opened and written directly.
        int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return fail("cannot open '" + filePath + "': " + why(errno));
        bool ok = writeAll(fd, bytes);
        // Saved at once, because close may change errno.
        int err = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        return ok ? true : fail("cannot write '" + filePath + "': " + why(err));
    }

    fs::path dir = target.parent_path();
    // Placed in the target's own folder because rename cannot cross file systems: "out/a.png"
    // gives "out/.a.png.tmpXXXXXX". mkstemp fills in the X's in place, so it needs a writable,
    // NUL-ended copy.
    std::string tmpl = (dir.empty() ? fs::path(".") : dir).string() + "/." + target.filename().string() + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        int err = errno;
        return fail("cannot write '" + filePath + "': " +
                    (err == ENOENT ? std::string("the folder '") + (dir.empty() ? "." : dir.string()) + "' does not exist"
                                   : why(err)));
    }
    std::string tmp(name.data());
    // The permissions a plain new file would get (or the old file's), not mkstemp's 0600.
    mode_t mode = 0;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is put straight back. A mask of 022 gives
        // mode 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Stops at the first failure, leaving its errno. The sync comes before the rename so that the
    // final name does not point at data still unwritten after a crash.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    // Closed in either case, but its error counts only if nothing failed earlier, so the first
    // cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // Replaces the target in one step: a reader opening it gets the old contents or the new, not a
    // mixture.
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail("cannot write '" + filePath + "': " + why(err));
    }
    return true;
}

std::optional<std::string> Content::ReadText(std::string_view contentPath, std::string* error) {
    auto file = Resolve(contentPath, error);
    if (!file) return std::nullopt;
    return ReadFile(*file, error);
}

}  // namespace engine
