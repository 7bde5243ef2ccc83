/*
 * Walks the object tree from parent to child, turning each RectTransform into a rectangle and a
 * local position. LayoutRoot and LayoutSubtree start a pass, Place handles one object, and
 * Children arranges any grid before calling Place on what lies below. The results stay on the
 * RectTransform (rectMin_, rectSize_, layoutPosition_, layoutParent_), where LocalRect and
 * ParentSpaceRect read them and the next pass compares against them to notice outside movement. A
 * parent must therefore be laid out before its children.
 */
#include "engine/ui/UiLayout.h"

#include <cmath>

#include "engine/render/Letterbox.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiGridLayout.h"

namespace eng {
namespace {

// Smaller differences count as float rounding, not as a move, and would otherwise creep into the
// anchored position.
constexpr float kMoved = 1e-3f;

Rect ScreenRect() {
    return Rect{0.0f, 0.0f, static_cast<float>(kLogicalWidth), static_cast<float>(kLogicalHeight)};
}

Affine2 LocalMatrix(const GameObject& obj) {
    return Affine2::FromMatrix(obj.transform().LocalMatrix());
}

// A remembered component that is still there: not destroyed, nor marked for it.
bool Gone(const Component* c, const std::weak_ptr<void>& life) {
    // Null is not gone: "has no canvas" is a remembered answer too. The life token is tested
    // first, since an expired one means the pointer must not be followed.
    return c && (life.expired() || c->IsDestroyed());
}

// The rectangle the anchors span inside `parent` and the resulting size, for `rt` as it is.
struct Placement {
    glm::vec2 anchorMin, anchorMax, size, pivotPoint;
};

Placement Compute(const RectTransform& rt, const Rect& parent) {
    Placement p;
    p.anchorMin = parent.Min() + rt.AnchorMin() * parent.Size();
    p.anchorMax = parent.Min() + rt.AnchorMax() * parent.Size();
    // Across a parent from -100 to 100, anchors 0 and 1 with a size delta of -20 give a size of
    // 180; a pivot of 0.5 with no offset puts the pivot point at 0.
    p.size = (p.anchorMax - p.anchorMin) + rt.SizeDelta();
    p.pivotPoint = p.anchorMin + (p.anchorMax - p.anchorMin) * rt.Pivot() + rt.AnchoredPosition();
    return p;
}

}  // namespace

UiLayout::Lookups UiLayout::Find(const GameObject& obj, const RectTransform* rt) {
    if (!rt) return {obj.GetComponent<UiCanvas>(), obj.GetComponent<UiGridLayout>()};
    // The answer is kept on the RectTransform to avoid two component searches per object per pass.
    // It is renewed when the component count changes, when a remembered component dies, or after
    // ForgetLookups.
    if (!rt->lookedUp_ || rt->lookedUpComponents_ != obj.Components().size() ||
        Gone(rt->canvas_, rt->canvasLife_) || Gone(rt->grid_, rt->gridLife_)) {
        UiCanvas* canvas = obj.GetComponent<UiCanvas>();
        UiGridLayout* grid = obj.GetComponent<UiGridLayout>();
        rt->canvas_ = canvas;
        rt->canvasLife_ = canvas ? canvas->LifeToken() : std::weak_ptr<void>();
        rt->grid_ = grid;
        rt->gridLife_ = grid ? grid->LifeToken() : std::weak_ptr<void>();
        rt->lookedUpComponents_ = obj.Components().size();
        rt->lookedUp_ = true;
    }
    return {static_cast<UiCanvas*>(rt->canvas_), static_cast<UiGridLayout*>(rt->grid_)};
}

void UiLayout::ForgetLookups(GameObject& obj) {
    if (auto* rt = obj.GetComponent<RectTransform>()) rt->lookedUp_ = false;
}

Rect UiLayout::LocalRect(const GameObject& obj) {
    auto* rt = obj.GetComponent<RectTransform>();
    if (Find(obj, rt).canvas) return ScreenRect();
    // The stored result of the last pass; changes made to the RectTransform since then do not show
    // here.
    if (rt) return Rect::FromMinMax(rt->rectMin_, rt->rectMin_ + rt->rectSize_);
    const GameObject* parent = obj.Parent();
    // Without a RectTransform nothing is stored, so the rectangle is taken from the nearest
    // ancestor that has one and carried down into each object's own space.
    Rect parentRect = parent ? LocalRect(*parent) : ScreenRect();
    return TransformRect(LocalMatrix(obj).Inverse(), parentRect);
}

Rect UiLayout::ParentSpaceRect(const RectTransform& rt) {
    const glm::vec2 mn = rt.layoutPosition_ + rt.rectMin_;
    return Rect::FromMinMax(mn, mn + rt.rectSize_);
}

void UiLayout::SetSizeAlongAxis(RectTransform& rt, int axis, float size) {
    glm::vec2 sd = rt.SizeDelta();
    // Size is anchor span plus size delta, so adding the missing difference works for any anchors:
    // at 180 with a delta of -20, asking for 150 gives -50. The stored size is updated too, so a
    // second call before the next layout starts from the right value.
    sd[axis] += size - rt.rectSize_[axis];
    rt.SetSizeDelta(sd);
    rt.rectSize_[axis] = size;
}

void UiLayout::LayoutRoot(GameObject& root) {
    Transform& t = root.transform();
    // A screen canvas sits at the logical origin, whatever its parent.
    const glm::vec3 pos = t.Position();
    if (pos.x != 0.0f || pos.y != 0.0f) t.SetPosition({0.0f, 0.0f, pos.z});
    const Rect screen = ScreenRect();
    auto* rt = root.GetComponent<RectTransform>();
    if (rt) {
        // Unlike in Place, the rectangle starts at the object's origin whatever its pivot, because
        // the canvas itself sits at the screen's origin.
        rt->rectMin_ = screen.Min();
        rt->rectSize_ = screen.Size();
        rt->layoutPosition_ = {0.0f, 0.0f};
        rt->layoutParent_ = t.Parent();
        rt->laidOut_ = true;
    }
    UiGridLayout* grid = Find(root, rt).grid;
    Children(root, screen, grid && grid->enabled() ? grid : nullptr);
}

void UiLayout::LayoutSubtree(GameObject& obj) {
    if (Find(obj, obj.GetComponent<RectTransform>()).canvas) {
        LayoutRoot(obj);
        return;
    }
    GameObject* parent = obj.Parent();
    Place(obj, parent ? LocalRect(*parent) : ScreenRect());
}

void UiLayout::Place(GameObject& obj, const Rect& parentRect) {
    auto* rt = obj.GetComponent<RectTransform>();
    const Lookups found = Find(obj, rt);
    if (found.canvas) {
        LayoutRoot(obj);  // a nested canvas is a screen of its own
        return;
    }
    UiGridLayout* grid = found.grid && found.grid->enabled() ? found.grid : nullptr;
    if (!rt) {
        Children(obj, TransformRect(LocalMatrix(obj).Inverse(), parentRect), grid);
        return;
    }
    Transform& t = obj.transform();
    const glm::vec3 local = t.LocalPosition();
    const glm::vec2 current{local.x, local.y};

    Placement p = Compute(*rt, parentRect);
    if (rt->laidOut_) {
        if (rt->layoutParent_ == t.Parent()) {
            // Compared with the position the last pass wrote, not with the newly computed one,
            // which also shifts when the parent resizes. An object laid out at 100 and tweened to
            // 130 gets 30 added to its anchored position and so stays at 130. On a first layout
            // there is nothing to compare, and the computed place wins.
            glm::vec2 moved = current - rt->layoutPosition_;
            if (std::abs(moved.x) > kMoved || std::abs(moved.y) > kMoved) {
                rt->SetAnchoredPosition(rt->AnchoredPosition() + moved);
                p.pivotPoint += moved;
            }
        } else {
            // Re-parented keeping its place: the anchored position follows the new parent.
            rt->SetAnchoredPosition(rt->AnchoredPosition() + (current - p.pivotPoint));
            // With the shift above, the computed point equals the current local position, so the
            // object does not jump.
            p.pivotPoint = current;
        }
    }

    // A grid that fits its content sets this object's size before anything is placed in it.
    if (grid && grid->fitContent) {
        glm::bvec2 axes = grid->FittedAxes();
        // Measured from the size the anchors give. Only the difference goes into the size delta,
        // so stretched anchors work as well, and an axis that is not fitted keeps its size.
        glm::vec2 want = grid->ContentSize(p.size);
        glm::vec2 sd = rt->SizeDelta();
        for (int a = 0; a < 2; ++a)
            if (axes[a]) sd[a] += want[a] - p.size[a];
        if (sd != rt->SizeDelta()) {
            rt->SetSizeDelta(sd);
            p = Compute(*rt, parentRect);  // the pivot point does not depend on the size
        }
    }

    rt->rectSize_ = p.size;
    // The pivot is the origin of the object's own space: size 100 with pivot 0.5 spans -50 to 50.
    rt->rectMin_ = -rt->Pivot() * p.size;
    // Must match the local position set below; otherwise the next pass would take the difference
    // for a move.
    rt->layoutPosition_ = p.pivotPoint;
    rt->layoutParent_ = t.Parent();
    rt->laidOut_ = true;
    if (p.pivotPoint != current) t.SetLocalPosition({p.pivotPoint.x, p.pivotPoint.y, local.z});
    Children(obj, Rect::FromMinMax(rt->rectMin_, rt->rectMin_ + rt->rectSize_), grid);
}

void UiLayout::Children(GameObject& obj, const Rect& ownRect, UiGridLayout* grid) {
    // Comes before the loop because it writes the anchors, sizes and positions that Place then
    // reads.
    if (grid) grid->Arrange(ownRect);
    const auto& children = obj.transform().Children();
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& child = children[i]->gameObject();
        // Hidden objects keep their last placement; one never placed is placed once, so that
        // code positioning it before it shows works from its laid-out place.
        if (!child.activeSelf()) {
            const auto* rt = child.GetComponent<RectTransform>();
            // A hidden object without a RectTransform has no record of being placed, so it is
            // skipped along with everything under it.
            if (!rt || rt->LaidOut()) continue;
        }
        Place(child, ownRect);
    }
}

}  // namespace eng
