#pragma once
// The build list and the active scene. Game code asks for a load by build index or name; it
// happens at the end of the frame. An unknown or malformed scene is refused with one
// diagnostic and the current scene stays.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

class SceneManager {
public:
    // content/build.json: {"scenes": ["scenes/front.json", ...]}; index = build index.
    static bool LoadBuildList(const std::string& contentPath = "build.json");
    static void SetBuildList(std::vector<std::string> scenePaths);
    static const std::vector<std::string>& BuildList();
    static int sceneCountInBuildSettings();
    // Build index of a scene name ("demo") or content path; -1 when not in the list.
    static int BuildIndexOf(std::string_view nameOrPath);

    // Requests, carried out at the end of the frame.
    static void LoadScene(int buildIndex);
    static void LoadScene(std::string_view nameOrPath);

    // Immediate loads (start-up, tools, tests). False (with the one diagnostic) when refused.
    static bool LoadSceneNow(int buildIndex);
    // A build-list name, a content path, or (from the command line) a file path.
    static bool LoadSceneNow(std::string_view nameOrPath);
    static bool LoadSceneFromJson(std::string_view jsonText, std::string_view fileName, int buildIndex = -1);
    // An empty scene, for code-built test scenes.
    static Scene* CreateEmptyScene(std::string name);

    static Scene* GetActiveScene();
    static std::string lastError();

    // Frame loop: carries out a requested load.
    static void ProcessPendingLoad();
    static bool HasPendingLoad();
    static void UnloadAll();

private:
    static bool Activate(std::unique_ptr<Scene> scene);
};

}  // namespace engine
