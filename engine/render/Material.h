#pragma once
// What a surface is painted with: a texture (a picture file, or a vector tile drawn in the unit
// square) repeated `mainTextureScale` times across the surface, shifted by `mainTextureOffset`,
// tinted by `color`. Copied by value: a surface that needs its own tiling takes a copy.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/render/Affine2.h"
#include "engine/render/Color.h"

namespace eng {

class DrawList;
class Texture;

struct Material {
    std::string name;
    // One tile of the pattern, drawn into the given rectangle (the unit square scaled to a tile).
    std::function<void(DrawList&, const Rect&)> tile;
    std::shared_ptr<Texture> texture;  // used when there is no vector tile
    glm::vec2 mainTextureScale{1.0f, 1.0f};
    glm::vec2 mainTextureOffset{0.0f, 0.0f};
    Color color{1.0f};
};

}  // namespace eng
