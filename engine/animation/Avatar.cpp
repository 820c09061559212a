/*
 * Turns the JSON bone map of a character into an Avatar and makes that type loadable through
 * Assets. The registered loader reads the text and hands it to Parse, which stops at the first
 * problem and reports it in error. Lookups afterwards go through PathOf.
 */
#include "engine/animation/Avatar.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {
// The flag exists so that the registration runs during static initialization.
const bool g_loaderRegistered = [] {
    Assets::RegisterLoader<Avatar>([](const std::string& path, std::string& error) -> std::shared_ptr<Avatar> {
        auto text = Content::ReadText(path, &error);
        if (!text) return nullptr;
        return Avatar::Parse(*text, path, error);
    });
    return true;
}();
}  // namespace

const std::string& Avatar::PathOf(HumanBodyBones bone) const {
    // Gives an out-of-range bone the same answer as an absent one, with a reference that stays
    // valid.
    static const std::string none;
    int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? bonePaths[i] : none;
}

bool Avatar::IsOptional(HumanBodyBones bone) {
    switch (bone) {
        case HumanBodyBones::UpperChest:
        case HumanBodyBones::Neck:
        case HumanBodyBones::LeftToes:
        case HumanBodyBones::RightToes:
        case HumanBodyBones::LeftShoulder:
        case HumanBodyBones::RightShoulder: return true;
        // Any bone not listed above is required, so a new enum entry makes existing maps fail
        // until they name it.
        default: return false;
    }
}

std::shared_ptr<Avatar> Avatar::Parse(const std::string& jsonText, const std::string& file, std::string& error) {
    // Exceptions are turned off, so malformed text comes back as a discarded value.
    auto j = nlohmann::json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("bones") || !j["bones"].is_object()) {
        error = file + ": expected an object with a \"bones\" map";
        return nullptr;
    }
    auto avatar = std::make_shared<Avatar>();
    for (auto& [key, value] : j["bones"].items()) {
        auto bone = HumanBoneFromName(key);
        if (!bone) {
            error = file + ": bones." + key + ": not a humanoid bone name";
            return nullptr;
        }
        if (!value.is_string()) {
            error = file + ": bones." + key + ": expected a transform path";
            return nullptr;
        }
        avatar->bonePaths[static_cast<int>(*bone)] = value.get<std::string>();
    }
    for (int i = 0; i < kHumanBoneCount; ++i) {
        auto bone = static_cast<HumanBodyBones>(i);
        // An empty path counts as missing, even when the key is present.
        if (avatar->bonePaths[i].empty() && !IsOptional(bone)) {
            error = file + ": bones." + std::string(HumanBoneName(bone)) + ": required bone missing";
            return nullptr;
        }
    }
    return avatar;
}

}  // namespace engine
