/*
 * Turns a container's size and its number of placeable children into a block of equal cells, then
 * writes each cell's place into the child's RectTransform. GridSize holds the column and row
 * arithmetic, and both ContentSize (how big the container should be) and Arrange (where the cells
 * go) rely on it, so measuring and placing agree. UiLayout drives both during a pass: it resizes a
 * fitting container first, then calls Arrange with the final rectangle, then places the children
 * from the values written here.
 */
#include "engine/ui/UiGridLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiLayout.h"

namespace eng {
namespace {

// Rounds up: 7 cells in lines of 3 give (7 + 2) / 3 = 3 lines. Zero cells give 0, which GridSize
// raises to 1.
int CeilDiv(int a, int b) {
    return b <= 0 ? a : (a + b - 1) / b;
}

// Looks at the child's own active flag, not its ancestors'. Counting and arranging share this
// test, so a hidden child takes no cell and leaves no gap.
bool Placed(const Transform* t) {
    const GameObject& o = t->gameObject();
    return o.activeSelf() && !o.IsDestroyed() && o.GetComponent<RectTransform>() != nullptr;
}

}  // namespace

int UiGridLayout::ActiveChildCount() const {
    int n = 0;
    for (Transform* t : transform().Children())
        if (Placed(t)) ++n;
    return n;
}

glm::ivec2 UiGridLayout::GridSize(int count, glm::vec2 containerSize) const {
    count = std::max(count, 0);
    int cols = 1, rows = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            cols = std::max(1, constraintCount);
            rows = std::max(1, CeilDiv(count, cols));
            break;
        case Constraint::FixedRowCount:
            rows = std::max(1, constraintCount);
            cols = std::max(1, CeilDiv(count, rows));
            break;
        case Constraint::Flexible:
            if (startAxis == Axis::Horizontal) {
                // n columns need n cells but only n - 1 gaps; adding one gap to the room makes
                // every column cost one full step. Width 320, cell 100 and gap 10 give 330 / 110 =
                // 3. The small term keeps an exact fit from being floored to one less by float
                // rounding, and a step of zero or below puts everything in one line.
                float room = containerSize.x - padding.left - padding.right + spacing.x;
                float step = cellSize.x + spacing.x;
                cols = step > 0 ? std::max(1, static_cast<int>(std::floor(room / step + 1e-3f)))
                                : std::max(1, count);
                rows = std::max(1, CeilDiv(count, cols));
            } else {
                float room = containerSize.y - padding.top - padding.bottom + spacing.y;
                float step = cellSize.y + spacing.y;
                rows = step > 0 ? std::max(1, static_cast<int>(std::floor(room / step + 1e-3f)))
                                : std::max(1, count);
                cols = std::max(1, CeilDiv(count, rows));
            }
            break;
    }
    return {cols, rows};
}

glm::vec2 UiGridLayout::ContentSize(glm::vec2 containerSize) const {
    const int n = ActiveChildCount();
    glm::ivec2 g = GridSize(n, containerSize);
    // GridSize never goes below 1 x 1, so an empty grid is zeroed here and measures as its padding
    // alone.
    if (n == 0) g = {0, 0};
    auto span = [](int cells, float cell, float gap) {
        return cells <= 0 ? 0.0f : cells * cell + (cells - 1) * gap;
    };
    return {padding.left + padding.right + span(g.x, cellSize.x, spacing.x),
            padding.top + padding.bottom + span(g.y, cellSize.y, spacing.y)};
}

glm::bvec2 UiGridLayout::FittedAxes() const {
    // A flexible grid derives its line length from one side of the container, so only the other
    // side may follow the content.
    if (constraint == Constraint::Flexible)
        return startAxis == Axis::Horizontal ? glm::bvec2(false, true) : glm::bvec2(true, false);
    return {true, true};
}

void UiGridLayout::Awake() {
    UiLayout::ForgetLookups(gameObject());
}

void UiGridLayout::LayoutNow() {
    if (UiCanvas* c = gameObject().GetComponentInParent<UiCanvas>())
        c->LayoutNow();
    else
        UiLayout::LayoutSubtree(gameObject());
}

void UiGridLayout::Arrange(const Rect& ownRect) {
    std::vector<RectTransform*> cells;
    for (Transform* t : transform().Children())
        if (Placed(t)) cells.push_back(t->gameObject().GetComponent<RectTransform>());
    const int n = static_cast<int>(cells.size());
    if (n == 0) return;

    const glm::ivec2 g = GridSize(n, ownRect.Size());
    const int perMain = startAxis == Axis::Horizontal ? g.x : g.y;
    int countX, countY;
    if (startAxis == Axis::Horizontal) {
        // The block covers only cells in use, or alignment would count empty ones: 3 children in 5
        // fixed columns make a block 3 wide. With n and perMain at least 1, the upper bounds stay
        // at or above the lower bound of 1.
        countX = std::clamp(g.x, 1, n);
        countY = std::clamp(g.y, 1, CeilDiv(n, perMain));
    } else {
        countY = std::clamp(g.y, 1, n);
        countX = std::clamp(g.x, 1, CeilDiv(n, perMain));
    }
    const glm::vec2 need{countX * cellSize.x + (countX - 1) * spacing.x,
                         countY * cellSize.y + (countY - 1) * spacing.y};
    const glm::vec2 room{ownRect.w - padding.left - padding.right,
                         ownRect.h - padding.top - padding.bottom};
    // The enum runs row by row, three to a row: MiddleRight is 5, so 5 % 3 = 2 gives 1.0 across
    // and 5 / 3 = 1 gives 0.5 down. Reordering Alignment breaks this.
    const int a = static_cast<int>(childAlignment);
    const float alignX = static_cast<float>(a % 3) * 0.5f;  // left, centre, right
    const float alignY = static_cast<float>(a / 3) * 0.5f;  // upper, middle, lower
    const float startX = padding.left + (room.x - need.x) * alignX;
    const float startY = padding.top + (room.y - need.y) * alignY;  // down from the top
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;

    for (int i = 0; i < n; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            x = i % perMain;
            y = i / perMain;
        } else {
            x = i / perMain;
            y = i % perMain;
        }
        // Mirrored within the used block, so a short last line gathers at the start corner's side.
        if (fromRight) x = countX - 1 - x;
        if (fromBottom) y = countY - 1 - y;
        const float left = startX + (cellSize.x + spacing.x) * static_cast<float>(x);
        const float top = startY + (cellSize.y + spacing.y) * static_cast<float>(y);
        RectTransform* rt = cells[static_cast<size_t>(i)];
        const glm::vec2 pivot = rt->Pivot();
        rt->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        rt->SetSizeDelta(cellSize);
        // Anchored positions grow upwards while top is measured downwards, hence the minus. The
        // position is that of the pivot: a centred pivot in a 100 x 100 cell at left 0, top 0
        // lands at (50, -50).
        rt->SetAnchoredPosition(
            {left + pivot.x * cellSize.x, -(top + (1.0f - pivot.y) * cellSize.y)});
    }
}

}  // namespace eng
