/*
 * Turns a baked mesh into one flat byte buffer and back, and names the file that holds it. Save
 * lays down magic, version, hash, layout fields and tile records in a fixed order, with a checksum
 * over all of it at the end. Load checks size, checksum, magic, version and hash in that order
 * before it parses the rest. The two must list the same fields in the same order with the same
 * types, so a change to one needs the same change in the other and a new kVersion.
 */
#include "engine/navigation/backend/NavMeshCache.h"

#include <cstdio>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/scene/Content.h"

namespace engine::navbackend {
namespace {

constexpr char kMagic[4] = {'B', 'N', 'A', 'V'};
constexpr uint32_t kVersion = 1;
// Sanity bounds on what a header may claim, so a damaged file cannot make us allocate wildly.
constexpr uint32_t kMaxTiles = 1u << 14;
constexpr uint32_t kMaxTileBytes = 64u << 20;

uint64_t Fnv1a(const unsigned char* p, size_t n, uint64_t h = 1469598103934665603ull) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

class Writer {
public:
    // Copies the object's raw bytes in host byte order, so T must be trivially copyable. Fields go
    // in one at a time, which keeps the padding of Impl and Tile out of the file.
    template <class T>
    void Put(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    void PutBytes(const std::vector<unsigned char>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    std::vector<unsigned char> bytes;
};

class Reader {
public:
    Reader(const unsigned char* d, size_t n) : data_(d), size_(n) {}
    template <class T>
    bool Get(T& v) {
        // pos_ never exceeds size_, so the subtraction cannot wrap, whereas pos_ + n could for a
        // huge n. A failed read leaves both the position and the target untouched.
        if (size_ - pos_ < sizeof(T)) return false;
        std::memcpy(&v, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    bool GetBytes(std::vector<unsigned char>& b, size_t n) {
        if (size_ - pos_ < n) return false;
        b.assign(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return true;
    }
    size_t remaining() const { return size_ - pos_; }

private:
    const unsigned char* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

std::string NavMeshCache::FileFor(const std::string& cacheDir, const std::string& name, uint64_t hash) {
    // The name only decorates the file; keep it to characters that are safe in any file name.
    std::string safe;
    // The cast matters because isalnum is undefined for negative char values. As an example,
    // "Level 1/b" becomes "Level_1_b".
    for (char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    if (safe.empty()) safe = "navmesh";
    if (safe.size() > 48) safe.resize(48);
    // Sixteen hex digits plus the terminator. Names that look alike after the replacement and the
    // cut to 48 characters still differ by their hash.
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
    return (std::filesystem::path(cacheDir) / (safe + "-" + hex + ".navmesh")).string();
}

bool NavMeshCache::Load(const std::string& file, uint64_t hash, NavMeshData::Impl& out, std::string& problem) {
    problem.clear();
    std::error_code ec;
    // The error_code overload does not throw, so a missing file is a plain miss: false with
    // problem left empty.
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        problem = "cannot be read";
        return false;
    }
    // The smallest acceptable file is 4 + 4 + 8 + 8 = 24 bytes: magic, version, hash and checksum.
    // Past this test the reads of the first three cannot fail, which is why their results are not
    // looked at below.
    if (bytes.size() < sizeof(kMagic) + sizeof(uint32_t) + sizeof(uint64_t) * 2) {
        problem = "is truncated";
        return false;
    }
    // The checksum is the last 8 bytes and covers everything before them, so the reader is given
    // only the payload.
    const size_t payload = bytes.size() - sizeof(uint64_t);
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + payload, sizeof(stored));
    if (stored != Fnv1a(bytes.data(), payload)) {
        problem = "is damaged (checksum mismatch)";
        return false;
    }
    Reader r(bytes.data(), payload);
    char magic[4];
    uint32_t version = 0;
    uint64_t fileHash = 0;
    for (char& c : magic) r.Get(c);
    r.Get(version);
    r.Get(fileHash);
    if (std::memcmp(magic, kMagic, 4) != 0 || version != kVersion) {
        problem = "is not a navigation mesh cache of this version";
        return false;
    }
    if (fileHash != hash) {
        problem = "was written for other geometry";
        return false;
    }
    // Parsing goes into a local, so each refusal below leaves out as the caller passed it.
    NavMeshData::Impl d;
    uint32_t tileCount = 0;
    bool ok = r.Get(d.boundsMin) && r.Get(d.boundsMax) && r.Get(d.tileWorldSize) && r.Get(d.maxTiles) &&
              r.Get(d.maxPolysPerTile) && r.Get(d.polygonCount) && r.Get(tileCount);
    // Written as a negated comparison so that a NaN tile size is refused along with zero and
    // negative ones.
    if (!ok || tileCount == 0 || tileCount > kMaxTiles || d.maxTiles <= 0 ||
        static_cast<uint32_t>(d.maxTiles) > kMaxTiles || !(d.tileWorldSize > 0)) {
        problem = "has a bad header";
        return false;
    }
    d.tiles.resize(tileCount);
    for (auto& t : d.tiles) {
        // The size is checked against kMaxTileBytes before GetBytes, and GetBytes checks it
        // against what is left in the buffer before it allocates.
        uint32_t size = 0;
        if (!r.Get(t.x) || !r.Get(t.y) || !r.Get(size) || size == 0 || size > kMaxTileBytes ||
            !r.GetBytes(t.bytes, size)) {
            problem = "has a bad tile record";
            return false;
        }
    }
    if (r.remaining() != 0) {
        problem = "has trailing bytes";
        return false;
    }
    d.hash = hash;
    // The settings are not stored in the file, so the caller's are carried over from out.
    // fromCache and milliseconds are not stored either, and come back as their defaults.
    d.settings = out.settings;
    out = std::move(d);
    return true;
}

bool NavMeshCache::Save(const std::string& file, const NavMeshData::Impl& data, std::string& problem) {
    Writer w;
    for (char c : kMagic) w.Put(c);
    w.Put(kVersion);
    w.Put(data.hash);
    w.Put(data.boundsMin);
    w.Put(data.boundsMax);
    w.Put(data.tileWorldSize);
    w.Put(data.maxTiles);
    w.Put(data.maxPolysPerTile);
    w.Put(data.polygonCount);
    w.Put(static_cast<uint32_t>(data.tiles.size()));
    for (const auto& t : data.tiles) {
        w.Put(t.x);
        w.Put(t.y);
        w.Put(static_cast<uint32_t>(t.bytes.size()));
        w.PutBytes(t.bytes);
    }
    // The argument is evaluated before Put appends, so the checksum covers the buffer as it stood
    // without itself.
    w.Put(Fnv1a(w.bytes.data(), w.bytes.size()));

    std::error_code ec;
    std::filesystem::path path(file);
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        problem = "cannot create folder '" + path.parent_path().string() + "': " + ec.message();
        return false;
    }
    // Several copies of the game (or the test runner's side-by-side runs) bake the same scene and
    // write the same cache file at once: each writes its own temporary file and renames it over
    // the cache, so the file is always one whole bake and no writer loses another's temporary.
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size());
    if (!Content::WriteFileAtomic(file, bytes, &error)) {
        problem = error;
        return false;
    }
    return true;
}

}  // namespace engine::navbackend
