#pragma once
// Places interface objects from their RectTransforms, parent rectangle to child rectangle.
//
// For a child with anchors (amin, amax), pivot p, anchored position ap and size delta sd inside
// a parent rectangle P (in the parent's own space):
//   anchor box  = P.min + amin * P.size  ..  P.min + amax * P.size
//   size        = anchor box size + sd
//   pivot point = anchor box min + anchor box size * p + ap     (the child's local position)
// The child's own rectangle has its pivot at the origin. The canvas root's rectangle is the
// logical screen, 540 x 960 from (0, 0). An object without a RectTransform passes its parent's
// rectangle through unchanged (seen from its own position). A Transform moved since the last
// layout (a tween, game code) moves the anchored position with it. Inactive objects below the
// object laid out keep their last placement (nothing draws or hits them) until they show; one
// never placed is placed once.
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Affine2.h"

namespace eng {

class UiCanvas;
class UiGridLayout;

class UiLayout {
public:
    // The object and everything under it, from its parent's last laid-out rectangle.
    static void LayoutSubtree(GameObject& obj);
    // A canvas root: its rectangle is the logical screen.
    static void LayoutRoot(GameObject& root);

    // The last laid-out rectangle in the object's own space.
    static Rect LocalRect(const GameObject& obj);
    // The rectangle of a laid-out object in its parent's space.
    static Rect ParentSpaceRect(const RectTransform& rt);
    // Resizes along the axis (0 x, 1 y) so the laid-out size becomes `size`, whatever the anchors.
    static void SetSizeAlongAxis(RectTransform& rt, int axis, float size);
    // A canvas or grid came to the object: its remembered lookups are made again.
    static void ForgetLookups(GameObject& obj);

private:
    struct Lookups {
        UiCanvas* canvas = nullptr;
        UiGridLayout* grid = nullptr;
    };
    static Lookups Find(const GameObject& obj, const RectTransform* rt);
    static void Place(GameObject& obj, const Rect& parentRect);
    static void Children(GameObject& obj, const Rect& ownRect, UiGridLayout* grid);
};

}  // namespace eng
