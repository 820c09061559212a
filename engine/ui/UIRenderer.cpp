#include "engine/ui/UIRenderer.h"

#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/scene/FrameLoop.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIMeshContext.h"
#include "engine/ui/UIRenderBackend.h"
#include "engine/ui/UITraversal.h"

namespace engine {

UIRenderer& UIRenderer::Get() {
    static UIRenderer r;
    return r;
}

void UIRenderer::Install() { FrameLoop::AddSystem(&Get()); }
void UIRenderer::Uninstall() { FrameLoop::RemoveSystem(&Get()); }

void UIRenderer::Render() {
    if (!backend_) return;
    BuildDrawList(list_);
    backend_->Draw(list_, Display::outputWidth(), Display::outputHeight());
}

void UIRenderer::BuildDrawList(UIDrawList& out) {
    // A glyph atlas that grows mid-build leaves the texture coordinates written before it stale;
    // the build then runs again (the atlas only grows a few times in a run).
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint64_t generation = Font::atlasGeneration();
        BuildOnce(out);
        if (Font::atlasGeneration() == generation) return;
    }
}

void UIRenderer::BuildOnce(UIDrawList& out) {
    out.Clear();
    const float w = static_cast<float>(Display::width()), h = static_cast<float>(Display::height());
    // Rotated elements may leave the z = 0 plane; keep them inside the clip volume.
    const Matrix4x4 screenProjection = Matrix4x4::Ortho(0.0f, w, 0.0f, h, -100000.0f, 100000.0f);
    for (const Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        UIMeshContext ctx;
        ctx.list = &out;
        ctx.worldSpace = !canvas->isScreenSpace();
        if (ctx.worldSpace) {
            const Camera* cam = canvas->eventCamera();
            if (!cam) continue;
            ctx.viewProjection = cam->viewProjectionMatrix();
        } else {
            ctx.viewProjection = screenProjection;
        }
        UITraversal::Walk(*canvas, [&](const UIElement& e) {
            if (e.group.alpha <= 0.0f) return;
            for (auto& c : e.gameObject->components()) {
                auto* g = dynamic_cast<const Graphic*>(c.get());
                if (!g || g->life().destroyed || !g->enabled()) continue;
                ctx.rect = e.rect;
                ctx.toSurface = e.toSurface;
                ctx.alpha = e.group.alpha;
                ctx.pixelsPerUnit = ctx.worldSpace ? canvas->dynamicPixelsPerUnit
                                                   : Vector3(e.toSurface(0, 0), e.toSurface(1, 0), e.toSurface(2, 0)).magnitude();
                g->PopulateMesh(ctx);
            }
        });
    }
}

}  // namespace engine
