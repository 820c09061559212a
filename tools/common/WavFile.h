#pragma once
// 16-bit PCM RIFF/WAVE files: encoding for the sound generator, decoding for the checks that
// read the generated files back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

class WavFile {
public:
    int SampleRate = 44100;        // Hz
    int Channels = 1;              // 1 mono, 2 stereo
    std::vector<int16_t> Samples;  // interleaved frames, full scale +-32767

    int Frames() const { return Channels > 0 ? static_cast<int>(Samples.size()) / Channels : 0; }
    double Seconds() const { return SampleRate > 0 ? static_cast<double>(Frames()) / SampleRate : 0.0; }

    // Float samples (nominal -1..1, interleaved) rounded to 16 bits; values past full scale are
    // clamped, which the generator never relies on (it keeps peaks at -1 dBFS or lower).
    static WavFile FromFloat(const std::vector<float>& interleaved, int channels, int sampleRate);

    // The 44-byte canonical header followed by the data chunk.
    std::vector<uint8_t> Encode() const;

    // Parses a RIFF/WAVE byte stream (any chunk order, unknown chunks skipped). Only 16-bit PCM is
    // accepted; on failure error says what is wrong.
    static std::optional<WavFile> Decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
};

}  // namespace tools
