#pragma once
// A viewport (this object's rectangle, which clips what is drawn and hit inside it) over a
// larger `content` child that the pointer drags and the mouse wheel scrolls.
//
// Normalised positions run 0..1: 0 shows the content's left / bottom edge, 1 its right / top.
// After a release the content glides on with `inertia` (slowing by `decelerationRate` per
// second) and springs back within `elasticity` seconds when pulled past an edge. Time is real
// time: a paused game still scrolls its menus.
#include <glm/vec2.hpp>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Affine2.h"
#include "engine/ui/UiElement.h"

namespace eng {

class RectTransform;

class UiScrollView : public Component, public UiPointerHandler {
public:
    enum class Movement { Unrestricted, Elastic, Clamped };

    bool horizontal = true;
    bool vertical = true;
    Movement movementType = Movement::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 60.0f;  // pixels per wheel notch

    // (horizontal, vertical) normalised position whenever the content moved.
    Event<glm::vec2> onValueChanged;
    Event<> onBeginDrag;
    Event<> onDrag;  // every drag move
    Event<> onEndDrag;

    void SetContent(GameObject* content) { content_ = content; }
    GameObject* content() const { return content_.Get(); }
    RectTransform* contentRect() const;

    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
    glm::vec2 normalizedPosition() const { return {NormalizedPosition(0), NormalizedPosition(1)}; }
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(float value, int axis);

    bool isDragging() const { return dragging_; }
    glm::vec2 velocity() const { return velocity_; }
    void SetVelocity(glm::vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {0.0f, 0.0f}; }

    // Scrolls the least so that a logical-pixel rectangle (a focused button) is in view.
    void ScrollIntoView(const Rect& logicalRect);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }
    void OnBeginDrag(const UiPointerEvent& e) override;
    void OnDrag(const UiPointerEvent& e) override;
    void OnEndDrag(const UiPointerEvent& e) override;
    void OnScroll(glm::vec2 delta) override;

    // Viewport and content rectangles in the viewport's own space.
    Rect viewRect() const;
    Rect contentBounds() const;

private:
    glm::vec2 ToLocal(glm::vec2 logical) const;
    glm::vec2 Offset(glm::vec2 delta) const;  // how far the moved content would stray
    glm::vec2 ContentPosition() const;
    void SetContentPosition(glm::vec2 p);
    void Notify();

    Handle<GameObject> content_;
    bool dragging_ = false;
    bool scrolling_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 velocity_{0.0f};
    glm::vec2 previous_{0.0f};
    bool havePrevious_ = false;
    glm::vec2 notified_{-1.0f};
};

}  // namespace eng
