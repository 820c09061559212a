// The generated sound set: every file a well-formed 16-bit PCM WAV at 44.1 kHz, listed in the
// index with its true length, peaks at or below -1 dBFS, one-shots starting and ending in
// silence, loops whose last frame runs on into the first, and the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Content.h"
#include "tools/common/WavFile.h"
#include "tools/sounds/SoundBank.h"
#include "tools/sounds/Synth.h"

namespace {

// A failed lookup or read is recorded as a test failure but does not throw: the caller gets an
// empty vector and carries on, so code that indexes into the bytes has to check their size first.
std::vector<uint8_t> ReadBytes(const std::string& contentPath) {
    std::string error;
    auto file = engine::Content::Resolve(contentPath, &error);
    if (!file) {
        ADD_FAILURE() << error;
        return {};
    }
    auto text = engine::Content::ReadFile(*file, &error);
    if (!text) {
        ADD_FAILURE() << error;
        return {};
    }
    return std::vector<uint8_t>(text->begin(), text->end());
}

// The last argument turns parse exceptions off, so damaged JSON gives a discarded value instead of
// a throw. Such a value is not an object, which is what the is_object check in the first test
// catches.
nlohmann::json Index() {
    auto bytes = ReadBytes("sounds/index.json");
    return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

// -1 dBFS on the 16-bit scale.
const int kCeiling = static_cast<int>(std::floor(32767.0 * std::pow(10.0, -1.0 / 20.0)));

// The sound set built once in this process (it takes a couple of seconds).
const std::vector<tools::SoundAsset>& Built() {
    // The static is filled on the first call and shared by later callers. SameBytesOnEveryRun
    // needs it as the older of two builds, so it calls BuildAll itself for the second one.
    static const std::vector<tools::SoundAsset> sounds = tools::SoundBank::BuildAll();
    return sounds;
}

struct Decoded {
    std::string name;
    bool loop;
    tools::WavFile wav;
};

// Decodes the indexed files once, on first use. A file that does not decode is reported in
// whichever test calls this first and is then left out, so the tests that loop over the result do
// not see it.
const std::vector<Decoded>& Files() {
    static const std::vector<Decoded> files = [] {
        std::vector<Decoded> out;
        nlohmann::json index = Index();
        for (const auto& e : index["sounds"]) {
            std::string error;
            auto bytes = ReadBytes(e["path"].get<std::string>());
            auto wav = tools::WavFile::Decode(bytes, &error);
            if (!wav) {
                ADD_FAILURE() << e["path"] << ": " << error;
                continue;
            }
            out.push_back({e["name"].get<std::string>(), e["loop"].get<bool>(), *wav});
        }
        return out;
    }();
    return files;
}

int Sample(const tools::WavFile& w, int frame, int channel) {
    // Samples are interleaved by channel: in a stereo file, frame 10 of channel 1 is at 10 * 2 + 1
    // = 21.
    return w.Samples[static_cast<size_t>(frame * w.Channels + channel)];
}

TEST(SoundFiles, EveryIndexedFileIsCanonicalPcmOfTheIndexedLength) {
    nlohmann::json index = Index();
    ASSERT_TRUE(index.is_object());
    EXPECT_EQ(index["sampleRate"], 44100);
    ASSERT_GT(index["sounds"].size(), 40u);
    std::set<std::string> names;
    for (const auto& e : index["sounds"]) {
        std::string path = e["path"];
        SCOPED_TRACE(path);
        EXPECT_TRUE(names.insert(e["name"].get<std::string>()).second) << "listed twice";
        auto bytes = ReadBytes(path);
        // The checks below read fixed offsets up to byte 43, so a shorter file must stop the test
        // here. As an ASSERT inside the loop, it also leaves the remaining files unchecked.
        ASSERT_GE(bytes.size(), 44u);
        // Canonical layout: RIFF size = file - 8, data chunk right after a 16-byte fmt chunk.
        auto u32 = [&](size_t at) {
            // WAV integers are little-endian, lowest byte first: the bytes 44 AC 00 00 (hex) give
            // 0x44 + 0xAC * 256 = 68 + 44032 = 44100.
            return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
        };
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
        EXPECT_EQ(u32(4), bytes.size() - 8);
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(u32(16), 16u);
        EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
        // The data size must reach exactly to the end of the file, so extra chunks or padding
        // after the samples fail here.
        EXPECT_EQ(u32(40), bytes.size() - 44);
        std::string error;
        auto wav = tools::WavFile::Decode(bytes, &error);
        ASSERT_TRUE(wav) << error;
        EXPECT_EQ(wav->SampleRate, 44100);
        EXPECT_EQ(wav->Channels, e["channels"].get<int>());
        EXPECT_EQ(wav->Frames(), e["frames"].get<int>());
        // The frame count above is compared exactly; the seconds only need to agree to 0.1 ms,
        // about 4.4 frames, which leaves room for rounding in the index.
        EXPECT_NEAR(wav->Seconds(), e["seconds"].get<double>(), 1e-4);
        EXPECT_GT(wav->Frames(), 44100 / 50) << "shorter than 20 ms";
    }
}

TEST(SoundFiles, PeaksStayAtOrBelowMinusOneDbfsAndNothingIsSilent) {
    ASSERT_FALSE(Files().empty());
    for (const Decoded& d : Files()) {
        int peak = 0;
        // The sample is widened to int before abs, so the lowest 16-bit value, -32768, becomes
        // 32768 without overflow.
        for (int16_t s : d.wav.Samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // The ceiling works out at 32767 * 0.89125, rounded down to 29203; the lower bound below
        // it is 327, one percent of full scale.
        EXPECT_LE(peak, kCeiling) << d.name;
        EXPECT_GT(peak, 32767 / 100) << d.name << " is nearly silent";
    }
}

TEST(SoundFiles, OneShotsStartAndEndInSilenceWithoutAStep) {
    for (const Decoded& d : Files()) {
        if (d.loop) continue;
        SCOPED_TRACE(d.name);
        int n = d.wav.Frames();
        for (int c = 0; c < d.wav.Channels; ++c) {
            // 32767 / 256 is 127, so the first and last frames may be off zero by no more than
            // about 0.4 percent of full scale.
            EXPECT_LE(std::abs(Sample(d.wav, 0, c)), 32767 / 256);
            EXPECT_LE(std::abs(Sample(d.wav, n - 1, c)), 32767 / 256);
            // A click is a jump within a few samples; the fades spread the rise over a millisecond.
            for (int f = 0; f < 4; ++f) EXPECT_LE(std::abs(Sample(d.wav, f, c)), 32767 / 20) << "frame " << f;
            // The four frames at each end get a looser limit of 1638, a twentieth of full scale.
            // Starting at n - 4 needs at least four frames; the index test demands more than 882.
            for (int f = n - 4; f < n; ++f) EXPECT_LE(std::abs(Sample(d.wav, f, c)), 32767 / 20) << "frame " << f;
        }
    }
}

TEST(SoundFiles, LoopsWrapWithAStepNoBiggerThanTheirOwnSteps) {
    int loops = 0;
    for (const Decoded& d : Files()) {
        if (!d.loop) continue;
        ++loops;
        SCOPED_TRACE(d.name);
        int n = d.wav.Frames();
        for (int c = 0; c < d.wav.Channels; ++c) {
            double sum = 0;
            for (int f = 1; f < n; ++f) {
                // Held as a double because the square of a full-range step, 65535 * 65535, does
                // not fit in an int.
                double step = Sample(d.wav, f, c) - Sample(d.wav, f - 1, c);
                sum += step * step;
            }
            double rmsStep = std::sqrt(sum / (n - 1));
            double wrap = std::abs(Sample(d.wav, 0, c) - Sample(d.wav, n - 1, c));
            // The seam is judged against the loop's own movement: with an RMS step of 100 the jump
            // from last frame to first may be 402. The extra 2 keeps a very quiet loop, whose RMS
            // step is near zero, from failing on rounding alone.
            EXPECT_LE(wrap, 4.0 * rmsStep + 2.0) << "channel " << c << ": the loop seam jumps";
        }
    }
    // Without this count the test would pass on a set that holds no loops at all.
    EXPECT_GE(loops, 5);
}

TEST(SoundFiles, CatalogueHoldsEverySoundTheGameAsksFor) {
    nlohmann::json index = Index();
    struct Need {
        const char* group;
        int minTakes;
        bool loop;
    };
    const Need needs[] = {
        {"footsteps/asphalt", 3, false}, {"footsteps/grass", 3, false}, {"footsteps/metal", 3, false},
        {"guns/pistol", 1, false}, {"guns/machine_pistol", 1, false}, {"guns/assault_rifle", 1, false},
        {"guns/sniper", 1, false}, {"guns/shotgun", 1, false}, {"guns/reload", 1, false},
        {"guns/bolt", 1, false}, {"guns/casing", 2, false}, {"melee/whoosh", 1, false},
        {"melee/hit", 2, false}, {"impacts/concrete", 2, false}, {"impacts/metal", 1, false},
        {"vehicles/engine_loop", 1, true}, {"vehicles/traffic_engine", 1, true},
        {"ambience/city_loop", 1, true}, {"ambience/indoor_bed", 1, true}, {"music/menu", 1, true},
        {"music/level_clear", 1, false}, {"music/finale", 1, true}, {"ui/click", 1, false},
        {"ui/error", 1, false}, {"ui/success", 1, false}, {"giant/footstep", 1, false},
        {"objectives/new", 1, false}, {"objectives/reached", 1, false},
    };
    for (const Need& need : needs) {
        SCOPED_TRACE(need.group);
        ASSERT_TRUE(index["groups"].contains(need.group));
        EXPECT_GE(static_cast<int>(index["groups"][need.group].size()), need.minTakes);
        // The loop flag is checked on each take in the group, so one take with the wrong flag
        // fails even when the group has enough takes.
        for (const auto& e : index["sounds"])
            if (e["group"] == need.group) {
                EXPECT_EQ(e["loop"].get<bool>(), need.loop) << e["name"];
            }
    }
    int ambientOneShots = 0;
    // The comparison yields a bool, which adds 0 or 1, so this counts the matching entries.
    for (const auto& e : index["sounds"]) ambientOneShots += e["category"] == "ambient_oneshot";
    EXPECT_GE(ambientOneShots, 3);
}

TEST(SoundFiles, TakesOfOneSoundDiffer) {
    // Several takes only help if they are not the same take copied.
    const auto& all = Built();
    // Each pair is visited once, with j after i, and only pairs from the same group are compared.
    // Takes of different lengths already count as different.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            if (all[i].Group == all[j].Group) {
                EXPECT_NE(all[i].Samples, all[j].Samples) << all[i].Name << " " << all[j].Name;
            }
}

TEST(SoundFiles, SameBytesOnEveryRun) {
    const auto& first = Built();
    // Building again in the same process shows up state that survives a build, such as a random
    // generator that keeps advancing instead of starting over.
    std::vector<tools::SoundAsset> second = tools::SoundBank::BuildAll();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].Name);
        auto a = tools::WavFile::FromFloat(first[i].Samples, first[i].Channels, 44100).Encode();
        auto b = tools::WavFile::FromFloat(second[i].Samples, second[i].Channels, 44100).Encode();
        EXPECT_TRUE(a == b) << "two builds in one process differ";
        // This compares with the file on disk, so after a change to the synthesis it fails until
        // the content step has written the sounds again, even if both builds here agree.
        EXPECT_TRUE(a == ReadBytes(first[i].Path())) << "the content step wrote different bytes";
    }
    auto indexBytes = ReadBytes("sounds/index.json");
    EXPECT_EQ(std::string(indexBytes.begin(), indexBytes.end()), tools::SoundBank::IndexJson(first));
}

// ---- the pieces the set is built from -----------------------------------------------------

TEST(WavFileDecode, RefusesDamagedFiles) {
    tools::WavFile good = tools::WavFile::FromFloat({0.0f, 0.5f, -0.5f, 0.25f}, 2, 44100);
    // Four 16-bit samples make 8 data bytes behind the 44-byte header, 52 in all. The cases below
    // each damage a copy of these bytes at an offset of the canonical layout.
    const std::vector<uint8_t> bytes = good.Encode();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The header still announces 8 data bytes, but only 6 are left.
    cases.push_back({"truncated inside the data", std::vector<uint8_t>(bytes.begin(), bytes.end() - 2)});
    cases.push_back({"too short for a header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)});
    auto badTag = bytes;
    badTag[8] = 'X';
    cases.push_back({"not WAVE", badTag});
    auto floatFormat = bytes;
    // Byte 20 is the low byte of the format tag, where 1 means PCM and 3 means IEEE float.
    floatFormat[20] = 3;
    cases.push_back({"IEEE float format", floatFormat});
    auto badAlign = bytes;
    // Block align is channels times bytes per sample, here 2 * 2 = 4, so 3 contradicts the other
    // header fields.
    badAlign[32] = 3;
    cases.push_back({"block align inconsistent", badAlign});
    auto hugeChunk = bytes;
    // Byte 43 is the top byte of the data size, so the 8 becomes 0x7f000008, over two billion
    // bytes, in a 52-byte file.
    hugeChunk[43] = 0x7f;
    cases.push_back({"data chunk past the end", hugeChunk});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(tools::WavFile::Decode(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The undamaged bytes must still decode; otherwise a decoder that refuses everything would
    // pass the cases above.
    auto back = tools::WavFile::Decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Samples, good.Samples);
    EXPECT_EQ(back->Channels, 2);
}

TEST(SoundFinish, LevelsLoudInputBelowTheCeilingAndFadesOneShots) {
    engine::RandomStream rng(7);
    tools::SoundAsset s;
    s.Name = "test/loud";
    s.Category = "gun";
    s.Samples.resize(20000);
    for (float& x : s.Samples) x = 3.0f * tools::synth::Noise(rng);  // far past full scale
    tools::SoundBank::Finish(s);
    EXPECT_LE(tools::synth::Peak(s.Samples), std::pow(10.0, -1.0 / 20.0));
    // Exact zeros are expected here, which is stricter than the file test's margin of 127.
    EXPECT_EQ(s.Samples.front(), 0.0f);
    EXPECT_EQ(s.Samples.back(), 0.0f);
}

TEST(SoundFinish, UnknownCategoryIsReportedAndStillLevelled) {
    engine::LogCapture log;
    // The diagnostic is provoked on purpose, so the echo is off while Finish runs and back on
    // before the checks.
    engine::LogRouter::SetEchoToStderr(false);
    tools::SoundAsset s;
    s.Name = "test/odd";
    s.Category = "no-such-category";
    s.Samples.assign(5000, 2.0f);
    tools::SoundBank::Finish(s);
    engine::LogRouter::SetEchoToStderr(true);
    EXPECT_TRUE(log.HasDiagnosticContaining("test/odd"));
    EXPECT_LE(tools::synth::Peak(s.Samples), std::pow(10.0, -1.0 / 20.0));
}

TEST(SoundLoop, CloseLoopJoinsNoiseWithoutASeam) {
    // Unfiltered noise has huge steps; a low-passed one small ones; either way the seam must
    // look like any other step of the same signal.
    engine::RandomStream rng(3);
    // 10000 samples are to remain, and the other 2000 are the continuation that CloseLoop works
    // into the loop.
    tools::synth::Buffer b(12000);
    float y = 0;
    // A one-pole low-pass: each sample moves a twentieth of the way from the last one to the new
    // noise value. From 0.2 with noise at 1.0 the next sample is 0.19 + 0.05 = 0.24.
    for (float& x : b) x = y = 0.95f * y + 0.05f * tools::synth::Noise(rng);
    // Both values are saved first because CloseLoop changes the buffer in place and cuts off index
    // 10000.
    float beforeEnd = b[9999], afterEnd = b[10000];
    tools::synth::CloseLoop(b, 1, 10000, 2000);
    ASSERT_EQ(b.size(), 10000u);
    // The end of the loop stays as it was, and the head is what gets blended. The wrap from 9999
    // to 0 then repeats, within the tolerance below, the step the signal took from 9999 to 10000.
    EXPECT_NEAR(b[9999], beforeEnd, 1e-7f);
    // The head now starts where the tail would have gone on.
    EXPECT_NEAR(b[0], afterEnd, std::fabs(afterEnd) * 0.01f + 1e-3f);
}

}  // namespace
