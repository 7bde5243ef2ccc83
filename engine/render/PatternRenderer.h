#pragma once
// A flat surface: the rectangle `size` (local units, centred on `pivot`) filled with its
// material's pattern, tiled by the material's texture scale. Scaling the object stretches the
// tiles with it, as a texture on a mesh does; keeping the density constant is the job of whoever
// changes the material's scale.
#include <glm/vec2.hpp>

#include "engine/render/Material.h"
#include "engine/render/Renderer2D.h"

namespace eng {

class PatternRenderer : public Renderer2D {
public:
    Material material;
    glm::vec2 size{1.0f, 1.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    // More tiles than this are not drawn one by one (a huge scale would stall the frame).
    int maxTiles = 4096;

    void Draw(DrawList& dl) override;
    std::optional<Rect> LocalBounds() const override;
};

}  // namespace eng
