#pragma once
// A sound as PCM samples, loaded from a WAV file (PCM, 8 or 16 bit, mono or stereo). Scene data
// names clips by content path through AssetRef<AudioClip>; loads are cached and shared.
// Mono clips are placed in 3D by a source's spatial blend; stereo clips always play as 2D.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    std::string name;          // content path or the name given at creation
    int channels = 1;          // 1 or 2
    int frequency = 44100;     // samples per second per channel
    int bitsPerSample = 16;    // 8 (unsigned) or 16 (signed)
    std::vector<uint8_t> pcm;  // interleaved frames, as in the file

    int samples() const;   // frames (one sample per channel each)
    float length() const;  // s at pitch 1

    // Parses a whole WAV file. Null with the reason in error (naming `name`) for anything that is
    // not a well-formed PCM 8/16-bit mono/stereo WAV.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error);
    // The clip at a content path (cached through Assets); null with a diagnostic when it cannot load.
    static std::shared_ptr<AudioClip> Load(const std::string& contentPath);
    // A clip from samples in code (tools, tests): 16-bit frames, interleaved for stereo.
    static std::shared_ptr<AudioClip> Create(const std::string& name, const std::vector<int16_t>& frames, int channels, int frequency);

    ~AudioClip();

    // Device buffer bookkeeping (audio module only).
    uint32_t deviceBuffer = 0;
    uint32_t deviceGeneration = 0;
};

// The bytes of a WAV file holding these 16-bit frames (tools and tests write clips with it).
std::vector<uint8_t> EncodeWav16(const std::vector<int16_t>& frames, int channels, int frequency);

}  // namespace engine
