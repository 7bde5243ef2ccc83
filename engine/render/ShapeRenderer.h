#pragma once
// A set of vector shapes drawn in the object's local space, in list order (later on top).
//
//   auto* r = obj->AddComponent<ShapeRenderer>();
//   r->Add(Shape::Circle({0, 0}, 0.5f, colors::Yellow)).WithStroke(colors::Black, 0.05f);
//   r->color.a = 0.5f;  // fades every shape
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/Shape.h"

namespace eng {

class ShapeRenderer : public Renderer2D {
public:
    std::vector<Shape> shapes;
    Color color{1.0f};  // multiplies every shape's colours; alpha is the opacity

    Shape& Add(Shape shape) {
        shapes.push_back(std::move(shape));
        return shapes.back();
    }
    void Clear() { shapes.clear(); }
    float opacity() const { return color.a; }
    void SetOpacity(float a) { color.a = a; }

    void Draw(DrawList& dl) override;
    std::optional<Rect> LocalBounds() const override;
};

}  // namespace eng
