#pragma once
// Places the active children of its object in a grid of equal cells.
//
// Runs inside every layout pass of the canvas and on LayoutNow(). Each child is anchored to the
// container's upper-left corner and given the cell size. Flexible fits as many columns as the
// width allows; FixedColumnCount / FixedRowCount use constraintCount. With fitContent the
// container is resized to hold the grid: its height for Flexible, both axes otherwise.
#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Affine2.h"

namespace eng {

class UiGridLayout : public Component {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    struct Padding {
        float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    };

    Padding padding;
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Alignment childAlignment = Alignment::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    bool fitContent = false;

    void Awake() override;

    // Lays the container's tree out now.
    void LayoutNow();

    // Columns and rows for `count` cells in a container of that size.
    glm::ivec2 GridSize(int count, glm::vec2 containerSize) const;
    // The container size that holds every active child (padding included).
    glm::vec2 ContentSize(glm::vec2 containerSize) const;
    glm::bvec2 FittedAxes() const;
    int ActiveChildCount() const;

    // Layout side: places the children inside the container's own rectangle.
    void Arrange(const Rect& ownRect);
};

}  // namespace eng
