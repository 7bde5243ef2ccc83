#pragma once
// A box: fill colour (`color`), optional rounded corners, border and soft drop shadow. With a
// clear colour and no border it is just a container.
#include <glm/vec2.hpp>

#include "engine/render/Color.h"
#include "engine/ui/UiElement.h"

namespace eng {

class UiPanel : public UiElement {
public:
    float radius = 0.0f;  // corner radius, logical pixels
    Color borderColor = colors::Clear;
    float borderWidth = 0.0f;  // drawn inside the edge
    Color shadowColor = colors::Clear;
    glm::vec2 shadowOffset{0.0f, -4.0f};
    float shadowSoftness = 8.0f;  // pixels the shadow fades over
    // A lighter top half, for a slightly raised look (0: flat).
    float sheen = 0.0f;

    float cornerRadius() const override { return radius; }
    void Draw(DrawList& dl, const Rect& local) override;
};

// A soft shadow under a rounded rectangle that fades outwards over `softness` pixels.
void DrawSoftShadow(DrawList& dl, const Rect& r, float radius, Color color, float softness);

}  // namespace eng
