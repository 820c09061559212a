#pragma once
// Little-endian byte streams for built content files. The reader never reads past its end: every
// read checks what is left first, counts are checked against the bytes that could hold them
// before anything is allocated, and the first failure sticks (later reads return zeros), so a
// loader reads straight through and asks ok() once per section to name where a file broke.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

static_assert(std::endian::native == std::endian::little, "built content files are little-endian");

class BinaryWriter {
public:
    std::string bytes;

    void Raw(const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); }
    void U8(uint8_t v) { Raw(&v, 1); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I32(int32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void Str(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        Raw(s.data(), s.size());
    }
    // A count, then the elements as they lie in memory (plain numbers only).
    template <class T>
    void Array(const std::vector<T>& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        U32(static_cast<uint32_t>(v.size()));
        if (!v.empty()) Raw(v.data(), v.size() * sizeof(T));
    }
    // Fills in a U64 written earlier (a size known only at the end).
    void PatchU64(size_t at, uint64_t v) { std::memcpy(&bytes[at], &v, 8); }
};

class BinaryReader {
public:
    BinaryReader(const char* data, size_t size) : p_(data), end_(data + size), begin_(data) {}
    explicit BinaryReader(std::string_view s) : BinaryReader(s.data(), s.size()) {}

    bool ok() const { return ok_; }
    size_t offset() const { return static_cast<size_t>(p_ - begin_); }
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    // What broke first: "truncated at byte N" or the caller's own reason.
    const std::string& failure() const { return failure_; }
    void Fail(const std::string& why) {
        if (ok_) failure_ = why;
        ok_ = false;
    }

    bool Raw(void* out, size_t size) {
        if (!ok_ || size > remaining()) {
            if (ok_) Fail("truncated at byte " + std::to_string(offset()) + " (" + std::to_string(size) + " more needed, " +
                          std::to_string(remaining()) + " left)");
            std::memset(out, 0, size);
            return false;
        }
        std::memcpy(out, p_, size);
        p_ += size;
        return true;
    }
    uint8_t U8() { return Read<uint8_t>(); }
    uint16_t U16() { return Read<uint16_t>(); }
    uint32_t U32() { return Read<uint32_t>(); }
    int32_t I32() { return Read<int32_t>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    float F32() { return Read<float>(); }
    std::string Str() {
        uint32_t n = U32();
        if (!Fits(n, 1)) return {};
        std::string s(p_, n);
        p_ += n;
        return s;
    }
    template <class T>
    bool Array(std::vector<T>& out) {
        static_assert(std::is_trivially_copyable_v<T>);
        uint32_t n = U32();
        out.clear();
        if (!Fits(n, sizeof(T))) return false;
        out.resize(n);
        if (n) Raw(out.data(), static_cast<size_t>(n) * sizeof(T));
        return ok_;
    }
    // True when count elements of the given size are still there.
    bool Fits(uint64_t count, size_t elementSize) {
        if (!ok_) return false;
        if (elementSize != 0 && count > remaining() / elementSize) {
            Fail("truncated at byte " + std::to_string(offset()) + " (" + std::to_string(count) + " entries of " +
                 std::to_string(elementSize) + " bytes announced, " + std::to_string(remaining()) + " bytes left)");
            return false;
        }
        return true;
    }

private:
    template <class T>
    T Read() {
        T v{};
        Raw(&v, sizeof(T));
        return v;
    }
    const char* p_;
    const char* end_;
    const char* begin_;
    bool ok_ = true;
    std::string failure_;
};

}  // namespace engine
