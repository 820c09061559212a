/*
 * Turns a sprite or a flat colour into triangles for the frame's draw list. Reflection fills the
 * fields, Awake brings the stored fill into range, and PopulateMesh reads them without changing
 * the component. It picks a texture and a region of it, sets the list's state, then adds geometry
 * in fractions 0..1 of the rectangle. A partial fill uses the same fractions for position and
 * texture, so it crops the picture and does not squeeze it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/BuiltinTextures.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIMeshContext.h"

BRAWLER_ENUM(engine::Image::Type, "ImageType", ({{"Simple", 0}, {"Sliced", 1}, {"Filled", 3}}));
BRAWLER_ENUM(engine::Image::FillMethod, "FillMethod", ({{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 4}}));

namespace engine {

BRAWLER_COMPONENT(Image, Graphic) { Image::Reflect(r); }

void Image::Reflect(TypeBuilder<Image>& r) {
    r.Field("sprite", &Image::sprite);
    r.Field("type", &Image::type);
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillOrigin", &Image::fillOrigin);
    r.Field("fillClockwise", &Image::fillClockwise);
    r.Field("fillCenter", &Image::fillCenter);
    r.Field("fillAmount", &Image::fillAmount_);
}

void Image::Awake() {
    // This override replaces the base Awake, so the RectTransform::Of call there runs only if made
    // from here.
    Graphic::Awake();
    // Scene data writes the stored value directly; bring it into range once, with a word.
    if (!(fillAmount_ >= 0.0f && fillAmount_ <= 1.0f)) {
        Diag::Warning("Image '" + transform()->Path() + "': fillAmount " + std::to_string(fillAmount_) +
                      " outside 0..1; clamped");
        // The negated test above also catches NaN. 1.7 becomes 1 and -0.2 becomes 0, while NaN and
        // the infinities become 1, a full image.
        fillAmount_ = std::isfinite(fillAmount_) ? std::clamp(fillAmount_, 0.0f, 1.0f) : 1.0f;
    }
}

// Clamps again on reading, since reflection can write the field without SetFillAmount; the
// fallback of 1 matches Awake.
float Image::fillAmount() const {
    return std::isfinite(fillAmount_) ? std::clamp(fillAmount_, 0.0f, 1.0f) : 1.0f;
}

void Image::SetFillAmount(float amount) {
    if (std::isnan(amount)) {
        Diag::Error("Image '" + (gameObject() ? transform()->Path() : std::string("?")) +
                    "': fillAmount set to NaN; kept " + std::to_string(fillAmount_));
        return;
    }
    // Infinities are accepted here and end up as 0 or 1.
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetSprite(std::shared_ptr<Sprite> s, std::string path) {
    sprite.asset = std::move(s);
    sprite.path = std::move(path);
}

namespace {

// Places fractions of the rectangle on the surface and in the texture. It keeps a reference to
// ctx, so it must not outlive the PopulateMesh call.
struct Mapper {
    const UIMeshContext& ctx;
    Rect uv;
    uint32_t color;
    // A local point and its texture coordinate from fractions of the rectangle.
    Vector3 P(float fx, float fy) const {
        return ctx.toSurface.MultiplyPoint3x4(
            Vector3(ctx.rect.x + ctx.rect.width * fx, ctx.rect.y + ctx.rect.height * fy, 0.0f));
    }
    Vector2 T(float fx, float fy) const { return {uv.x + uv.width * fx, uv.y + uv.height * fy}; }
    void Quad(float fx0, float fy0, float fx1, float fy1) const {
        Vector3 p[4] = {P(fx0, fy0), P(fx0, fy1), P(fx1, fy1), P(fx1, fy0)};
        Vector2 t[4] = {T(fx0, fy0), T(fx0, fy1), T(fx1, fy1), T(fx1, fy0)};
        ctx.list->AddQuad(p, t, color);
    }
};

// The rectangle seen as the square [-1, 1]^2: where a ray from the centre at angle a leaves it.
Vector2 squareEdge(float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    const float dx = std::cos(r), dy = std::sin(r);
    // Dividing by the larger component puts that one at 1 or -1: 45 degrees gives (1, 1), 0
    // degrees gives (1, 0).
    const float m = std::max(std::fabs(dx), std::fabs(dy));
    return {dx / m, dy / m};
}

}  // namespace

void Image::PopulateMesh(const UIMeshContext& ctx) const {
    // Zero sizes must leave here because the slicing below divides by width and height. A negative
    // size passes and draws mirrored.
    if (ctx.rect.width == 0.0f || ctx.rect.height == 0.0f) return;
    const Color c = FinalColor(ctx.alpha);
    if (c.a <= 0.0f) return;
    const Sprite* s = sprite.get();
    std::shared_ptr<Texture> tex;
    Rect uv(0, 0, 1, 1);
    if (s && s->texture) {
        tex = s->texture, uv = s->uvRect();
    } else if (static const std::shared_ptr<Font> font = Font::Default(); font) {
        // Plain rectangles sample the glyph atlas's white block, so they batch with text.
        tex = font->atlas();
        // Read on each call, as an atlas resize makes earlier coordinates stale. The zero-sized
        // region keeps every corner on this one point.
        const Vector2 w = font->WhiteUV();
        uv = Rect(w.x, w.y, 0, 0);
    } else {
        // The font is looked up once and the result kept, so after a null every later plain
        // rectangle comes here.
        tex = BuiltinTextures::White();
    }
    ctx.list->SetState(tex, ctx.viewProjection, ctx.worldSpace);
    Mapper m{ctx, uv, UIDrawList::PackColor(c)};

    if (type == Type::Sliced && s && s->texture && s->hasBorder()) {
        // Borders are sprite pixels, one canvas unit each; a rectangle too small for them
        // shrinks them evenly so the corners never overlap.
        const float w = std::fabs(ctx.rect.width), h = std::fabs(ctx.rect.height);
        float l = s->border.x, b = s->border.y, r = s->border.z, t = s->border.w;
        // Width 30 with borders 20 and 20 gives k = 0.75 and 15 each; the middle column is then
        // empty and skipped below.
        if (l + r > w && l + r > 0) { const float k = w / (l + r); l *= k, r *= k; }
        if (b + t > h && b + t > 0) { const float k = h / (b + t); b *= k, t *= k; }
        const float fx[4] = {0.0f, l / w, 1.0f - r / w, 1.0f};
        const float fy[4] = {0.0f, b / h, 1.0f - t / h, 1.0f};
        const float sw = s->rect.width, sh = s->rect.height;
        // Texture cuts use the unshrunk border, so a shrunk corner still shows its whole artwork,
        // scaled down.
        const float ux[4] = {0.0f, s->border.x / sw, 1.0f - s->border.z / sw, 1.0f};
        const float uy[4] = {0.0f, s->border.y / sh, 1.0f - s->border.w / sh, 1.0f};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (i == 1 && j == 1 && !fillCenter) continue;
                if (fx[i + 1] <= fx[i] || fy[j + 1] <= fy[j]) continue;
                Vector3 p[4] = {m.P(fx[i], fy[j]), m.P(fx[i], fy[j + 1]), m.P(fx[i + 1], fy[j + 1]), m.P(fx[i + 1], fy[j])};
                Vector2 tc[4] = {m.T(ux[i], uy[j]), m.T(ux[i], uy[j + 1]), m.T(ux[i + 1], uy[j + 1]), m.T(ux[i + 1], uy[j])};
                ctx.list->AddQuad(p, tc, m.color);
            }
        return;
    }

    if (type != Type::Filled) {
        m.Quad(0, 0, 1, 1);
        return;
    }
    const float f = fillAmount();
    if (f <= 0.0f) return;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            // With f = 0.25, origin 1 covers x from 0.75 to 1; any other origin starts at the
            // left.
            if (fillOrigin == 1) m.Quad(1.0f - f, 0, 1, 1);
            else m.Quad(0, 0, f, 1);
            return;
        case FillMethod::Vertical:
            if (fillOrigin == 1) m.Quad(0, 1.0f - f, 1, 1);
            else m.Quad(0, 0, 1, f);
            return;
        case FillMethod::Radial360: {
            if (f >= 1.0f) {
                m.Quad(0, 0, 1, 1);
                return;
            }
            static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
            const float a0 = kStart[std::clamp(fillOrigin, 0, 3)];
            const float dir = fillClockwise ? -1.0f : 1.0f;
            const float sweep = 360.0f * f;
            // The boundary from the start ray to the end ray: the two ray exits and every corner
            // of the square the sweep passes.
            std::array<Vector2, 6> pts;
            int n = 0;
            pts[static_cast<size_t>(n++)] = squareEdge(a0);
            std::array<float, 4> cornerOffsets{};
            int nc = 0;
            for (int k = 0; k < 4; ++k) {
                const float corner = 45.0f + 90.0f * static_cast<float>(k);
                // Degrees from the start ray to this corner in the fill direction. fmod keeps the
                // sign of its dividend, so negatives are lifted by 360: clockwise from the bottom,
                // corner 45 gives -135, then 225.
                float o = std::fmod((corner - a0) * dir, 360.0f);
                if (o < 0.0f) o += 360.0f;
                if (o > 0.0f && o < sweep) cornerOffsets[static_cast<size_t>(nc++)] = o;
            }
            // At most four: an insertion sort keeps the optimiser's bounds checks quiet.
            for (int a = 1; a < nc; ++a)
                for (int b = a; b > 0 && cornerOffsets[static_cast<size_t>(b)] < cornerOffsets[static_cast<size_t>(b - 1)]; --b)
                    std::swap(cornerOffsets[static_cast<size_t>(b)], cornerOffsets[static_cast<size_t>(b - 1)]);
            // Half a clockwise fill from the bottom has sweep 180 and finds offsets 135 and 45, in
            // that order. Sorted, they give bottom, bottom-left, top-left and top, so the left
            // half is drawn; unsorted, the outline would cross itself.
            for (int k = 0; k < nc; ++k) pts[static_cast<size_t>(n++)] = squareEdge(a0 + dir * cornerOffsets[static_cast<size_t>(k)]);
            pts[static_cast<size_t>(n++)] = squareEdge(a0 + dir * sweep);
            auto frac = [](const Vector2& q) { return Vector2(q.x * 0.5f + 0.5f, q.y * 0.5f + 0.5f); };
            // A fan around the centre: the first boundary point only sets prev, so n points make n
            // - 1 triangles.
            const uint32_t centre = ctx.list->AddVertex(m.P(0.5f, 0.5f), m.T(0.5f, 0.5f), m.color);
            uint32_t prev = 0;
            for (int k = 0; k < n; ++k) {
                const Vector2 q = frac(pts[static_cast<size_t>(k)]);
                const uint32_t v = ctx.list->AddVertex(m.P(q.x, q.y), m.T(q.x, q.y), m.color);
                if (k > 0) ctx.list->AddTriangle(centre, prev, v);
                prev = v;
            }
            return;
        }
    }
}

}  // namespace engine
