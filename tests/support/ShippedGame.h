#pragma once
// The shipped game installed in a test process as the executable installs it (project settings,
// the build list, every engine module, an empty preference store in the given data folder), and
// taken down again so the next test starts from nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Display.h"
#include "engine/scene/SceneModule.h"
#include "engine/storage/PreferenceStore.h"

namespace test {

// Fatal failures stop the caller's set-up through HasFatalFailure().
inline void InstallShippedGame(const engine::EngineConfig& config) {
    engine::Application::SetConfig(config);
    if (auto file = engine::Content::Resolve("project.json")) {
        ASSERT_TRUE(engine::ProjectSettings::LoadFromFile(*file));
    }
    ASSERT_TRUE(engine::SceneManager::LoadBuildList());
    ASSERT_TRUE(engine::ModuleRegistry::InstallAll(config));
    engine::PreferenceStore::DeleteAll();
}

inline void UninstallShippedGame(const std::filesystem::path& scratch) {
    engine::SceneManager::UnloadAll();
    engine::PreferenceStore::DeleteAll();
    engine::ModuleRegistry::ShutdownAll();
    engine::Application::SetConfig({});
    engine::Display::ResetForTests();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

}  // namespace test
