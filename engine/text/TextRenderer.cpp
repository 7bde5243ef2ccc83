/*
 * Draws one text block through the render system. Draw refreshes the cached textures, places the
 * box around the pivot and passes a tint for each piece. BoxSize and LocalBounds read the same
 * cached layout, and sizes stay in text pixels until divided by pixelsPerUnit.
 */
#include "engine/text/TextRenderer.h"

#include "engine/text/TextTextures.h"

#include <algorithm>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {

TextRenderer::TextRenderer(std::shared_ptr<FontLibrary> fonts)
    : block_(fonts ? std::move(fonts) : FontLibrary::Default()) {
    renderSpace = RenderSpace::Screen;
}

TextRenderer::~TextRenderer() = default;

glm::vec2 TextRenderer::BoxSize() const {
    const TextLayout& layout = block_.Layout();
    const glm::vec2 box = block_.Box();
    return {box.x > 0 ? box.x : layout.width, box.y > 0 ? box.y : layout.height};
}

std::optional<Rect> TextRenderer::LocalBounds() const {
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
    const glm::vec2 size = BoxSize() / ppu;
    if (size.x <= 0 && size.y <= 0) return std::nullopt;
    // A 400 by 80 box with a centred pivot at 2 pixels per unit gives {-100, -20, 200, 40}.
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void TextRenderer::Draw(DrawList& dl) {
    TextureCache* cache = TextureCache::Current();
    if (!cache || opacity <= 0.0f) return;
    // Must come before the draw below, which looks textures up by piece index.
    textures_.Refresh(block_, *cache);
    const glm::vec2 box = BoxSize();
    TextPlacement place;
    place.origin = -pivot * box;  // the box's bottom-left, text pixels, y up
    place.box = box;
    place.pixelsPerUnit = pixelsPerUnit;
    const float alpha = std::clamp(opacity, 0.0f, 1.0f);
    textures_.Draw(dl, block_, place, [&](const TextPiece& p, const Color* fixed) {
        Color tint = fixed ? *fixed : block_.PieceColor(p);
        tint.a *= alpha;
        return tint;
    });
}

}  // namespace eng
