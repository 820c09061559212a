/*
 * Keeps a list of enabled canvases and turns each one's settings into a scale, a matrix and a
 * picking ray. Enabling adds a canvas to the list and disabling or destroying removes it; the draw
 * order is computed from that list on each request. Drawing and hit testing both depend on the
 * same split: screen canvases work in pixels without a camera, world canvases in scene space with
 * one.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

BRAWLER_ENUM(engine::RenderMode, "RenderMode", ({{"ScreenSpaceOverlay", 0}, {"WorldSpace", 2}}));

namespace engine {

BRAWLER_COMPONENT(Canvas, Component) {
    r.Field("renderMode", &Canvas::renderMode);
    r.Field("referenceResolution", &Canvas::referenceResolution);
    r.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    r.Field("sortingOrder", &Canvas::sortingOrder);
    r.Field("worldCamera", &Canvas::worldCamera);
    r.Field("faceCamera", &Canvas::faceCamera);
    r.Field("dynamicPixelsPerUnit", &Canvas::dynamicPixelsPerUnit);
}

namespace {
// A function-local static, so it exists by the time the first canvas registers, whatever the order
// of static initialisation.
std::vector<Canvas*>& registry() {
    static std::vector<Canvas*> all;
    return all;
}
// Erasing an absent canvas does nothing, so OnDisable followed by OnDestroy is harmless.
void unregister(Canvas* c) { std::erase(registry(), c); }

// Sibling indexes from the scene root down; comparing two of these orders objects depth first.
std::vector<int> hierarchyKey(const GameObject* go) {
    // Collected from the object upwards, then reversed: the second child of the fourth root object
    // gathers 1, 3 and yields {3, 1}.
    std::vector<int> key;
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        int index = t->parent() ? t->GetSiblingIndex() : (go->scene() ? go->scene()->RootIndex(t) : 0);
        key.push_back(index);
    }
    std::reverse(key.begin(), key.end());
    return key;
}
}  // namespace

const std::vector<Canvas*>& Canvas::allCanvases() { return registry(); }

void Canvas::Awake() {
    RectTransform::Of(gameObject());
    // Written as a negated comparison so that NaN is rejected too; a plain "<= 0" would let it
    // through.
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f)) {
        Diag::Error("Canvas '" + transform()->Path() + "': referenceResolution must be positive; using 1920x1080");
        referenceResolution = {1920.0f, 1080.0f};
    }
    if (!(matchWidthOrHeight >= 0.0f && matchWidthOrHeight <= 1.0f)) {
        Diag::Warning("Canvas '" + transform()->Path() + "': matchWidthOrHeight outside 0..1; clamped");
        // Finite values go to the nearer end (1.5 becomes 1, -0.2 becomes 0); NaN and infinities
        // become 1, since clamp cannot repair NaN.
        matchWidthOrHeight = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 1.0f;
    }
    if (!(dynamicPixelsPerUnit > 0.0f)) {
        Diag::Warning("Canvas '" + transform()->Path() + "': dynamicPixelsPerUnit must be positive; using 1");
        dynamicPixelsPerUnit = 1.0f;
    }
}

void Canvas::OnEnable() {
    // The search keeps a canvas from being listed twice, which would make it draw and be hit
    // twice.
    if (std::find(registry().begin(), registry().end(), this) == registry().end()) registry().push_back(this);
}
void Canvas::OnDisable() { unregister(this); }
void Canvas::OnDestroy() { unregister(this); }

float Canvas::scaleFactor() const {
    if (!isScreenSpace()) return 1.0f;
    const float w = static_cast<float>(Display::width()), h = static_cast<float>(Display::height());
    // The fields are public and can change after Awake, so its fallbacks are applied again here,
    // without a diagnostic.
    const float rw = referenceResolution.x > 0.0f ? referenceResolution.x : 1920.0f;
    const float rh = referenceResolution.y > 0.0f ? referenceResolution.y : 1080.0f;
    const float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 1.0f;
    // Interpolated in log space, so matching halfway between a wide and a tall screen scales
    // each the same factor away from its reference.
    const float logW = std::log2(w / rw), logH = std::log2(h / rh);
    // With a 1920x1080 reference on a 3840x1080 screen, logW is 1 and logH is 0; match 0.5 gives
    // 2^0.5, about 1.41, while 0 gives 2 and 1 gives 1.
    return std::exp2(logW + (logH - logW) * match);
}

Vector2 Canvas::size() const {
    if (isScreenSpace()) {
        const float s = scaleFactor();
        // Dividing by the scale gives the size in canvas units: 3840x2160 at scale 2 is 1920x1080.
        return {static_cast<float>(Display::width()) / s, static_cast<float>(Display::height()) / s};
    }
    const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
    return rt ? rt->sizeDelta : Vector2(100.0f, 100.0f);
}

// Only an enabled canvas above counts, so a nested canvas becomes a root when the canvases over it
// are disabled.
bool Canvas::isRootCanvas() const {
    for (GameObject* go = gameObject()->ParentObject(); go; go = go->ParentObject())
        if (Canvas* c = go->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

Matrix4x4 Canvas::CanvasToSurfaceMatrix(const Camera* facing) const {
    const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
    const Vector2 pivot = rt ? rt->pivot : Vector2(0.5f, 0.5f);
    if (isScreenSpace()) {
        const float s = scaleFactor();
        // The offset is in screen pixels and must not be scaled: on a 1920x1080 screen a centred
        // pivot puts the canvas origin at (960, 540).
        return Matrix4x4::Translate(Vector3(static_cast<float>(Display::width()) * pivot.x,
                                            static_cast<float>(Display::height()) * pivot.y, 0.0f)) *
               Matrix4x4::Scale(Vector3(s, s, s));
    }
    const Transform* t = transform();
    // The camera's rotation replaces the canvas's own, while position and scale stay. Without a
    // camera the plain transform below is used.
    if (faceCamera)
        if (const Camera* cam = facing ? facing : eventCamera())
            return Matrix4x4::TRS(t->position(), cam->transform()->rotation(), t->lossyScale());
    return t->localToWorldMatrix();
}

bool Canvas::ScreenPointToSurfaceRay(const Vector2& screenPoint, const Camera* cam, Vector3& origin,
                                     Vector3& direction) const {
    if (isScreenSpace()) {
        origin = Vector3(screenPoint.x, screenPoint.y, 0.0f);
        direction = Vector3(0.0f, 0.0f, 1.0f);
        return true;
    }
    if (!cam) cam = eventCamera();
    if (!cam) return false;
    Ray ray = cam->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
    origin = ray.origin();
    direction = ray.direction();
    // A zero direction cannot be intersected with a plane, so it is reported as a failure.
    return direction.sqrMagnitude() > 0.0f;
}

const Camera* Canvas::eventCamera() const {
    if (isScreenSpace()) return nullptr;
    // A worldCamera that is disabled or inactive is passed over in favour of the main camera.
    if (Camera* c = worldCamera.get(); c && c->isActiveAndEnabled()) return c;
    return Camera::main();
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    struct Entry {
        Canvas* canvas;
        std::vector<int> key;
    };
    // Each key is built once before sorting, because the comparison would otherwise walk the
    // hierarchy again and again.
    std::vector<Entry> entries;
    for (Canvas* c : registry())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) entries.push_back({c, hierarchyKey(c->gameObject())});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const bool aScreen = a.canvas->isScreenSpace(), bScreen = b.canvas->isScreenSpace();
        if (aScreen != bScreen) return !aScreen;  // world canvases under screen canvases
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        // Vectors compare lexicographically, so {2} comes before {2, 0}, and that before {3}:
        // parents first, then their children, then later siblings.
        return a.key < b.key;
    });
    std::vector<Canvas*> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(e.canvas);
    return out;
}

}  // namespace engine
