#pragma once
// The recipes behind SoundBank, grouped by subject in SoundBank_Effects.cpp (foley, guns,
// impacts, interface, objectives), SoundBank_Ambience.cpp (engines, city, indoor) and
// SoundBank_Music.cpp (the three music beds). Each appends unfinished sounds to the list.
#include <vector>

#include "tools/sounds/SoundAsset.h"

namespace tools::recipes {

void Footsteps(std::vector<SoundAsset>& out);
void Guns(std::vector<SoundAsset>& out);
void Melee(std::vector<SoundAsset>& out);
void Impacts(std::vector<SoundAsset>& out);
void Interface(std::vector<SoundAsset>& out);
void Objectives(std::vector<SoundAsset>& out);
void Giant(std::vector<SoundAsset>& out);
void Engines(std::vector<SoundAsset>& out);
void Ambience(std::vector<SoundAsset>& out);
void Music(std::vector<SoundAsset>& out);

}  // namespace tools::recipes
