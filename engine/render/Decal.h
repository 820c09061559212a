#pragma once
// A flat mark laid on a surface (bullet holes, scorch marks): a square in the object's local XY
// plane, seen from both sides, pulled toward the viewer in depth so it never fights the wall.
// Place it at the hit point with its Z axis along the surface normal. Only the newest
// `maxDecals` are drawn; the game destroys old ones as it likes.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class Decal : public Component {
public:
    Vector2 size{0.15f, 0.15f};   // m
    Color color = Color::white(); // tint; alpha fades it
    AssetRef<Texture> texture;    // none = "builtin/bullethole"
    float lifetime = 0.0f;        // s before fading starts; 0 = stays
    float fadeDuration = 1.0f;    // s of fading after the lifetime

    static inline int maxDecals = 256;
    static const std::vector<Decal*>& all();
    // 0..1 opacity now.
    float opacity() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override { age_ += dtForAge(); }

private:
    static float dtForAge();
    float age_ = 0.0f;  // s since enabled
};

}  // namespace engine
