/*
 * Reads the request as a build index, then as a name the build list knows, then as a .json file,
 * and the first reading that fits decides. What fits none is refused with the list of choices.
 */
#include "app/StartScene.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "app/RunOptions.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

std::string BuildListNames() {
    std::string names;
    const auto& list = SceneManager::BuildList();
    for (size_t i = 0; i < list.size(); ++i) {
        // Folder and extension are dropped: "scenes/menu.json" in second place is listed as "1
        // menu".
        std::string n = std::filesystem::path(list[i]).stem().string();
        names += (i ? ", " : "") + std::to_string(i) + " " + n;
    }
    return names.empty() ? "nothing" : names;
}

bool Refuse(bool asked, const std::string& what) {
    std::fprintf(stderr, "%s: %s; the build list has %s\n", asked ? "--scene" : "default start scene", what.c_str(),
                 BuildListNames().c_str());
    return false;
}

}  // namespace

bool StartScene::Load(const std::string& requested) {
    const bool asked = !requested.empty();
    const std::string scene = asked ? requested : kDefaultStartScene;
    const int count = SceneManager::sceneCountInBuildSettings();

    // Digits alone mean an index, so a scene whose name is a number cannot be asked for by name.
    if (scene.find_first_not_of("0123456789") == std::string::npos) {
        uint64_t index = 0;
        auto [end, ec] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
        // Compared at 64 bits before the cast to int; with 3 scenes, 2 is the last index accepted.
        if (ec != std::errc() || end != scene.data() + scene.size() || index >= static_cast<uint64_t>(count))
            return Refuse(asked, "no scene with build index " + scene);
        return SceneManager::LoadSceneNow(static_cast<int>(index));
    }
    if (SceneManager::BuildIndexOf(scene) >= 0) return SceneManager::LoadSceneNow(std::string_view(scene));
    if (scene.ends_with(".json")) {
        std::error_code ec;
        // The overload taking ec reports a path that cannot be examined as false and does not
        // throw.
        if (!Content::Resolve(scene) && !std::filesystem::is_regular_file(scene, ec))
            return Refuse(asked, "no scene file '" + scene + "'");
        return SceneManager::LoadSceneNow(std::string_view(scene));
    }
    return Refuse(asked, "no scene named '" + scene + "'");
}
