#pragma once
// Placement of an interface element inside its parent's rectangle.
//
// This is data only: the UI layout positions the object from these values (the anchors give the
// part of the parent's rectangle the element is tied to, in fractions 0..1; the pivot is the
// element's own reference point, in fractions of its size; the anchored position is the offset
// of the pivot from the anchor point; sizeDelta is the size beyond the rectangle the anchors
// span). Until the layout runs, nothing here moves the object's Transform.
#include <cstddef>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"

namespace eng {

class UiLayout;

class RectTransform : public Component {
public:
    glm::vec2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(const glm::vec2& v) { anchorMin_ = v; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(const glm::vec2& v) { anchorMax_ = v; }
    glm::vec2 Pivot() const { return pivot_; }
    void SetPivot(const glm::vec2& v) { pivot_ = v; }
    glm::vec2 AnchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(const glm::vec2& v) { anchoredPosition_ = v; }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const glm::vec2& v) { sizeDelta_ = v; }
    void SetAnchors(const glm::vec2& min, const glm::vec2& max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    // Edges relative to the anchors: offsetMin is the lower-left corner's offset from the
    // lower-left anchor, offsetMax the upper-right's from the upper-right anchor (stretch with
    // margins).
    glm::vec2 OffsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    glm::vec2 OffsetMax() const {
        return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_);
    }
    void SetOffsets(const glm::vec2& offsetMin, const glm::vec2& offsetMax) {
        sizeDelta_ = offsetMax - offsetMin;
        anchoredPosition_ = offsetMin + sizeDelta_ * pivot_;
    }

    // The last layout's result, in the object's own space (the pivot at the origin): lower-left
    // corner and size in logical pixels. Zero until a UI layout has run over the object.
    glm::vec2 RectMin() const { return rectMin_; }
    glm::vec2 RectSize() const { return rectSize_; }
    bool LaidOut() const { return laidOut_; }

private:
    friend class UiLayout;
    glm::vec2 rectMin_{0.0f, 0.0f};
    glm::vec2 rectSize_{0.0f, 0.0f};
    // Where the layout last put the Transform, and under which parent: a Transform moved since
    // (a tween, game code) is folded back into anchoredPosition.
    glm::vec2 layoutPosition_{0.0f, 0.0f};
    const Transform* layoutParent_ = nullptr;
    bool laidOut_ = false;
    // The layout's lookups on this object (a canvas, a grid), kept until a component is added
    // or one of them goes: looking them up for every node and frame cost most of a frame.
    mutable Component* canvas_ = nullptr;
    mutable std::weak_ptr<void> canvasLife_;
    mutable Component* grid_ = nullptr;
    mutable std::weak_ptr<void> gridLife_;
    mutable std::size_t lookedUpComponents_ = 0;
    mutable bool lookedUp_ = false;

    // A new element sits centred in its parent at the size a fresh widget gets.
    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 anchoredPosition_{0.0f, 0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace eng
