/*
 * Converts between samples in memory and the bytes of a WAV file. FromFloat scales and clamps,
 * Encode lays out one fmt and one data chunk, and Decode walks the chunks and copies out the
 * samples it accepts. Numbers go through the Put and Get helpers byte by byte, lowest byte first,
 * so the host's byte order doesn't matter.
 */
#include "tools/common/WavFile.h"

#include <cmath>

namespace tools {
namespace {
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
// Doesn't check the range: the caller must know that at + 3 is inside b, as Decode does before its
// reads.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
bool TagAt(const std::vector<uint8_t>& b, size_t at, const char* tag) {
    return b[at] == tag[0] && b[at + 1] == tag[1] && b[at + 2] == tag[2] && b[at + 3] == tag[3];
}
bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}
}  // namespace

WavFile WavFile::FromFloat(const std::vector<float>& interleaved, int channels, int sampleRate) {
    WavFile w;
    w.Channels = channels;
    w.SampleRate = sampleRate;
    w.Samples.reserve(interleaved.size());
    for (float x : interleaved) {
        // Full scale is 32767 both ways, so -1.5 rounds to -49150 and is clamped to -32767; -32768
        // is never produced.
        double v = std::nearbyint(static_cast<double>(x) * 32767.0);
        if (v > 32767.0) v = 32767.0;
        if (v < -32767.0) v = -32767.0;
        w.Samples.push_back(static_cast<int16_t>(v));
    }
    return w;
}

std::vector<uint8_t> WavFile::Encode() const {
    std::vector<uint8_t> b;
    uint32_t dataBytes = static_cast<uint32_t>(Samples.size() * 2);
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, plus the data. 100 mono
    // samples give 200 data bytes, 236 here and a 244-byte file.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, static_cast<uint16_t>(Channels));
    Put32(b, static_cast<uint32_t>(SampleRate));
    Put32(b, static_cast<uint32_t>(SampleRate * Channels * 2));
    Put16(b, static_cast<uint16_t>(Channels * 2));
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (int16_t s : Samples) Put16(b, static_cast<uint16_t>(s));
    return b;
}

std::optional<WavFile> WavFile::Decode(const std::vector<uint8_t>& b, std::string* error) {
    if (b.size() < 12 || !TagAt(b, 0, "RIFF") || !TagAt(b, 8, "WAVE")) {
        Fail(error, "not a RIFF/WAVE file");
        return std::nullopt;
    }
    // The subtraction can't wrap, since the check above leaves at least 12 bytes.
    if (Get32(b, 4) != b.size() - 8) {
        Fail(error, "RIFF size does not match the file size");
        return std::nullopt;
    }
    WavFile w;
    bool haveFmt = false, haveData = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        uint32_t size = Get32(b, at + 4);
        size_t body = at + 8;
        // Compared with the bytes left instead of adding size to body, so a huge size can't
        // overflow the sum.
        if (size > b.size() - body) {
            Fail(error, "chunk runs past the end of the file");
            return std::nullopt;
        }
        if (TagAt(b, at, "fmt ")) {
            if (size < 16) {
                Fail(error, "fmt chunk too short");
                return std::nullopt;
            }
            uint16_t format = Get16(b, body), channels = Get16(b, body + 2), bits = Get16(b, body + 14);
            uint32_t rate = Get32(b, body + 4), byteRate = Get32(b, body + 8);
            uint16_t align = Get16(b, body + 12);
            if (format != 1 || bits != 16) {
                Fail(error, "only 16-bit PCM is supported");
                return std::nullopt;
            }
            // The fields have to agree: stereo at 44100 Hz needs align 4 and byte rate 176400.
            if (channels < 1 || channels > 2 || rate == 0 || align != channels * 2 || byteRate != rate * align) {
                Fail(error, "inconsistent fmt chunk (channels, rate, block align, byte rate)");
                return std::nullopt;
            }
            w.Channels = channels;
            w.SampleRate = static_cast<int>(rate);
            haveFmt = true;
        } else if (TagAt(b, at, "data")) {
            // The channel count from fmt is needed for the frame check below, so data has to
            // follow it; unknown chunks may stand anywhere.
            if (!haveFmt) {
                Fail(error, "data chunk before fmt chunk");
                return std::nullopt;
            }
            // Channels is 1 or 2 here, so the divisor is 2 or 4: a stereo chunk of 6 bytes is
            // refused.
            if (size % (2u * static_cast<uint32_t>(w.Channels)) != 0) {
                Fail(error, "data size is not a whole number of frames");
                return std::nullopt;
            }
            w.Samples.resize(size / 2);
            for (size_t i = 0; i < w.Samples.size(); ++i) w.Samples[i] = static_cast<int16_t>(Get16(b, body + 2 * i));
            haveData = true;
        }
        at = body + size + (size & 1u);  // chunks are padded to even sizes
    }
    if (!haveFmt || !haveData) {
        Fail(error, "missing fmt or data chunk");
        return std::nullopt;
    }
    return w;
}

}  // namespace tools
