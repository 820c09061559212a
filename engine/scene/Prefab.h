#pragma once
// A template object tree loaded from content/prefabs/*.json. It is validated completely when
// loaded; instantiating clones it into the active scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Assets.h"

namespace engine {

class GameObject;
class Transform;

class Prefab {
public:
    std::string path;                                  // content path
    std::vector<std::unique_ptr<GameObject>> objects;  // the template; objects[0] is the root
    GameObject* root() const { return objects.empty() ? nullptr : objects.front().get(); }

    ~Prefab();

    // From JSON text (tests and tools); null with a diagnostic.
    static std::shared_ptr<Prefab> FromJson(std::string_view jsonText, std::string_view fileName);
};

using PrefabRef = AssetRef<Prefab>;

// Clones an object (and its children) into the active scene. References between objects of the
// clone point into the clone; references to anything else keep their target. Without a parent
// the clone is a root object. The clone wakes at once when it is active.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const PrefabRef& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const PrefabRef& prefab, Transform* parent = nullptr);

// The clone machinery (the scene loader uses it for prefab instances): copies the subtree as
// detached objects, not woken. Null (with a diagnostic) when a component cannot be cloned.
std::vector<std::unique_ptr<GameObject>> CloneTree(GameObject* original, std::string* error = nullptr);

}  // namespace engine
