#pragma once
// A scene fixture with the UI event system in the frame, pointers scripted by id, and helpers
// that build canvases and elements in code.
#include <map>
#include <vector>

#include "engine/render/Display.h"
#include "engine/ui/UI.h"
#include "support/SceneFixture.h"

namespace test {

// Pointers scripted frame by frame: Down / Move / Up queue a change, the next dispatch reads it.
class ScriptedPointers final : public engine::PointerSource {
public:
    void Down(int id, engine::Vector2 p) { auto& s = state_[id]; s.id = id, s.position = p, s.pressed = true, s.held = true; }
    void Move(int id, engine::Vector2 p) { state_[id].position = p; }
    void Up(int id) { auto& s = state_[id]; s.released = true, s.held = false; }
    void Cancel(int id) { Up(id), state_[id].canceled = true; }
    void Read(std::vector<engine::PointerState>& out) override {
        out.clear();
        for (auto& [id, s] : state_) out.push_back(s);
        // Went-down and went-up last one frame; a released pointer leaves the list.
        for (auto it = state_.begin(); it != state_.end();) {
            it->second.pressed = false;
            if (it->second.released) it = state_.erase(it);
            else ++it;
        }
    }

private:
    std::map<int, engine::PointerState> state_;
};

class UIFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Display::ResetForTests();
        SetScreen(1920, 1080);
        engine::EventSystem::Install();
        engine::EventSystem::Get().SetPointerSource(&pointers);
    }
    void TearDown() override {
        engine::EventSystem::Get().SetPointerSource(nullptr);
        engine::EventSystem::Uninstall();
        SceneFixture::TearDown();
        engine::Display::ResetForTests();
    }
    static void SetScreen(int w, int h) {
        engine::Display::ClearScreenSize();
        engine::Display::SetOutputSize(w, h);
    }

    engine::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        engine::GameObject* go = Make(name);
        engine::RectTransform::Of(go);
        auto* c = go->AddComponent<engine::Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }
    // An element under parent with anchors, pivot, position and size (canvas units).
    engine::RectTransform* MakeRect(const std::string& name, engine::GameObject* parent, engine::Vector2 anchorMin,
                                    engine::Vector2 anchorMax, engine::Vector2 pivot, engine::Vector2 pos,
                                    engine::Vector2 size) {
        engine::GameObject* go = Make(name, parent->transform());
        auto* rt = engine::RectTransform::Of(go);
        rt->anchorMin = anchorMin, rt->anchorMax = anchorMax, rt->pivot = pivot;
        rt->anchoredPosition = pos, rt->sizeDelta = size;
        return rt;
    }
    // A centred element of the given size at a position from the canvas centre, with an image.
    engine::Image* MakeImage(const std::string& name, engine::GameObject* parent, engine::Vector2 pos,
                             engine::Vector2 size) {
        auto* rt = MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
        return rt->gameObject()->AddComponent<engine::Image>();
    }

    ScriptedPointers pointers;
};

}  // namespace test
