// Writes content/sounds/*.wav and content/sounds/index.json.
#include <chrono>
#include <cstdio>

#include "tools/common/ContentOutput.h"
#include "tools/common/WavFile.h"
#include "tools/sounds/SoundBank.h"
#include "tools/sounds/Synth.h"

int main(int argc, char** argv) {
    auto out = tools::ContentOutput::FromArgs(argc, argv, "brawler_sound_gen");
    if (!out) return 2;
    auto t0 = std::chrono::steady_clock::now();
    std::vector<tools::SoundAsset> sounds = tools::SoundBank::BuildAll();
    bool ok = true;
    for (const tools::SoundAsset& s : sounds)
        ok &= out->Write(s.Path(), tools::WavFile::FromFloat(s.Samples, s.Channels, tools::synth::kRate).Encode());
    // The index goes last: it is the step's declared output, so it only exists once all sounds do.
    ok &= out->Write("sounds/index.json", tools::SoundBank::IndexJson(sounds));
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("brawler_sound_gen: %d files, %.1f MB, %.0f ms\n", out->FilesWritten(),
                static_cast<double>(out->BytesWritten()) / 1e6, ms);
    return ok ? 0 : 1;
}
