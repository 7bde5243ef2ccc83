#pragma once
// The textures of a TextBlock's pieces, made through a texture cache and made again only when
// the text's pixels change (or the renderer that owned them went away).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/Color.h"

namespace eng {

class DrawList;
class TextBlock;
class Texture;
class TextureCache;
struct TextPiece;

// Where a block's box lies when its pieces are drawn: its bottom-left corner and size in text
// pixels with y up, the text pixels per unit of the target space, and whether piece corners
// snap to whole pixels (screen widgets do, world text does not).
struct TextPlacement {
    glm::vec2 origin{0.0f};
    glm::vec2 box{0.0f};
    float pixelsPerUnit = 1.0f;
    bool snap = false;
};

// The colour of a piece in a pass: `fixed` is the shadow's or the outline's colour, null in the
// fill pass.
using TextPieceColor = std::function<Color(const TextPiece& piece, const Color* fixed)>;

class TextTextures {
public:
    // Brings the textures up to date with `block` (laid out at its present box).
    void Refresh(TextBlock& block, TextureCache& cache);
    // Piece `i` of the layout, in line order; null when the piece drew nothing.
    const std::shared_ptr<Texture>& Fill(std::size_t i) const { return fill_[i]; }
    const std::shared_ptr<Texture>& Outline(std::size_t i) const { return outline_[i]; }
    std::size_t size() const { return fill_.size(); }

    // Draws the block's pieces (refreshed for it) in its passes: the shadow (of the outline when
    // there is one), the outline, then the fill.
    void Draw(DrawList& dl, TextBlock& block, const TextPlacement& place,
              const TextPieceColor& color) const;

private:
    bool Stale(const TextureCache* cache) const;

    std::vector<std::shared_ptr<Texture>> fill_, outline_;
    std::uint64_t generation_ = 0;
    const TextureCache* cache_ = nullptr;
};

}  // namespace eng
