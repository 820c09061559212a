#pragma once
// Builds object trees from scene and prefab JSON in two passes: first every object and
// component, then every field (so references can point anywhere in the file). Nothing is
// woken here; a failure anywhere discards everything built so far.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class GameObject;
class Scene;
class Transform;

class SceneLoader {
public:
    // Far above any real scene; past them a file is refused rather than risk the stack.
    static constexpr int kMaxJsonDepth = 25000;    // nested lists and objects anywhere in a file
    static constexpr int kMaxObjectDepth = 10000;  // levels of "children" below a root object
    static constexpr int kMaxPrefabNesting = 32;   // prefabs loading prefabs, one inside the other

    // A whole scene, not yet live. Null with the message in error.
    static std::unique_ptr<Scene> LoadScene(std::string_view jsonText, std::string_view fileName, int buildIndex,
                                            std::string& error);
    // A prefab's template tree (detached objects; the first is the root). False with the message.
    static bool LoadTemplate(std::string_view jsonText, std::string_view fileName,
                             std::vector<std::unique_ptr<GameObject>>& objects, std::string& error);
};

}  // namespace engine
