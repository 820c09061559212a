#pragma once
// A sprite (or plain colour) stretched over the element's rectangle: simple, nine-sliced by
// the sprite's border, or filled part-way (health and loading bars, radial timers).
#include "engine/scene/Assets.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };

    AssetRef<Sprite> sprite;          // content path; none = a plain rectangle of color
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;        // Radial360
    bool fillCenter = true;           // Sliced: draw the middle cell

    // 0..1 of the fill; writes outside the range are clamped (NaN is refused with a diagnostic).
    float fillAmount() const;
    void SetFillAmount(float amount);
    // Replaces the sprite from code (the path is kept for the dump).
    void SetSprite(std::shared_ptr<Sprite> s, std::string path = "");

    void PopulateMesh(const UIMeshContext& ctx) const override;
    void Awake() override;

    static void Reflect(TypeBuilder<Image>& r);

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
