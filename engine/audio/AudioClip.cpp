/*
 * Reads WAV bytes into PCM clips and writes 16-bit samples back out as WAV. Content loads go
 * through the loader registered with Assets, which reads the file and hands its bytes to FromWav;
 * clips made in code are encoded first and then parsed by the same FromWav, so both routes meet
 * the same checks. Parsing reports a failure through the error string, and Load and Create log it.
 * A clip's destructor tells the audio device to drop its buffer.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Little-endian. Each byte is widened to unsigned before shifting, since a top byte of 0x80 or
// more shifted by 24 as int would reach the sign bit.
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Chunk tag for error messages; bytes outside printable ASCII become '?', as a damaged file can
// hold anything there.
std::string tagText(const uint8_t* p) {
    std::string s(reinterpret_cast<const char*>(p), 4);
    for (char& c : s)
        if (c < 32 || c > 126) c = '?';
    return s;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMaxFrequency = 384000;

// The bool exists so that its initializer runs the registration during static initialization, with
// no explicit call needed.
const bool g_loaderRegistered = [] {
    Assets::RegisterLoader<AudioClip>([](const std::string& path, std::string& error) -> std::shared_ptr<AudioClip> {
        auto file = Content::Resolve(path, &error);
        if (!file) return nullptr;
        auto bytes = Content::ReadFile(*file, &error);
        if (!bytes) return nullptr;
        return AudioClip::FromWav(std::vector<uint8_t>(bytes->begin(), bytes->end()), path, error);
    });
    return true;
}();

}  // namespace

// Whole frames only: 16-bit stereo takes 2 * (16 / 8) = 4 bytes, so 400 bytes of pcm give 100. A
// zero frame size gives 0 instead of a division by zero.
int AudioClip::samples() const {
    int frameBytes = channels * (bitsPerSample / 8);
    return frameBytes > 0 ? static_cast<int>(pcm.size() / static_cast<size_t>(frameBytes)) : 0;
}

float AudioClip::length() const {
    return frequency > 0 ? static_cast<float>(static_cast<double>(samples()) / frequency) : 0.f;
}

// The device keeps raw clip pointers, so a clip must leave its table before the memory goes.
AudioClip::~AudioClip() { AudioDevice::ForgetBuffer(*this); }

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        error = name + ": " + why;
        return nullptr;
    };
    const size_t size = bytes.size();
    const uint8_t* b = bytes.data();
    // The size test comes first because the tag compares and the length read below need these 12
    // bytes.
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return fail("not a WAV file (no RIFF/WAVE header)");
    // The RIFF size leaves out its own 8-byte header. Bytes after riffEnd are ignored, while a
    // file shorter than it is rejected.
    const uint64_t riffEnd = 8 + static_cast<uint64_t>(u32(b + 4));
    if (riffEnd > size) return fail("truncated: the header promises " + std::to_string(riffEnd) + " bytes, the file has " + std::to_string(size));

    bool haveFmt = false, haveData = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    size_t dataOffset = 0, dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= riffEnd) {
        const uint8_t* h = b + pos;
        const uint64_t chunkSize = u32(h + 4);
        // Summed in 64 bits, so a chunk size near 4 GiB cannot wrap and slip under the bounds
        // check that follows.
        const uint64_t bodyEnd = pos + 8 + chunkSize;
        if (bodyEnd > riffEnd) return fail("chunk '" + tagText(h) + "' runs past the end of the file");
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (haveFmt) return fail("more than one fmt chunk");
            if (chunkSize < 16) return fail("fmt chunk too short (" + std::to_string(chunkSize) + " bytes)");
            const uint8_t* f = h + 8;
            format = u16(f);
            channels = u16(f + 2);
            rate = u32(f + 4);
            blockAlign = u16(f + 12);
            bits = u16(f + 14);
            if (format == kFormatExtensible) {
                // The real format sits in the first two bytes of the sub-format GUID.
                if (chunkSize < 40) return fail("extensible fmt chunk too short");
                format = u16(f + 24);
            }
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            if (haveData) return fail("more than one data chunk");
            dataOffset = pos + 8;
            dataSize = static_cast<size_t>(chunkSize);
            haveData = true;
        }
        // A 5-byte body starting at 20 ends at 25, and the next chunk starts at 26. Chunks with
        // other tags are skipped here too.
        pos = static_cast<size_t>(bodyEnd + (chunkSize & 1));  // chunks are padded to even sizes
    }
    // Checked only after the walk, so fmt and data may come in either order. The data chunk was
    // just located until now; its meaning depends on these fields.
    if (!haveFmt) return fail("no fmt chunk");
    if (!haveData) return fail("no data chunk");
    if (format != kFormatPcm) return fail("not PCM (format tag " + std::to_string(format) + "); only PCM WAV is read");
    if (channels != 1 && channels != 2) return fail(std::to_string(channels) + " channels; only mono and stereo are read");
    if (bits != 8 && bits != 16) return fail(std::to_string(bits) + "-bit samples; only 8 and 16 bit are read");
    // The upper limit also keeps the rate within int for the cast below.
    if (rate == 0 || rate > kMaxFrequency) return fail("sample rate " + std::to_string(rate) + " out of range");
    // With channels and bits already restricted, a match means blockAlign is 1, 2 or 4, so the
    // remainder below never divides by zero.
    if (blockAlign != channels * bits / 8) return fail("block align " + std::to_string(blockAlign) + " does not match " +
                                                       std::to_string(channels) + " x " + std::to_string(bits) + " bit");
    // A partial frame at the end (a cut-off write) is dropped rather than read past.
    size_t usable = dataSize - dataSize % blockAlign;
    if (usable == 0) return fail("no samples in the data chunk");

    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->channels = channels;
    clip->frequency = static_cast<int>(rate);
    clip->bitsPerSample = bits;
    clip->pcm.assign(b + dataOffset, b + dataOffset + usable);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& contentPath) {
    std::string error;
    auto clip = Assets::Load<AudioClip>(contentPath, error);
    if (!clip) Diag::Error("AudioClip: cannot load '" + contentPath + "': " + error);
    return clip;
}

// Going through WAV bytes lets FromWav validate the arguments: no samples, 3 channels or a
// frequency of 0 gives null and a logged error.
std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, const std::vector<int16_t>& frames, int channels, int frequency) {
    std::string error;
    auto clip = FromWav(EncodeWav16(frames, channels, frequency), name, error);
    if (!clip) Diag::Error("AudioClip::Create: " + error);
    return clip;
}

// Checks nothing itself. frames counts single samples, so a stereo frame takes two entries.
std::vector<uint8_t> EncodeWav16(const std::vector<int16_t>& frames, int channels, int frequency) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(frames.size() * 2);
    putTag(out, "RIFF");
    // 36 is what follows this field before the samples: 4 for WAVE, 24 for the fmt chunk with its
    // header, 8 for the data header. 100 samples give 236.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, kFormatPcm);
    put16(out, static_cast<uint16_t>(channels));
    put32(out, static_cast<uint32_t>(frequency));
    // Bytes per second, e.g. 44100 * 2 * 2 = 176400 for stereo; FromWav does not read it back.
    put32(out, static_cast<uint32_t>(frequency * channels * 2));
    put16(out, static_cast<uint16_t>(channels * 2));
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : frames) put16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace engine
