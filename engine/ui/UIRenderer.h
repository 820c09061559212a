#pragma once
// The user interface's pass of frame phase 8, after the scene's cameras: every enabled root
// canvas, world canvases first, then screen canvases by sortingOrder, each in hierarchy order,
// as one draw list of batches (one per run of the same atlas and projection). The list is
// built on the CPU, so headless tests can read exactly what would be drawn; it is built only
// when a backend will draw it or someone asks.
#include "engine/scene/EngineSystem.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

class UIRenderBackend;

class UIRenderer final : public EngineSystem {
public:
    static UIRenderer& Get();
    static void Install();
    static void Uninstall();

    static void BuildDrawList(UIDrawList& out);

    void SetBackend(UIRenderBackend* backend) { backend_ = backend; }
    bool hasBackend() const { return backend_ != nullptr; }
    const UIDrawList& lastDrawList() const { return list_; }

    const char* SystemName() const override { return "ui.render"; }
    int Priority() const override { return 100; }  // after the scene renderer (0)
    void Render() override;

private:
    static void BuildOnce(UIDrawList& out);
    UIRenderBackend* backend_ = nullptr;
    UIDrawList list_;
};

}  // namespace engine
