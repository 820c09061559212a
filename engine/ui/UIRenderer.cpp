/*
 * Builds the draw lists for screen and world canvases and passes them to the attached backend.
 * Both builders run BuildOnce, which walks the chosen canvases and lets their enabled graphics
 * append triangles, and repeat it if the glyph atlas changed meanwhile. Screen canvases are drawn
 * from Render, world canvases from DrawInCamera, with a separate list for each.
 */
#include "engine/ui/UIRenderer.h"

#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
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

// The one instance is registered twice, as a frame system and as a camera pass hook; Uninstall
// undoes both in reverse.
void UIRenderer::Install() {
    FrameLoop::AddSystem(&Get());
    Renderer::AddCameraPassHook(&Get());
}

void UIRenderer::Uninstall() {
    Renderer::RemoveCameraPassHook(&Get());
    FrameLoop::RemoveSystem(&Get());
}

void UIRenderer::Render() {
    if (!backend_) return;
    BuildDrawList(list_);
    backend_->Draw(list_, Display::outputWidth(), Display::outputHeight());
}

void UIRenderer::DrawInCamera(const Camera& camera, int sceneWidth, int sceneHeight) {
    if (!backend_) return;
    BuildWorldDrawList(camera, worldList_);
    backend_->DrawInScene(worldList_, sceneWidth, sceneHeight);
}

void UIRenderer::BuildDrawList(UIDrawList& out) {
    // A glyph atlas that grows mid-build leaves the texture coordinates written before it stale;
    // the build then runs again (the atlas only grows a few times in a run).
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint64_t generation = Font::atlasGeneration();
        BuildOnce(out, nullptr, [](const Canvas& c) { return c.isScreenSpace(); });
        if (Font::atlasGeneration() == generation) return;
    }
}

void UIRenderer::BuildWorldDrawList(const Camera& camera, UIDrawList& out) {
    auto seen = [&camera](const Canvas& c) {
        return !c.isScreenSpace() && camera.cullingMask.Contains(c.gameObject()->layer());
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint64_t generation = Font::atlasGeneration();
        BuildOnce(out, &camera, seen);
        if (Font::atlasGeneration() == generation) return;
    }
}

// camera may be null only when select turns away world canvases, since their projection is read
// from it.
template <class Select>
void UIRenderer::BuildOnce(UIDrawList& out, const Camera* camera, Select&& select) {
    out.Clear();
    const float w = static_cast<float>(Display::width()), h = static_cast<float>(Display::height());
    // Rotated elements may leave the z = 0 plane; keep them inside the clip volume.
    const Matrix4x4 screenProjection = Matrix4x4::Ortho(0.0f, w, 0.0f, h, -100000.0f, 100000.0f);
    for (const Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        if (!select(*canvas)) continue;
        UIMeshContext ctx;
        ctx.list = &out;
        ctx.worldSpace = !canvas->isScreenSpace();
        ctx.viewProjection = ctx.worldSpace ? camera->viewProjectionMatrix() : screenProjection;
        UITraversal::Walk(
            *canvas,
            [&](const UIElement& e) {
                // Skips this element's graphics but not its children, which are visited with their
                // own combined group state.
                if (e.group.alpha <= 0.0f) return;
                for (auto& c : e.gameObject->components()) {
                    auto* g = dynamic_cast<const Graphic*>(c.get());
                    if (!g || g->life().destroyed || !g->enabled()) continue;
                    ctx.rect = e.rect;
                    ctx.toSurface = e.toSurface;
                    ctx.alpha = e.group.alpha;
                    // The length of the matrix's first column is the number of surface pixels per
                    // local x unit, whatever the rotation: a quarter turn at scale 1.5 has the
                    // column (0, 1.5, 0), so 1.5. World surfaces are not measured in pixels, so
                    // the canvas supplies the density.
                    ctx.pixelsPerUnit = ctx.worldSpace ? canvas->dynamicPixelsPerUnit
                                                       : Vector3(e.toSurface(0, 0), e.toSurface(1, 0), e.toSurface(2, 0)).magnitude();
                    g->PopulateMesh(ctx);
                }
            },
            camera);
    }
}

}  // namespace engine
