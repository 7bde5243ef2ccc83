/*
 * Turns a laid-out text block into tinted images in a draw list. Draw brings the piece textures up
 * to date first, then sends them in back-to-front passes: shadow, outline, fill. Textures are
 * found by a running index, so the walk over lines and pieces must keep the order in which they
 * were rasterised.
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

// Layout() runs first because an axis without a box size takes the content's size from it. This
// const method can therefore trigger a layout, which is why the block is mutable.
glm::vec2 TextRenderer::BoxSize() const {
    const TextLayout& layout = block_.Layout();
    const glm::vec2 box = block_.Box();
    return {box.x > 0 ? box.x : layout.width, box.y > 0 ? box.y : layout.height};
}

std::optional<Rect> TextRenderer::LocalBounds() const {
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
    const glm::vec2 size = BoxSize() / ppu;
    // A text with extent along just one axis still has bounds; nullopt needs both to be zero or
    // less.
    if (size.x <= 0 && size.y <= 0) return std::nullopt;
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void TextRenderer::Draw(DrawList& dl) {
    TextureCache* cache = TextureCache::Current();
    if (!cache || opacity <= 0.0f) return;
    textures_.Refresh(block_, *cache);
    const TextLayout& layout = block_.Layout();

    const TextStyle& style = block_.Style();
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
    const glm::vec2 box = BoxSize();
    const glm::vec2 origin = -pivot * box;  // bottom-left of the box, text pixels, y up
    const float alpha = std::clamp(opacity, 0.0f, 1.0f);
    const float outlinePx = static_cast<float>(std::clamp(style.outline, 0, 64));
    // Piece positions are top-left with y down inside the box; local space has y up.
    auto pass = [&](bool useOutline, glm::vec2 offset, const std::optional<Color>& fixed) {
        size_t k = 0;
        for (const TextLine& line : layout.lines)
            for (const TextPiece& p : line.pieces) {
                const auto& tex = useOutline ? textures_.Outline(k) : textures_.Fill(k);
                ++k;
                if (!tex || !tex->get()) continue;
                const float o = useOutline ? outlinePx : 0.0f;
                const float w = static_cast<float>(tex->width());
                const float h = static_cast<float>(tex->height());
                const float left = origin.x + p.x - o + offset.x;
                // Flips y: with box height 80, pivot 0.5, p.y 10 and h 20, bottom is -40 + 80 - 10
                // - 20 = 10. A positive offset.y moves the image down.
                const float bottom = origin.y + box.y - (p.y - o + offset.y) - h;
                Color tint = fixed ? *fixed : block_.PieceColor(p);
                tint.a *= alpha;
                dl.Image(*tex, Rect{left / ppu, bottom / ppu, w / ppu, h / ppu}, tint);
            }
    };
    // With an outline, the shadow is cast from the wider outline textures, so it matches the
    // outlined shape.
    if (style.shadowOffset != glm::vec2(0.0f) && style.shadowColor.a > 0)
        pass(outlinePx > 0, style.shadowOffset, style.shadowColor);
    if (outlinePx > 0) pass(true, {0, 0}, style.outlineColor);
    pass(false, {0, 0}, std::nullopt);
}

}  // namespace eng
