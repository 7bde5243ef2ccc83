#pragma once
// Keeps a surface's pattern at the density it was authored for, however the surface (and its
// parent) are scaled: the surface gets its own copy of the material with the tiling rescaled.
#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Material.h"
#include "engine/render/PatternRenderer.h"

namespace pelko {

class PatternScaler : public eng::Component {
public:
    eng::Handle<eng::PatternRenderer> surface;  // the own one when not set
    // The surface's scale (x, z) at which the authored tiling is right.
    glm::vec2 NormalSurfaceScale{1.0f, 1.0f};
    eng::Material NewMaterial;

    void Start() override { RescaleMaterial(); }
    void RescaleMaterial();
};

}  // namespace pelko
