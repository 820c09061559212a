/*
 * Keeps the one active scene and the list of scenes that can be loaded by index or name. LoadScene
 * only notes a request, which ProcessPendingLoad carries out later through LoadSceneNow, so a
 * caller's scene is not torn down beneath it. A new scene is read and built completely before
 * Activate unloads the old one; a failed load therefore leaves the current scene running and
 * records the message. All functions share the single State below.
 */
#include "engine/scene/SceneManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Log.h"
#include "engine/scene/Content.h"
#include "engine/scene/DiagText.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace engine {
namespace {

// At most one of pendingIndex and pendingName is set, since each LoadScene overload clears the
// other.
struct State {
    std::vector<std::string> buildList;
    std::unique_ptr<Scene> active;
    std::optional<int> pendingIndex;
    std::optional<std::string> pendingName;
    std::string lastError;
};

State& st() {
    // Built on first use, so it does not depend on the order in which other statics are set up.
    static State s;
    return s;
}

std::string stem(std::string_view path) {
    std::string s(path);
    size_t slash = s.find_last_of('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    if (s.size() > 5 && s.ends_with(".json")) s.resize(s.size() - 5);
    return s;
}

// Records and logs the message; it returns false so that callers can refuse and return in one
// statement.
bool refuse(const std::string& message) {
    st().lastError = message;
    Diag::Error(message);
    return false;
}

}  // namespace

bool SceneManager::LoadBuildList(const std::string& contentPath) {
    std::string error;
    auto text = Content::ReadText(contentPath, &error);
    if (!text) return refuse("build list: " + error);
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        return refuse(contentPath + ": expected {\"scenes\": [content paths]}");
    // Filled on the side, so one bad entry leaves the previous build list in force.
    std::vector<std::string> list;
    for (auto& e : j["scenes"]) {
        if (!e.is_string() || !Content::IsSafePath(e.get<std::string>()))
            return refuse(contentPath + ": field 'scenes': entry " + DiagText::Preview(e) + " is not a content path");
        list.push_back(e.get<std::string>());
    }
    st().buildList = std::move(list);
    return true;
}

void SceneManager::SetBuildList(std::vector<std::string> scenePaths) { st().buildList = std::move(scenePaths); }
const std::vector<std::string>& SceneManager::BuildList() { return st().buildList; }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(st().buildList.size()); }

// Accepts the full path or the bare file name: "Menu" matches "scenes/Menu.json". Where two scenes
// in different folders share a file name, the bare name finds the earlier one.
int SceneManager::BuildIndexOf(std::string_view nameOrPath) {
    auto& list = st().buildList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == nameOrPath || stem(list[i]) == nameOrPath) return static_cast<int>(i);
    return -1;
}

// Nothing is checked yet, so a bad index is reported only when the load is carried out. A second
// request before then replaces the first.
void SceneManager::LoadScene(int buildIndex) {
    st().pendingIndex = buildIndex;
    st().pendingName.reset();
}

void SceneManager::LoadScene(std::string_view nameOrPath) {
    st().pendingName = std::string(nameOrPath);
    st().pendingIndex.reset();
}

bool SceneManager::HasPendingLoad() { return st().pendingIndex || st().pendingName; }

void SceneManager::ProcessPendingLoad() {
    if (st().pendingIndex) {
        int i = *st().pendingIndex;
        // Cleared before the load, so a request made while the new scene wakes up is kept for the
        // next call instead of being wiped.
        st().pendingIndex.reset();
        LoadSceneNow(i);
    } else if (st().pendingName) {
        // Has to be a copy: the reset on the next line destroys the stored string.
        std::string n = *st().pendingName;
        st().pendingName.reset();
        LoadSceneNow(std::string_view(n));
    }
}

// Loads at once. Each failure returns before Activate is reached, which is what keeps the current
// scene.
bool SceneManager::LoadSceneNow(int buildIndex) {
    auto& list = st().buildList;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size()))
        return refuse("SceneManager: no scene with build index " + std::to_string(buildIndex) + " (the build list has " +
                      std::to_string(list.size()) + "); the current scene stays");
    std::string error;
    auto text = Content::ReadText(list[static_cast<size_t>(buildIndex)], &error);
    if (!text) return refuse(list[static_cast<size_t>(buildIndex)] + ": " + error + "; the current scene stays");
    return LoadSceneFromJson(*text, list[static_cast<size_t>(buildIndex)], buildIndex);
}

// Tries the build list first, then, for names ending in ".json", a content path and last a plain
// file. Scenes found outside the list get build index -1.
bool SceneManager::LoadSceneNow(std::string_view nameOrPath) {
    int index = BuildIndexOf(nameOrPath);
    if (index >= 0) return LoadSceneNow(index);
    std::string s(nameOrPath);
    if (s.ends_with(".json")) {
        std::string error;
        // A content path first; otherwise a file named on the command line.
        if (auto file = Content::Resolve(s, &error)) {
            auto text = Content::ReadFile(*file, &error);
            if (!text) return refuse(s + ": " + error + "; the current scene stays");
            return LoadSceneFromJson(*text, s, -1);
        }
        // The error code overload makes a failing file check count as no such file instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(s, ec)) {
            auto text = Content::ReadFile(s, &error);
            if (!text) return refuse(s + ": " + error + "; the current scene stays");
            return LoadSceneFromJson(*text, s, -1);
        }
        return refuse("SceneManager: no scene file '" + s + "'; the current scene stays");
    }
    return refuse("SceneManager: no scene named '" + s + "' in the build list; the current scene stays");
}

bool SceneManager::LoadSceneFromJson(std::string_view jsonText, std::string_view fileName, int buildIndex) {
    std::string error;
    auto scene = SceneLoader::LoadScene(jsonText, fileName, buildIndex, error);
    if (!scene) return refuse(error + "; the scene was not loaded");
    return Activate(std::move(scene));
}

// The manager keeps ownership; the pointer is good until the next scene is activated or UnloadAll
// runs.
Scene* SceneManager::CreateEmptyScene(std::string name) {
    Activate(std::make_unique<Scene>(std::move(name), "", -1));
    return st().active.get();
}

// The order matters: the old scene is gone before the new one takes its place, and the systems
// hear of the new scene before its objects wake.
bool SceneManager::Activate(std::unique_ptr<Scene> scene) {
    UnloadAll();
    st().active = std::move(scene);
    Scene* s = st().active.get();
    s->SetLive(true);
    for (EngineSystem* sys : FrameLoop::Systems()) sys->SceneLoaded(*s);
    // Every wake-up of the new scene runs now; their starts wait for the next frame.
    auto roots = s->roots();
    // Waking one root may destroy another, so they are held as Refs and looked up again just
    // before use. Roots created during the wake-up are not in this list.
    std::vector<Ref<GameObject>> refs;
    for (Transform* r : roots) refs.emplace_back(r->gameObject());
    for (auto& r : refs)
        if (GameObject* go = r.get()) Lifecycle::Activate(go);
    st().lastError.clear();
    return true;
}

void SceneManager::UnloadAll() {
    if (!st().active) return;
    Scene* old = st().active.get();
    // The systems are told while the scene's objects still exist.
    for (EngineSystem* sys : FrameLoop::Systems()) sys->SceneUnloading(*old);
    // The scene stays the active one during this call, so code run by the destruction still gets
    // it from GetActiveScene.
    old->DestroyAllObjects();
    st().active.reset();
}

// Null before the first load and after UnloadAll.
Scene* SceneManager::GetActiveScene() { return st().active.get(); }

std::string SceneManager::lastError() { return st().lastError; }

}  // namespace engine
