#pragma once
// Placement of an interface element inside its parent's rectangle.
//
// This is data only: the UI layout positions the object from these values (the anchors give the
// part of the parent's rectangle the element is tied to, in fractions 0..1; the pivot is the
// element's own reference point, in fractions of its size; the anchored position is the offset
// of the pivot from the anchor point; sizeDelta is the size beyond the rectangle the anchors
// span). Until the layout runs, nothing here moves the object's Transform.
#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"

namespace eng {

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

private:
    // A new element sits centred in its parent at the size a fresh widget gets.
    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 anchoredPosition_{0.0f, 0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace eng
