#pragma once
// Lookups in the active scene, as game code uses them. Active objects only unless stated;
// scene order is depth first from the roots.
#include <string_view>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    Scene* s = SceneManager::GetActiveScene();
    return s ? s->FindObjectOfType<T>(includeInactive) : nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    Scene* s = SceneManager::GetActiveScene();
    return s ? s->FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}

inline GameObject* FindGameObject(std::string_view nameOrPath) {
    Scene* s = SceneManager::GetActiveScene();
    return s ? s->Find(nameOrPath) : nullptr;
}

inline GameObject* FindWithTag(std::string_view tag) {
    Scene* s = SceneManager::GetActiveScene();
    return s ? s->FindWithTag(tag) : nullptr;
}

inline std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
    Scene* s = SceneManager::GetActiveScene();
    return s ? s->FindGameObjectsWithTag(tag) : std::vector<GameObject*>{};
}

}  // namespace engine
