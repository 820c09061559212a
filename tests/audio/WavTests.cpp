/*
 * Checks how WAV bytes become clips, and how clips are found by path. The parsing tests take a
 * well-formed buffer, patch or insert bytes at known header offsets, and hand it to FromWav,
 * expecting either a clip of a given layout or a null clip with a reason. A test that changes the
 * buffer's length also rewrites the RIFF size to the total minus 8, unless a wrong size is the
 * point. The loading test writes real files under a temporary content root and goes through the
 * cache and scene data, so it has to restore the global roots afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "audio/AudioTestSupport.h"

namespace {

using engine::AudioClip;
using Bytes = std::vector<uint8_t>;

// Writes low byte first, as WAV fields are stored. The buffer must already reach at + 2, because
// the indexing is unchecked.
void set16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v & 0xff);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Same byte order over four bytes: 100000 is 0x000186A0 and is stored as A0 86 01 00.
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>((v >> (8 * i)) & 0xff);
}
// Offsets in the canonical 44-byte header EncodeWav16 writes.
constexpr size_t kRiffSize = 4, kFmtSize = 16, kFormat = 20, kChannels = 22, kRate = 24, kAlign = 32, kBits = 34,
                 kDataTag = 36, kDataSize = 40;

// 100 mono 16-bit samples make 200 data bytes after the 44-byte header, 244 in all. The value 7 is
// nonzero so that a test can tell whether reading began at the right byte.
Bytes good() { return engine::EncodeWav16(std::vector<int16_t>(100, 7), 1, 8000); }

// One way to spoil a good file: damage edits the bytes in place, and error is a part of the
// message the parser must then give.
struct BadWav {
    const char* label;
    std::function<void(Bytes&)> damage;
    const char* error;
};

// Where a row resizes the buffer or targets a later check, it keeps the RIFF size consistent, so
// that the parser gets past the truncation check. "Cut short" leaves it alone on purpose: 60 bytes
// remain of the 244 the header promises. "Empty data" keeps one byte, less than a 2-byte frame, so
// no sample results.
const BadWav kBad[] = {
    {"empty", [](Bytes& b) { b.clear(); }, "not a WAV file"},
    {"not riff", [](Bytes& b) { std::memcpy(b.data(), "RIFX", 4); }, "not a WAV file"},
    {"not wave", [](Bytes& b) { std::memcpy(b.data() + 8, "AVI ", 4); }, "not a WAV file"},
    {"cut short", [](Bytes& b) { b.resize(60); }, "truncated"},
    {"data past the end", [](Bytes& b) { set32(b, kDataSize, 100000); set32(b, kRiffSize, static_cast<uint32_t>(b.size() - 8)); }, "chunk 'data' runs past the end"},
    {"fmt too short", [](Bytes& b) { set32(b, kFmtSize, 8); }, "fmt chunk too short"},
    {"float samples", [](Bytes& b) { set16(b, kFormat, 3); }, "not PCM (format tag 3)"},
    {"three channels", [](Bytes& b) { set16(b, kChannels, 3); }, "3 channels"},
    {"24 bit", [](Bytes& b) { set16(b, kBits, 24); }, "24-bit samples"},
    {"rate zero", [](Bytes& b) { set32(b, kRate, 0); }, "sample rate 0 out of range"},
    {"align mismatch", [](Bytes& b) { set16(b, kAlign, 4); }, "block align 4 does not match"},
    {"no data", [](Bytes& b) { std::memcpy(b.data() + kDataTag, "junk", 4); }, "no data chunk"},
    {"no fmt", [](Bytes& b) { std::memcpy(b.data() + 12, "fmtx", 4); }, "no fmt chunk"},
    {"empty data", [](Bytes& b) { set32(b, kDataSize, 1); b.resize(45); set32(b, kRiffSize, 37); }, "no samples"},
    {"two fmt chunks",
     [](Bytes& b) {
         // Bytes 12 to 35 are the whole fmt chunk, 8 bytes of tag and size plus 16 of content. It
         // is copied out first because a vector cannot insert a range of its own elements.
         Bytes fmt(b.begin() + 12, b.begin() + 36);
         b.insert(b.begin() + 36, fmt.begin(), fmt.end());
         set32(b, kRiffSize, static_cast<uint32_t>(b.size() - 8));
     },
     "more than one fmt chunk"},
};

TEST(WavParsing, DamagedFilesAreRefusedWithTheReasonAndTheName) {
    for (const BadWav& c : kBad) {
        // A fresh buffer for each row, so that damage does not add up.
        Bytes b = good();
        c.damage(b);
        std::string error;
        auto clip = AudioClip::FromWav(b, "sounds/bad.wav", error);
        EXPECT_EQ(clip, nullptr) << c.label;
        EXPECT_NE(error.find("sounds/bad.wav: "), std::string::npos) << c.label << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.label << ": " << error;
    }
}

TEST(WavParsing, ReadsPcmLayouts) {
    std::string error;
    // 16-bit stereo: 2 channels x 2 bytes per frame.
    auto stereo = AudioClip::FromWav(engine::EncodeWav16(std::vector<int16_t>(2 * 4410, 0), 2, 44100), "s.wav", error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->channels, 2);
    // samples() counts frames, not single values: 8820 values over 2 channels are 4410, or 0.1 s
    // at 44100 Hz.
    EXPECT_EQ(stereo->samples(), 4410);
    EXPECT_FLOAT_EQ(stereo->length(), 0.1f);

    // 8-bit mono, hand-built.
    Bytes b = good();
    set16(b, kBits, 8);
    // Block align has to agree with channels times bytes per sample, now 1 * 1, or the file is
    // refused.
    set16(b, kAlign, 1);
    // Offset 28 holds the byte rate: 8000 frames of one byte each.
    set32(b, 28, 8000);
    auto mono8 = AudioClip::FromWav(b, "m8.wav", error);
    ASSERT_TRUE(mono8) << error;
    EXPECT_EQ(mono8->bitsPerSample, 8);
    EXPECT_EQ(mono8->samples(), 200);  // 200 data bytes, one per frame
    EXPECT_FLOAT_EQ(mono8->length(), 200.f / 8000.f);
}

TEST(WavParsing, SkipsOddChunksWithTheirPaddingAndDropsAPartialFrame) {
    Bytes b = good();
    // A 3-byte "LIST" chunk (padded to 4) between fmt and data.
    Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    b.insert(b.begin() + kDataTag, list.begin(), list.end());
    // One stray byte at the end of the data: half a 16-bit frame.
    size_t dataSizeAt = kDataSize + list.size();
    // 201 bytes hold 100 whole 2-byte frames and one byte over, which must be dropped and not
    // counted as a sample.
    set32(b, dataSizeAt, 201);
    b.push_back(0x55);
    b.push_back(0);  // the pad byte after the odd data chunk
    set32(b, kRiffSize, static_cast<uint32_t>(b.size() - 8));
    std::string error;
    auto clip = AudioClip::FromWav(b, "odd.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), 100);
    // The first sample is 7 only if the LIST content and its pad byte were both stepped over.
    EXPECT_EQ(clip->pcm[0], 7);
}

TEST(WavParsing, ExtensibleHeaderWithPcmSubformat) {
    Bytes b = good();
    // Grow fmt to 40 bytes: format 0xFFFE, cbSize 22, valid bits, channel mask, sub-format GUID (PCM = 1).
    Bytes ext(24, 0);
    // ext begins at file offset 36, right after the basic 16 bytes of fmt. Index 0 is the
    // extension size, 2 the valid bits and 8 the start of the sub-format, while the channel mask
    // stays 0.
    ext[0] = 22;
    ext[2] = 16;
    ext[8] = 1;
    b.insert(b.begin() + 36, ext.begin(), ext.end());
    // The 16 basic bytes plus the 24 added ones.
    set32(b, kFmtSize, 40);
    set16(b, kFormat, 0xFFFE);
    set32(b, kRiffSize, static_cast<uint32_t>(b.size() - 8));
    std::string error;
    auto clip = AudioClip::FromWav(b, "ext.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), 100);
    // File offset 44 is the first byte of the sub-format. With the outer tag unchanged, the
    // refusal below shows that the sub-format decides whether the samples count as PCM.
    b[36 + 8] = 3;  // sub-format float
    EXPECT_FALSE(AudioClip::FromWav(b, "ext.wav", error));
    EXPECT_NE(error.find("not PCM"), std::string::npos);
}

class ClipLoading : public test::AudioFixture {};

TEST_F(ClipLoading, LoadsByContentPathCachedAndFromSceneData) {
    const char* tmp = std::getenv("BRAWLER_TEST_TMP");
    // getenv gives null when the variable is unset, and the system's temporary folder is used
    // then.
    std::filesystem::path root = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) / "audio_content";
    std::filesystem::create_directories(root / "sounds");
    {
        // The streams live only inside this block, so both files are flushed and closed before
        // anything loads them. 4000 samples at 8000 Hz make the 0.5 s checked later.
        Bytes b = engine::EncodeWav16(std::vector<int16_t>(4000, 0), 1, 8000);
        std::ofstream out(root / "sounds" / "ding.wav", std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        std::ofstream bad(root / "sounds" / "broken.wav", std::ios::binary);
        // Has the outer tags but no chunks after them.
        bad << "RIFF????WAVE";
    }
    // The roots are global, so they are kept here to be put back at the end.
    auto saved = engine::Content::Roots();
    engine::Content::AddRoot(root.string());

    auto a = AudioClip::Load("sounds/ding.wav");
    auto b = AudioClip::Load("sounds/ding.wav");
    ASSERT_TRUE(a);
    // Compares pointers: the second load must return the same clip object, not an equal copy.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->name, "sounds/ding.wav");
    EXPECT_FLOAT_EQ(a->length(), 0.5f);

    EXPECT_FALSE(AudioClip::Load("sounds/broken.wav"));
    EXPECT_TRUE(log.HasDiagnosticContaining("cannot load 'sounds/broken.wav'"));
    EXPECT_FALSE(AudioClip::Load("sounds/missing.wav"));

    // Has to exist before the scene loads, or the play on wake could be missed.
    engine::AudioPlayLog played;
    ASSERT_TRUE(Load(R"({"name": "s", "objects": [{"name": "Radio", "components": [
        {"type": "AudioSource", "fields": {"clip": "sounds/ding.wav", "volume": 0.5, "loop": true}}]}]})"))
        << engine::SceneManager::lastError();
    auto* src = scene->FindByPath("Radio")->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(src);
    Step();
    EXPECT_TRUE(src->isPlaying()) << "play on wake from scene data";
    EXPECT_EQ(played.Clips(), (std::vector<std::string>{"sounds/ding.wav"}));
    EXPECT_EQ(played.events()[0].sourcePath, "Radio");

    // A clip that cannot be loaded fails the whole scene, not just the one source.
    EXPECT_FALSE(Load(R"({"name": "s2", "objects": [{"name": "Radio", "components": [
        {"type": "AudioSource", "fields": {"clip": "sounds/broken.wav"}}]}]})"));
    engine::Content::SetRoots(saved);
    // Drops the cached clips along with the root they came from, so that no later test is served a
    // file deleted below.
    engine::Assets::ClearCache();
    std::filesystem::remove_all(root);
}

}  // namespace
