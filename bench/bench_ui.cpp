// The user interface's per-frame CPU cost on a touch HUD: building the draw list (layout,
// images, text) and one pointer dispatch with two thumbs held on the stick and the look field,
// both moving, so every frame delivers two drags.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// A stick or look field as far as dispatch goes: takes the press, follows every pixel.
class BenchThumbArea : public Component, public IPointerDownHandler, public IDragHandler {
public:
    int presses = 0, drags = 0;
    void OnPointerDown(const PointerEventData&) override { ++presses; }
    void OnDrag(const PointerEventData&) override { ++drags; }
    bool UseDragThreshold() const override { return false; }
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
        GameObject* stickArea = rect("Stick", root, {-700, -300}, {300, 300});
        stickArea->AddComponent<Image>();
        stick = stickArea->AddComponent<BenchThumbArea>();
        GameObject* lookArea = rect("Look", root, {500, 0}, {900, 1080});
        lookArea->AddComponent<Image>()->color.a = 0;
        look = lookArea->AddComponent<BenchThumbArea>();
        auto* bar = rect("Health", root, {-600, 480}, {500, 40})->AddComponent<Image>();
        bar->type = Image::Type::Filled, bar->SetFillAmount(0.7f);
        auto* timer = rect("Timer", root, {0, 480}, {80, 80})->AddComponent<Image>();
        timer->type = Image::Type::Filled, timer->fillMethod = Image::FillMethod::Radial360, timer->SetFillAmount(0.4f);
        for (const char* s : {"02:45", "AK-47", "30/120", "Pick up weapon", "Objective: reach the gas station"}) {
            auto* t = rect("Info", root, {0, 400}, {900, 60})->AddComponent<Text>();
            t->text = s, t->fontSize = 40;
        }
        EventSystem::Get().SetPointerSource(&pointers);
        // Screen centre (1170, 540): the stick spans x 320..620, y 90..390; the look field
        // x 1220..2120. Both thumbs go down in one frame, then stay down.
        pointers.states = {PointerState{0, {470, 240}, true, true, false, false},
                           PointerState{1, {1800, 600}, true, true, false, false}};
        EventSystem::Get().Process();
        for (auto& p : pointers.states) p.pressed = false;
    }
    // The thumbs move a little every frame, as thumbs on a phone do.
    void Wiggle(int frame) {
        float d = static_cast<float>(frame % 8) - 4.f;
        pointers.states[0].position = {470 + d, 240 - d};
        pointers.states[1].position = {1800 - 2 * d, 600 + d};
    }
    ~Hud() {
        EventSystem::Get().SetPointerSource(nullptr);
        EventSystem::Get().Reset();
        FrameLoop::ResetForTests();
    }
    BenchPointers pointers;
    BenchThumbArea* stick = nullptr;
    BenchThumbArea* look = nullptr;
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
    if (hud.stick->presses != 1 || hud.look->presses != 1 || es.pressedPointerCount() != 2) {
        state.SkipWithError("the thumbs did not press the stick and the look field");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        hud.Wiggle(++frame);
        es.Process();
    }
    state.counters["drags/frame"] = static_cast<double>(hud.stick->drags + hud.look->drags) /
                                    static_cast<double>(std::max<int64_t>(1, state.iterations()));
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
