/*
 * Draws a list of shapes under one tint and unites their boxes. The bounds ignore the tint, so a
 * fully faded set draws nothing yet still reports its box.
 */
#include "engine/render/ShapeRenderer.h"

#include "engine/render/DrawList.h"

namespace eng {

void ShapeRenderer::Draw(DrawList& dl) {
    if (color.a <= 0.0f) return;
    dl.DrawShapes(shapes, color);
}

std::optional<Rect> ShapeRenderer::LocalBounds() const {
    std::optional<Rect> all;
    for (const Shape& s : shapes) {
        auto r = s.LocalBounds();
        if (!r) continue;
        all = all ? Rect::FromMinMax(glm::min(all->Min(), r->Min()), glm::max(all->Max(), r->Max()))
                  : *r;
    }
    return all;
}

}  // namespace eng
