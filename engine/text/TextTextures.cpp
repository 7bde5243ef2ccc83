/*
 * Keeps one fill and one outline slot per laid-out piece, both indexed by the piece's position in
 * line order. Refresh fills the slots from the block's surfaces, and Draw walks the same layout
 * with a running counter to find them again. Refresh therefore has to run before Draw whenever the
 * text changes.
 */
#include "engine/text/TextTextures.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/text/TextBlock.h"

namespace eng {

bool TextTextures::Stale(const TextureCache* cache) const {
    if (cache != cache_) return true;
    // A null slot is a piece that drew nothing, so it does not count as stale; otherwise a text
    // with blank runs would be rasterised on every refresh.
    for (const auto* list : {&fill_, &outline_})
        for (const auto& t : *list)
            if (t && !t->get()) return true;  // its renderer went away
    return false;
}

void TextTextures::Refresh(TextBlock& block, TextureCache& cache) {
    const std::uint64_t generation = block.RasterGeneration();
    std::size_t count = 0;
    for (const TextLine& line : block.Layout().lines) count += line.pieces.size();
    if (generation == generation_ && !Stale(&cache) && fill_.size() == count) return;
    // Every slot starts null because the sink is not called for blank runs.
    fill_.assign(count, nullptr);
    outline_.assign(count, nullptr);
    block.RasteriseSurfaces([&](std::size_t i, bool isOutline, SDL_Surface* surface) {
        if (i < count) (isOutline ? outline_ : fill_)[i] = cache.FromSurface(surface);
    });
    generation_ = generation;
    cache_ = &cache;
}

void TextTextures::Draw(DrawList& dl, TextBlock& block, const TextPlacement& place,
                        const TextPieceColor& color) const {
    const TextStyle& style = block.Style();
    const float ppu = place.pixelsPerUnit > 0 ? place.pixelsPerUnit : 1.0f;
    const float outlinePx = static_cast<float>(std::clamp(style.outline, 0, 64));
    auto snap = [&](float v) { return place.snap ? std::round(v) : v; };
    // Pieces are placed from the box's top-left with y down; the target space has y up.
    auto pass = [&](bool useOutline, glm::vec2 offset, const Color* fixed) {
        std::size_t k = 0;
        for (const TextLine& line : block.Layout().lines)
            for (const TextPiece& p : line.pieces) {
                const std::size_t i = k++;
                if (i >= fill_.size()) return;
                const auto& tex = useOutline ? outline_[i] : fill_[i];
                if (!tex || !tex->get()) continue;
                const float o = useOutline ? outlinePx : 0.0f;
                const float w = static_cast<float>(tex->width());
                const float h = static_cast<float>(tex->height());
                const float left = snap(place.origin.x + p.x - o + offset.x);
                // Flips y: with origin.y -40, box height 80, p.y 10 and a 20 pixel texture, the
                // bottom is -40 + 80 - 10 - 20 = 10. Subtracting `o` shifts the larger outline
                // texture up and left so it stays centred on its fill, and a positive shadow y
                // moves down.
                const float bottom = snap(place.origin.y + place.box.y - (p.y - o + offset.y) - h);
                dl.Image(*tex, Rect{left / ppu, bottom / ppu, w / ppu, h / ppu}, color(p, fixed));
            }
    };
    // With an outline, the shadow uses the outline textures so that its shape matches the outlined
    // text.
    if (style.shadowOffset != glm::vec2(0.0f) && style.shadowColor.a > 0)
        pass(outlinePx > 0, style.shadowOffset, &style.shadowColor);
    if (outlinePx > 0) pass(true, {0, 0}, &style.outlineColor);
    pass(false, {0, 0}, nullptr);
}

}  // namespace eng
