/*
 * Multiplies a surface's pattern tiling by its own and its parent's scale, measured against the
 * authored scale.
 */
#include "game/world/PatternScaler.h"

namespace pelko {

void PatternScaler::RescaleMaterial() {
    if (!surface) surface = GetComponent<eng::PatternRenderer>();
    if (!surface) return;
    const eng::Transform& t = surface->transform();
    const glm::vec3 own = t.LocalScale();
    const glm::vec3 parent = t.Parent() ? t.Parent()->LocalScale() : glm::vec3(1.0f);
    NewMaterial = surface->material;
    const glm::vec2 present = NewMaterial.mainTextureScale;
    // A zero normal scale divides nothing; own x 4 under a parent of 2, against a normal of 2,
    // makes the tiling four times as dense.
    auto ratio = [](float a, float b) { return b != 0.0f ? a / b : a; };
    NewMaterial.mainTextureScale = {ratio(own.x * parent.x, NormalSurfaceScale.x) * present.x,
                                    ratio(own.z * parent.z, NormalSurfaceScale.y) * present.y};
    surface->material = NewMaterial;
}

}  // namespace pelko
