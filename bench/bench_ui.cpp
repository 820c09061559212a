// The user interface's per-frame CPU cost on a touch HUD: building the draw list (layout,
// images, text) and one pointer dispatch with two thumbs down.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Display.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"

namespace {

using namespace engine;

class BenchPointers final : public PointerSource {
public:
    std::vector<PointerState> states;
    void Read(std::vector<PointerState>& out) override { out = states; }
};

// 12 buttons with labels, a stick, two look fields, a health bar, a radial timer, a countdown
// text and four texts of weapon data: roughly the play HUD.
struct Hud {
    Hud() {
        LogRouter::SetEchoToStderr(false);
        FrameLoop::ResetForTests();
        Display::SetOutputSize(2340, 1080);
        SceneManager::CreateEmptyScene("bench");
        GameObject* root = GameObject::Create("Canvas");
        RectTransform::Of(root);
        root->AddComponent<Canvas>();
        auto rect = [&](const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
            GameObject* go = GameObject::Create(name, parent->transform());
            auto* rt = RectTransform::Of(go);
            rt->anchoredPosition = pos, rt->sizeDelta = size;
            return go;
        };
        for (int i = 0; i < 12; ++i) {
            GameObject* b = rect("Button", root, {400.0f + 120.0f * static_cast<float>(i % 4), -300.0f + 120.0f * static_cast<float>(i / 4)}, {100, 100});
            b->AddComponent<Image>();
            b->AddComponent<Button>();
            GameObject* l = rect("Label", b, {0, 0}, {100, 40});
            auto* t = l->AddComponent<Text>();
            t->text = "Fire", t->fontSize = 28, t->alignment = TextAnchor::MiddleCenter;
        }
        rect("Stick", root, {-700, -300}, {300, 300})->AddComponent<Image>();
        rect("Look", root, {500, 0}, {900, 1080})->AddComponent<Image>()->color.a = 0;
        auto* bar = rect("Health", root, {-600, 480}, {500, 40})->AddComponent<Image>();
        bar->type = Image::Type::Filled, bar->SetFillAmount(0.7f);
        auto* timer = rect("Timer", root, {0, 480}, {80, 80})->AddComponent<Image>();
        timer->type = Image::Type::Filled, timer->fillMethod = Image::FillMethod::Radial360, timer->SetFillAmount(0.4f);
        for (const char* s : {"02:45", "AK-47", "30/120", "Pick up weapon", "Objective: reach the gas station"}) {
            auto* t = rect("Info", root, {0, 400}, {900, 60})->AddComponent<Text>();
            t->text = s, t->fontSize = 40;
        }
        EventSystem::Get().SetPointerSource(&pointers);
        pointers.states = {PointerState{0, {300, 240}, false, true, false, false},
                           PointerState{1, {1800, 600}, false, true, false, false}};
    }
    ~Hud() {
        EventSystem::Get().SetPointerSource(nullptr);
        EventSystem::Get().Reset();
        FrameLoop::ResetForTests();
    }
    BenchPointers pointers;
};

void BM_UIDrawList_Hud(benchmark::State& state) {
    Hud hud;
    UIDrawList list;
    UIRenderer::BuildDrawList(list);  // glyphs rasterised once, outside the timing
    for (auto _ : state) {
        UIRenderer::BuildDrawList(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["triangles"] = static_cast<double>(list.triangleCount());
    state.counters["batches"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_UIDrawList_Hud);

void BM_UIPointerDispatch_TwoThumbsHeld(benchmark::State& state) {
    Hud hud;
    EventSystem& es = EventSystem::Get();
    for (auto _ : state) es.Process();
}
BENCHMARK(BM_UIPointerDispatch_TwoThumbsHeld);

void BM_UIRaycast_Hud(benchmark::State& state) {
    Hud hud;
    std::vector<RaycastResult> hits;
    for (auto _ : state) {
        EventSystem::RaycastAll({1800, 600}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_UIRaycast_Hud);

}  // namespace
