/*
 * Registers each canvas as a screen-space drawable and, when called back, lays out its object tree
 * and draws it depth first. Every object pushes its transform, optional scale and opacity around
 * its own elements and then its children, so these effects accumulate down the tree. Sorting
 * fields are plain data; SyncDrawable compares them with the registered values and registers again
 * on a difference. A creation serial settles ties between canvases.
 */
#include "engine/ui/UiCanvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRaycaster.h"
#include "engine/ui/UiScrollView.h"

namespace eng {
namespace {

std::vector<UiCanvas*>& Registry() {
    static std::vector<UiCanvas*> all;
    return all;
}

// Starts at 1 and grows, so no two canvases share a serial.
std::uint64_t NextSerial() {
    static std::uint64_t next = 0;
    return ++next;
}

void DrawFocusRing(DrawList& dl, const UiButton& b, const Rect& local, const UiEventSystem& es) {
    const UiElement* g = b.graphic();
    // A graphic on another object has its own local space, so its rectangle can't be used here and
    // the button's is taken instead.
    const Rect r = g && &g->gameObject() == &b.gameObject() ? g->localRect() : local;
    const float gap = 3.0f;
    const float w = es.focusRingWidth;
    // The radius grows by the same gap + w / 2 as each side of the ring, keeping its corners
    // parallel to the graphic's. With w = 2 both grow by 4.
    const float radius = (g ? g->cornerRadius() : 0.0f) + gap + w * 0.5f;
    const Rect ring{r.x - gap - w * 0.5f, r.y - gap - w * 0.5f, r.w + 2 * gap + w,
                    r.h + 2 * gap + w};
    // A dark hairline outside keeps the ring readable on light panels.
    const Rect outer{ring.x - w * 0.5f - 1.0f, ring.y - w * 0.5f - 1.0f, ring.w + w + 2.0f,
                     ring.h + w + 2.0f};
    dl.StrokeRoundedRect(outer, radius + w * 0.5f + 1.0f, 1.5f, Color{0.0f, 0.0f, 0.0f, 0.45f});
    dl.StrokeRoundedRect(ring, radius, w, es.focusRingColor);
}

void DrawTree(GameObject& obj, DrawList& dl, bool root, const UiEventSystem* es) {
    // Checking the object's own flag is enough for children, because an inactive parent has
    // already ended the walk.
    if (!obj.activeSelf() || obj.IsDestroyed()) return;
    if (!root && obj.GetComponent<UiCanvas>()) return;  // a nested canvas draws itself

    float alpha = 1.0f;
    UiButton* button = nullptr;
    bool clips = false;
    for (const auto& c : obj.Components()) {
        if (c->IsDestroyed()) continue;
        if (auto* e = dynamic_cast<UiElement*>(c.get())) {
            alpha *= e->alpha();
        } else if (auto* g = dynamic_cast<UiGroup*>(c.get())) {
            if (g->enabled()) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        } else if (auto* b = dynamic_cast<UiButton*>(c.get())) {
            button = b;
        } else if (auto* s = dynamic_cast<UiScrollView*>(c.get())) {
            clips = clips || s->enabled();
        }
    }
    if (button && button->enabled()) alpha *= button->visualAlpha();
    // Leaves before anything is pushed, so the draw list's stacks stay balanced. The whole subtree
    // is skipped, as its opacity would be multiplied by this one.
    if (alpha <= 0.002f) return;

    const Rect local = UiLayout::LocalRect(obj);
    // The root starts from its world matrix; a child's local matrix builds on the transforms its
    // parents have already pushed.
    dl.PushTransform(root ? UiWorldMatrix(obj)
                          : Affine2::FromMatrix(obj.transform().LocalMatrix()));
    const float s = button && button->enabled() ? button->visualScale() : 1.0f;
    const bool scaled = std::abs(s - 1.0f) > 1e-4f;
    if (scaled) {
        const glm::vec2 c = local.Center();
        // Scales about the rectangle's centre: at scale 0.95, a span from 0 to 100 becomes 2.5 to
        // 97.5.
        dl.PushTransform(Affine2::Translate(c) * Affine2::Scale({s, s}) * Affine2::Translate(-c));
    }
    dl.PushOpacity(alpha);

    // The object's own elements come first, so children appear over them, and they are drawn
    // outside the scroll view's clip.
    for (const auto& c : obj.Components()) {
        auto* e = dynamic_cast<UiElement*>(c.get());
        if (e && e->enabled() && !e->IsDestroyed()) e->Draw(dl, local);
    }
    if (clips) dl.PushClipRect(local);
    for (Transform* child : obj.transform().Children())
        DrawTree(child->gameObject(), dl, false, es);
    if (clips) dl.PopClipRect();
    // Drawn after the children and after this object's clip is popped, so neither covers or cuts
    // the ring. The button's scale and opacity still apply to it.
    if (button && es && es->focusVisible() && es->focused() == button)
        DrawFocusRing(dl, *button, local, *es);

    // Pops mirror the pushes in reverse order; the scale is popped only if it was pushed.
    dl.PopOpacity();
    if (scaled) dl.PopTransform();
    dl.PopTransform();
}

}  // namespace

UiCanvas::UiCanvas() : serial_(NextSerial()) {
    Registry().push_back(this);
}

UiCanvas::~UiCanvas() {
    std::erase(Registry(), this);
    // The stored pointer is compared with the current render system before use, because the one
    // registered with may already be gone.
    if (drawableId_ && renderSystem_ && RenderSystem::Current() == renderSystem_)
        renderSystem_->RemoveDrawable(drawableId_);
}

UiCanvas* UiCanvas::Create(Scene& scene, std::string name, int sortingOrder) {
    GameObject* root = scene.CreateObject(std::move(name));
    auto* canvas = root->AddComponent<UiCanvas>();
    canvas->sortingOrder = sortingOrder;
    // Registers under the order just assigned, replacing any registration made with the default
    // order.
    canvas->SyncDrawable();
    return canvas;
}

void UiCanvas::Awake() {
    UiLayout::ForgetLookups(gameObject());
    // Added only when missing, so a raycaster already placed on the object is kept.
    if (!GetComponent<UiRaycaster>()) gameObject().AddComponent<UiRaycaster>();
    if (!UiEventSystem::Current())
        if (Engine* e = Engine::Current()) UiEventSystem::Install(*e);
}

void UiCanvas::OnEnable() {
    SyncDrawable();
}

void UiCanvas::LateUpdate() {
    if (auto* es = UiEventSystem::Current())
        if (Engine* e = Engine::Current()) es->KeepAfterRenderer(*e);
    // Picks up sortingLayer and sortingOrder values written directly since the last frame, and a
    // render system that has appeared or changed.
    SyncDrawable();
}

void UiCanvas::LayoutNow() {
    UiLayout::LayoutRoot(gameObject());
    laidOutFrame_ = Time::FrameCount();
}

void UiCanvas::DrawNow(DrawList& dl) {
    if (!drawn()) return;
    // Layout runs right before drawing, so changes made earlier in the frame are already in the
    // positions used.
    LayoutNow();
    drawnFrame_ = laidOutFrame_;
    DrawTree(gameObject(), dl, true, UiEventSystem::Current());
}

UiRaycaster* UiCanvas::raycaster() const {
    return GetComponent<UiRaycaster>();
}

const std::vector<UiCanvas*>& UiCanvas::All() {
    return Registry();
}

bool UiCanvas::Above(const UiCanvas& a, const UiCanvas& b) {
    // Layer outranks order: layer 1, order 0 is above layer 0, order 5. With both equal, the
    // canvas created later is on top, which makes the sort result fully determined.
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.serial_ > b.serial_;
}

std::vector<UiCanvas*> UiCanvas::TopmostFirst() {
    std::vector<UiCanvas*> out;
    for (UiCanvas* c : Registry())
        if (c->drawn()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](UiCanvas* a, UiCanvas* b) { return Above(*a, *b); });
    return out;
}

void UiCanvas::SyncDrawable() {
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) return;
    if (rs == renderSystem_ && drawableId_ && registeredLayer_ == sortingLayer &&
        registeredOrder_ == sortingOrder)
        return;
    // Removes the old entry only from the system that holds it. After a switch to another render
    // system the old id means nothing there, so it is simply overwritten.
    if (rs == renderSystem_ && drawableId_) rs->RemoveDrawable(drawableId_);
    renderSystem_ = rs;
    registeredLayer_ = sortingLayer;
    registeredOrder_ = sortingOrder;
    // The drawable dies with this component (its token), so a dead canvas is never called.
    Handle<UiCanvas> self(this);
    drawableId_ = rs->AddDrawable(
        RenderSpace::Screen, sortingLayer, sortingOrder,
        [self](DrawList& dl) {
            if (UiCanvas* c = self.Get()) c->DrawNow(dl);
        },
        LifeToken());
}

}  // namespace eng
