/*
 * Scrolls a content rectangle inside a viewport by changing its anchored position. Drags, the
 * wheel, ScrollIntoView and normalised positions all end in SetContentPosition, which lays the
 * content out again and reports the change. Offset measures how far a planned position strays past
 * an edge, and the movement type decides how much of that is corrected. LateUpdate does the timed
 * part: it glides, springs back, and during a drag measures the speed that the glide starts from.
 */
#include "engine/ui/UiScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/ui/UiLayout.h"

namespace eng {
namespace {

// Past an edge the content follows the finger less and less (rubber band).
float RubberDelta(float over, float viewSize) {
    // With no view size there is nothing to divide by, so the pull is returned undamped. Otherwise
    // the result grows towards viewSize without reaching it: 100 past the edge of a 200 view gives
    // (1 - 1/1.275) * 200, about 43.
    if (viewSize <= 0.0f) return over;
    return (1.0f - 1.0f / (std::abs(over) * 0.55f / viewSize + 1.0f)) * viewSize *
           (over < 0.0f ? -1.0f : 1.0f);
}

// A critically damped spring toward `target` (the usual smooth-damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when elasticity is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step has passed the target, from either side: going from 0 to 10 and landing
    // on 10.5 compares true with true. It then stops on the target instead of swinging around it.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0.0f ? (out - target) / dt : 0.0f;
    }
    return out;
}

}  // namespace

// Null when there is no content or it has no RectTransform; the methods that move content check
// this first.
RectTransform* UiScrollView::contentRect() const {
    GameObject* c = content_.Get();
    return c ? c->GetComponent<RectTransform>() : nullptr;
}

Rect UiScrollView::viewRect() const {
    return UiLayout::LocalRect(gameObject());
}

Rect UiScrollView::contentBounds() const {
    RectTransform* rt = contentRect();
    if (!rt) return viewRect();
    return UiLayout::ParentSpaceRect(*rt);
}

glm::vec2 UiScrollView::ToLocal(glm::vec2 logical) const {
    return UiWorldMatrix(gameObject()).Inverse().Apply(logical);
}

glm::vec2 UiScrollView::ContentPosition() const {
    RectTransform* rt = contentRect();
    return rt ? rt->AnchoredPosition() : glm::vec2(0.0f);
}

// The single place where the content is moved. A locked axis keeps its old value, and an unchanged
// position returns early, which saves a new layout of the whole subtree.
void UiScrollView::SetContentPosition(glm::vec2 p) {
    RectTransform* rt = contentRect();
    if (!rt) return;
    const glm::vec2 old = rt->AnchoredPosition();
    if (!horizontal) p.x = old.x;
    if (!vertical) p.y = old.y;
    if (p == old) return;
    rt->SetAnchoredPosition(p);
    UiLayout::LayoutSubtree(*content_.Get());
    Notify();
}

// Reports only real changes. LateUpdate calls it too, so a resized view or content is reported
// even if nothing scrolled.
void UiScrollView::Notify() {
    const glm::vec2 n = normalizedPosition();
    if (n == notified_) return;
    notified_ = n;
    onValueChanged.Invoke(n);
}

// Returns the correction that brings the content back to the edge after moving by `delta`, zero
// where it is within bounds. With a view of 0..100 and content of 0..300, a delta of 20 puts the
// low edge at 20 and gives -20; a delta of -220 puts the high edge at 80 and gives 20.
glm::vec2 UiScrollView::Offset(glm::vec2 delta) const {
    glm::vec2 offset{0.0f};
    if (movementType == Movement::Unrestricted || !contentRect()) return offset;
    const Rect view = viewRect();
    const Rect content = contentBounds();
    RectTransform* rt = contentRect();
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        float lo = content.Min()[a] + delta[a];
        float hi = content.Max()[a] + delta[a];
        // Small content is widened to the view's size around its pivot before the test. Size 40 in
        // a view of 0..100 with pivot 1 leaves an excess of 60, all added below, so it rests at
        // 60..100.
        const float excess = view.Size()[a] - content.Size()[a];
        if (excess > 0.0f) {
            // Smaller than the view: it is held where its pivot puts it.
            lo -= excess * rt->Pivot()[a];
            hi += excess * (1.0f - rt->Pivot()[a]);
        }
        if (lo > view.Min()[a])
            offset[a] = view.Min()[a] - lo;
        else if (hi < view.Max()[a])
            offset[a] = view.Max()[a] - hi;
    }
    return offset;
}

float UiScrollView::NormalizedPosition(int axis) const {
    if (!contentRect()) return 0.0f;
    const Rect view = viewRect();
    const Rect content = contentBounds();
    const float range = content.Size()[axis] - view.Size()[axis];
    // Content that fits has no range to divide by, so only the ends 0 and 1 are reported.
    if (range <= 0.0f) return view.Min()[axis] > content.Min()[axis] ? 1.0f : 0.0f;
    return (view.Min()[axis] - content.Min()[axis]) / range;
}

void UiScrollView::SetNormalizedPosition(float value, int axis) {
    RectTransform* rt = contentRect();
    if (!rt || axis < 0 || axis > 1) return;
    value = std::clamp(value, 0.0f, 1.0f);
    const Rect view = viewRect();
    const Rect content = contentBounds();
    const float range = content.Size()[axis] - view.Size()[axis];
    if (range <= 0.0f) return;
    // With a view of 0..100 and content 300 long, the range is 200; a value of 0.25 puts the
    // content's low edge at -50.
    const float wantMin = view.Min()[axis] - value * range;
    glm::vec2 p = rt->AnchoredPosition();
    p[axis] += wantMin - content.Min()[axis];
    const bool h = horizontal, v = vertical;
    horizontal = vertical = true;  // code may set an axis the pointer cannot move
    SetContentPosition(p);
    horizontal = h;
    vertical = v;
}

void UiScrollView::ScrollIntoView(const Rect& logicalRect) {
    if (!contentRect()) return;
    const Affine2 toLocal = UiWorldMatrix(gameObject()).Inverse();
    const Rect r = TransformRect(toLocal, logicalRect);
    const Rect view = viewRect();
    glm::vec2 shift{0.0f};
    for (int a = 0; a < 2; ++a) {
        // A rectangle too big for the view is aligned by its low edge. One at 120..150 in a view
        // of 0..100 shifts by -50.
        if (r.Size()[a] >= view.Size()[a] || r.Min()[a] < view.Min()[a])
            shift[a] = view.Min()[a] - r.Min()[a];
        else if (r.Max()[a] > view.Max()[a])
            shift[a] = view.Max()[a] - r.Max()[a];
    }
    if (shift == glm::vec2(0.0f)) return;
    glm::vec2 p = ContentPosition() + shift;
    // Limits the shift so that showing a rectangle near the end does not pull the content past its
    // edge.
    p += Offset(p - ContentPosition());
    velocity_ = {0.0f, 0.0f};
    SetContentPosition(p);
}

// Forgetting the previous position keeps a move made while disabled from counting as drag speed.
void UiScrollView::OnEnable() {
    havePrevious_ = false;
    velocity_ = {0.0f, 0.0f};
}

void UiScrollView::OnDisable() {
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {0.0f, 0.0f};
}

void UiScrollView::OnBeginDrag(const UiPointerEvent& e) {
    if (!contentRect()) return;
    dragging_ = true;
    scrolling_ = false;
    velocity_ = {0.0f, 0.0f};
    // Moves are computed from this starting pair, not added up, so rounding does not build up and
    // the content stays under the pointer.
    pointerStart_ = ToLocal(e.position);
    contentStart_ = ContentPosition();
    onBeginDrag.Invoke();
}

void UiScrollView::OnDrag(const UiPointerEvent& e) {
    if (!dragging_ || !contentRect()) return;
    glm::vec2 p = contentStart_ + (ToLocal(e.position) - pointerStart_);
    const glm::vec2 offset = Offset(p - ContentPosition());
    p += offset;
    // `p` now sits at the edge; subtracting the damped offset lets part of the pull through again.
    if (movementType == Movement::Elastic) {
        const Rect view = viewRect();
        if (offset.x != 0.0f) p.x -= RubberDelta(offset.x, view.w);
        if (offset.y != 0.0f) p.y -= RubberDelta(offset.y, view.h);
    }
    SetContentPosition(p);
    onDrag.Invoke();
}

void UiScrollView::OnEndDrag(const UiPointerEvent& /*e*/) {
    if (!dragging_) return;
    dragging_ = false;
    onEndDrag.Invoke();
}

void UiScrollView::OnScroll(glm::vec2 delta) {
    if (!contentRect()) return;
    delta.y = -delta.y;  // wheel away from the user shows what is above
    if (vertical && !horizontal) {
        // With one free axis, the larger wheel component drives it, so either wheel direction
        // scrolls the view.
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    glm::vec2 p = ContentPosition() + delta * scrollSensitivity;
    if (movementType == Movement::Clamped) p += Offset(p - ContentPosition());
    // Marks overshoot as coming from the wheel, which LateUpdate springs back three times more
    // slowly.
    scrolling_ = true;
    SetContentPosition(p);
}

void UiScrollView::LateUpdate() {
    if (!contentRect()) return;
    const float dt = Time::UnscaledDeltaTime();
    // Also guards the division by dt below.
    if (dt <= 0.0f) return;
    const glm::vec2 offset = Offset({0.0f, 0.0f});
    if (!dragging_ && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
        glm::vec2 p = ContentPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == Movement::Elastic && offset[a] != 0.0f) {
                float speed = velocity_[a];
                float smooth = scrolling_ ? elasticity * 3.0f : elasticity;
                p[a] = SmoothDamp(p[a], p[a] + offset[a], speed, smooth, dt);
                if (std::abs(speed) < 1.0f) speed = 0.0f;
                velocity_[a] = speed;
            } else if (inertia) {
                // The power of dt makes the slowdown independent of frame rate: at 0.135, a speed
                // of 1000 drops to 135 after one second. Speeds below 1 are cut to zero so that
                // the glide ends.
                velocity_[a] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[a]) < 1.0f) velocity_[a] = 0.0f;
                p[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0.0f;
            }
        }
        if (movementType == Movement::Clamped) p += Offset(p - ContentPosition());
        SetContentPosition(p);
    }
    if (dragging_ && inertia && havePrevious_) {
        const glm::vec2 now = (ContentPosition() - previous_) / dt;
        // Blends in the newest speed to even out jerky pointer moves: a frame of 0.02 s counts for
        // a fifth, one of 0.1 s or more replaces the old value.
        velocity_ += (now - velocity_) * std::min(1.0f, dt * 10.0f);
    }
    if (!dragging_ && offset == glm::vec2(0.0f) && velocity_ == glm::vec2(0.0f)) scrolling_ = false;
    previous_ = ContentPosition();
    havePrevious_ = true;
    Notify();
}

}  // namespace eng
