#pragma once
// A scene built in code or from JSON text, stepped frame by frame at a fixed real time, with
// the game log and diagnostics captured.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneModule.h"

namespace test {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::LogRouter::SetEchoToStderr(false);
        engine::FrameLoop::ResetForTests();
        engine::Random::InitState(1);
        scene = engine::SceneManager::CreateEmptyScene("test");
    }
    void TearDown() override {
        engine::FrameLoop::ResetForTests();
        engine::LogRouter::SetEchoToStderr(true);
    }

    void Step(int frames = 1, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i) engine::FrameLoop::RunFrame(seconds);
    }
    // Loads a scene from text; the scene pointer follows the active scene.
    bool Load(const std::string& json, const std::string& file = "test.json") {
        bool ok = engine::SceneManager::LoadSceneFromJson(json, file);
        scene = engine::SceneManager::GetActiveScene();
        return ok;
    }
    engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr) {
        return engine::GameObject::Create(name, parent);
    }

    engine::Scene* scene = nullptr;
    engine::LogCapture log;
};

}  // namespace test
