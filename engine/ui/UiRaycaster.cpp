/*
 * Finds the elements under a point by walking a canvas's object tree from parent to child, handing
 * the world matrix and clip rectangle down the recursion. Hits gather in drawing order and are
 * reversed once at the end, so the topmost comes first. The free functions repeat that walk over
 * several canvases.
 */
#include "engine/ui/UiRaycaster.h"

#include <algorithm>
#include <optional>

#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiScrollView.h"

namespace eng {
namespace {

// No value in `a` means nothing clips yet. Rectangles that do not overlap collapse to zero size
// instead of a negative one: 0..10 and 20..30 give lo 20 and hi 10, so the result is 20..20.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    glm::vec2 lo = glm::max(a->Min(), b.Min());
    glm::vec2 hi = glm::min(a->Max(), b.Max());
    return Rect::FromMinMax(lo, glm::max(lo, hi));
}

// `clip` is passed by value, so narrowing it for one branch leaves the siblings' clip alone.
void Collect(const GameObject& obj, const Affine2& parentWorld, bool root, std::optional<Rect> clip,
             glm::vec2 p, bool ignoreClip, std::vector<UiElement*>& out) {
    if (!obj.activeSelf() || obj.IsDestroyed()) return;
    if (!root && obj.GetComponent<UiCanvas>()) return;  // a nested canvas hit-tests itself
    const Affine2 world = root ? UiWorldMatrix(obj)
                               : parentWorld * Affine2::FromMatrix(obj.transform().LocalMatrix());
    // Returning here drops the object and its whole subtree, not just the group's own elements.
    for (const auto& c : obj.Components()) {
        auto* g = dynamic_cast<UiGroup*>(c.get());
        if (g && g->enabled() && !g->IsDestroyed() && !g->blocksRaycasts) return;
    }
    const bool inside = !clip || clip->Contains(p);
    const Affine2 inverse = world.Inverse();
    const glm::vec2 local = inverse.Apply(p);
    if (inside) {
        for (const auto& c : obj.Components()) {
            auto* e = dynamic_cast<UiElement*>(c.get());
            if (e && e->enabled() && !e->IsDestroyed() && e->raycastTarget && e->HitTest(local))
                out.push_back(e);
        }
    }
    // Narrowed only after the object's own test: a scroll view clips its children, while its own
    // elements answer to the outer clips alone.
    if (!ignoreClip) {
        if (auto* sv = obj.GetComponent<UiScrollView>(); sv && sv->enabled())
            clip = Intersect(clip, TransformRect(world, UiLayout::LocalRect(obj)));
    }
    for (Transform* child : obj.transform().Children())
        Collect(child->gameObject(), world, false, clip, p, ignoreClip, out);
}

}  // namespace

std::vector<UiElement*> UiRaycaster::Raycast(glm::vec2 logicalPos) const {
    return Raycast(logicalPos, false);
}

std::vector<UiElement*> UiRaycaster::Raycast(glm::vec2 logicalPos, bool ignoreClipping) const {
    std::vector<UiElement*> out;
    UiCanvas* c = canvas();
    if (!isActiveAndEnabled() || !c || !c->drawn()) return out;
    Collect(c->gameObject(), Affine2{}, true, std::nullopt, logicalPos, ignoreClipping, out);
    std::reverse(out.begin(), out.end());  // collected in drawing order
    return out;
}

UiCanvas* UiRaycaster::canvas() const {
    return GetComponent<UiCanvas>();
}

bool IsPointerOverUi(glm::vec2 logicalPos) {
    // A canvas without a raycaster is passed over, and the first hit ends the search.
    for (UiCanvas* c : UiCanvas::TopmostFirst())
        if (UiRaycaster* r = c->raycaster(); r && !r->Raycast(logicalPos).empty()) return true;
    return false;
}

bool IsPointerOverUi(glm::vec2 logicalPos, std::span<UiRaycaster* const> raycasters) {
    for (UiRaycaster* r : raycasters)
        if (r && !r->Raycast(logicalPos).empty()) return true;
    return false;
}

std::vector<UiElement*> RaycastAll(glm::vec2 logicalPos, bool ignoreClipping) {
    std::vector<UiElement*> out;
    for (UiCanvas* c : UiCanvas::TopmostFirst()) {
        UiRaycaster* r = c->raycaster();
        if (!r) continue;
        auto hits = r->Raycast(logicalPos, ignoreClipping);
        out.insert(out.end(), hits.begin(), hits.end());
    }
    return out;
}

}  // namespace eng
