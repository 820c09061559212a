#pragma once
// Walks a canvas's elements in draw order (depth first, earlier siblings first) with each
// element's layout and inherited canvas-group state worked out on the way down, so drawing and
// hit testing lay out every element once per pass.
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIElement.h"

namespace engine {


class UITraversal {
public:
    // visit(const UIElement&) for the canvas object and every active element below it that
    // has a RectTransform (a child without one ends its branch). A world canvas that faces its
    // camera faces `facing` (the camera drawing it) when given.
    template <class F>
    static void Walk(const Canvas& canvas, F&& visit, const Camera* facing = nullptr) {
        GameObject* root = canvas.gameObject();
        const RectTransform* rt = root->GetComponent<RectTransform>();
        if (!rt) return;
        UIElement e;
        e.gameObject = root;
        e.rectTransform = rt;
        e.rect = rt->rect();
        e.toSurface = canvas.CanvasToSurfaceMatrix(facing);
        e.group = CanvasGroup::Resolve(root);
        int depth = 0;
        e.depth = depth++;
        visit(static_cast<const UIElement&>(e));
        WalkChildren(e, depth, visit);
    }

private:
    template <class F>
    static void WalkChildren(const UIElement& parent, int& depth, F& visit) {
        const auto& children = parent.gameObject->transform()->children();
        for (size_t i = 0; i < children.size(); ++i) {
            GameObject* go = children[i]->gameObject();
            if (!go->activeSelf() || go->beingDestroyed) continue;
            const RectTransform* rt = go->GetComponent<RectTransform>();
            if (!rt) continue;
            UIElement e;
            e.gameObject = go;
            e.rectTransform = rt;
            Vector2 pivotInParent;
            e.rect = RectTransform::ChildRect(parent.rect, *rt, pivotInParent);
            e.toSurface = parent.toSurface * rt->ToParentMatrix(pivotInParent);
            e.group = parent.group;
            for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) e.group = g->Combine(e.group);
            e.depth = depth++;
            visit(static_cast<const UIElement&>(e));
            WalkChildren(e, depth, visit);
        }
    }
};

}  // namespace engine
