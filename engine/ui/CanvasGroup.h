#pragma once
// Fades, locks or makes click-through a whole subtree at once. Values combine down the
// hierarchy (alphas multiply, interactable and blocksRaycasts must hold on every group above)
// up to a group that ignores its parents.
#include "engine/scene/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;           // 0..1, multiplies every graphic below
    bool interactable = true;     // false: buttons and sliders below ignore pointers
    bool blocksRaycasts = true;   // false: pointers pass through the graphics below
    bool ignoreParentGroups = false;

    // The combined values at an object (its own groups and those above it).
    struct Inherited {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Inherited Resolve(const GameObject* go);
    // Folds this group into what its parents gave.
    Inherited Combine(const Inherited& parent) const;
    float clampedAlpha() const;
};

}  // namespace engine
