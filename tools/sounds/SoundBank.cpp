/*
 * Gathers the sounds that the recipe functions synthesise, brings each to the level its category
 * asks for, and describes the result as JSON. BuildAll passes one vector through the recipes in
 * turn and then runs Finish on every entry in place, with fades and levels looked up by category
 * name in kLevels. IndexJson measures the samples it is handed, so it has to run after Finish if
 * its peak and RMS figures are to describe the levelled sounds.
 */
#include "tools/sounds/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "tools/common/JsonNumbers.h"
#include "tools/sounds/SoundRecipes.h"
#include "tools/sounds/Synth.h"

namespace tools {
namespace {

// How a category is levelled. Short sounds are matched by peak (what the ear notices in a
// transient); sustained beds by RMS, so a quiet-but-long loop does not drown the effects.
struct Level {
    const char* category;
    bool byRms;
    double targetDb;  // dBFS, peak or RMS
    double loudDb;    // dBFS, ceiling of the loudest 50 ms (one-shots): a held tone is louder than
                      // a click of the same peak
    double fadeIn;    // s (one-shots only)
    double fadeOut;   // s (one-shots only)
};

// Rows with byRms set leave loudDb at 0.0 because Finish reads it only for peak-levelled rows. The
// "ui" row must stay: it is the fallback for an unknown category, and Finish uses that pointer
// without a second test.
constexpr Level kLevels[] = {
    {"footstep", false, -12.0, -24.0, 0.002, 0.02},
    {"gun", false, -1.5, -10.0, 0.001, 0.08},
    {"mechanism", false, -9.0, -22.0, 0.001, 0.02},
    {"whoosh", false, -9.0, -20.0, 0.01, 0.03},
    {"punch", false, -3.0, -12.0, 0.001, 0.03},
    {"impact", false, -6.0, -16.0, 0.001, 0.03},
    {"ui", false, -10.0, -21.0, 0.002, 0.02},
    {"chime", false, -6.0, -18.0, 0.002, 0.1},
    {"giant", false, -2.0, -9.0, 0.003, 0.15},
    {"ambient_oneshot", false, -12.0, -25.0, 0.02, 0.15},
    {"music_sting", true, -17.0, 0.0, 0.002, 0.4},
    {"engine", true, -20.0, 0.0, 0.0, 0.0},
    {"ambience", true, -27.0, 0.0, 0.0, 0.0},
    {"music", true, -18.0, 0.0, 0.0, 0.0},
};

const Level* LevelOf(const std::string& category) {
    for (const Level& l : kLevels)
        if (category == l.category) return &l;
    return nullptr;
}

}  // namespace

void SoundBank::Finish(SoundAsset& s) {
    const Level* level = LevelOf(s.Category);
    if (!level) {
        engine::Diag::Error("sound '" + s.Name + "': unknown category '" + s.Category + "', levelled as a UI sound");
        level = LevelOf("ui");
    }
    // The order of the tests matters: Channels is known to be 1 or 2 before it serves as a
    // divisor.
    if (s.Channels < 1 || s.Channels > 2 || s.Samples.empty() || s.Samples.size() % s.Channels != 0) {
        engine::Diag::Error("sound '" + s.Name + "': no whole frames; replaced by 10 ms of silence");
        s.Channels = 1;
        s.Samples.assign(synth::Frames(0.01), 0.0f);
        return;
    }
    if (!s.Loop) {
        synth::FadeIn(s.Samples, level->fadeIn, s.Channels);
        synth::FadeOut(s.Samples, level->fadeOut, s.Channels);
    }
    float peak = synth::Peak(s.Samples);
    // Pure silence leaves here, since the gain below divides by measured levels.
    if (peak <= 0.0f) return;
    // For a punch, -3 dBFS is about 0.708 of full scale, so a measured peak of 0.5 gives a gain
    // near 1.42; the loudness line below can only lower that. Fades are applied earlier so that
    // the measurements include them.
    double gain = level->byRms ? synth::FromDb(level->targetDb) / synth::Rms(s.Samples)
                               : synth::FromDb(level->targetDb) / peak;
    if (!level->byRms) gain = std::min(gain, synth::FromDb(level->loudDb) / synth::Loudness(s.Samples, s.Channels));
    // Never past the ceiling, with a margin for rounding to 16 bits.
    gain = std::min(gain, synth::FromDb(kMaxPeakDb - 0.2) / peak);
    synth::Scale(s.Samples, static_cast<float>(gain));
}

std::vector<SoundAsset> SoundBank::BuildAll() {
    std::vector<SoundAsset> all;
    recipes::Footsteps(all);
    recipes::Guns(all);
    recipes::Melee(all);
    recipes::Impacts(all);
    recipes::Engines(all);
    recipes::Ambience(all);
    recipes::Music(all);
    recipes::Interface(all);
    recipes::Objectives(all);
    recipes::Giant(all);
    for (SoundAsset& s : all) Finish(s);
    return all;
}

std::string SoundBank::IndexJson(const std::vector<SoundAsset>& sounds) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    std::map<std::string, std::vector<std::string>> groups;
    for (const SoundAsset& s : sounds) {
        nlohmann::ordered_json e;
        e["name"] = s.Name;
        e["path"] = s.Path();
        e["group"] = s.Group;
        e["category"] = s.Category;
        e["channels"] = s.Channels;
        e["loop"] = s.Loop;
        e["frames"] = s.Frames();
        e["seconds"] = Round(static_cast<double>(s.Frames()) / synth::kRate, 4);
        e["peakDb"] = Round(synth::ToDb(synth::Peak(s.Samples)), 2);
        e["rmsDb"] = Round(synth::ToDb(synth::Rms(s.Samples)), 2);
        list.push_back(std::move(e));
        // std::map sorts the group names, while the members of a group keep the order of the
        // input.
        groups[s.Group].push_back(s.Name);
    }
    nlohmann::ordered_json root;
    root["sampleRate"] = synth::kRate;
    root["bitsPerSample"] = 16;
    root["sounds"] = std::move(list);
    nlohmann::ordered_json g = nlohmann::ordered_json::object();
    for (auto& [name, members] : groups) g[name] = members;
    root["groups"] = std::move(g);
    return root.dump(1) + "\n";
}

}  // namespace tools
