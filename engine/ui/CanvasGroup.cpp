/*
 * Folds the fade, interaction and raycast settings of nested groups into one result, starting at
 * the root object and working down.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

BRAWLER_COMPONENT(CanvasGroup, Component) {
    r.Field("alpha", &CanvasGroup::alpha);
    r.Field("interactable", &CanvasGroup::interactable);
    r.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    r.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

float CanvasGroup::clampedAlpha() const { return std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f; }

CanvasGroup::Inherited CanvasGroup::Combine(const Inherited& parent) const {
    // A disabled group is transparent to the fold, even if it ignores parents.
    if (!enabled()) return parent;
    // The fresh value is neutral: alpha 1, both flags true.
    Inherited base = ignoreParentGroups ? Inherited{} : parent;
    return {base.alpha * clampedAlpha(), base.interactable && interactable, base.blocksRaycasts && blocksRaycasts};
}

CanvasGroup::Inherited CanvasGroup::Resolve(const GameObject* go) {
    if (!go) return {};
    // Parents resolve first, so an ignoring group can discard them; alphas 0.5 and 0.5 give 0.25.
    Inherited above = Resolve(go->ParentObject());
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) above = g->Combine(above);
    return above;
}

}  // namespace engine
