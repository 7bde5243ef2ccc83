/*
 * Draws a text block as one image per laid-out piece, in up to three passes: shadow, outline, then
 * fill on top. The setters only edit the block's style or text; the box is taken from the
 * element's rectangle again before a layout is read, so a resize needs no extra call.
 */
#include "engine/ui/UiText.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {

UiText::UiText(std::shared_ptr<FontLibrary> fonts)
    : block_(fonts ? std::move(fonts) : FontLibrary::Default()) {
    raycastTarget = false;  // labels let presses through to their button
}

UiText::~UiText() = default;

void UiText::SetText(std::string utf8) {
    block_.SetText(std::move(utf8));
}

void UiText::SetFont(const std::string& chain) {
    if (!chain.empty()) block_.MutableStyle().font = chain;
}

void UiText::SetAlignment(TextHAlign h, TextVAlign v) {
    block_.MutableStyle().hAlign = h;
    block_.MutableStyle().vAlign = v;
}

void UiText::SetBestFit(bool on, int minSize) {
    block_.MutableStyle().bestFit = on;
    block_.MutableStyle().minSize = minSize;
}

void UiText::SetOutline(int pixels, Color c) {
    block_.MutableStyle().outline = std::max(0, pixels);
    block_.MutableStyle().outlineColor = c;
}

void UiText::SetShadow(glm::vec2 offset, Color c) {
    block_.MutableStyle().shadowOffset = offset;
    block_.MutableStyle().shadowColor = c;
}

// Negative sizes, as from a rectangle squeezed by its anchors, count as zero.
const TextLayout& UiText::Layout() {
    const Rect r = localRect();
    block_.SetBox(std::max(0.0f, r.w), std::max(0.0f, r.h));
    return block_.Layout();
}

glm::vec2 UiText::PreferredSize(float width) const {
    // Works on a copy with best fit off, since shrinking to a box would hide the size the text
    // wants; the block's own style and box stay untouched.
    TextStyle style = block_.Style();
    style.bestFit = false;
    const TextLayout l = LayoutText(block_.Fonts(), block_.Text(), block_.Rich(), style,
                                    {std::max(0.0f, width), 0.0f});
    return {l.width, l.height};
}

void UiText::Draw(DrawList& dl, const Rect& r) {
    TextureCache* cache = TextureCache::Current();
    if (!cache || block_.Text().empty() || r.w <= 0.0f || r.h <= 0.0f) return;
    // Must come before Refresh and Layout, so that textures and pieces both follow the present
    // rectangle.
    block_.SetBox(r.w, r.h);
    textures_.Refresh(block_, *cache);
    const TextLayout& layout = block_.Layout();

    const TextStyle& style = block_.Style();
    const Color base = drawColor();
    const Color t = tint();
    // Clamped again because style() lets callers set the outline without SetOutline.
    const float outlinePx = static_cast<float>(std::clamp(style.outline, 0, 64));
    // Pieces are placed from the box's top-left with y down; our space has y up.
    auto pass = [&](bool useOutline, glm::vec2 offset, const Color* fixed) {
        size_t k = 0;
        for (const TextLine& line : layout.lines)
            for (const TextPiece& p : line.pieces) {
                const auto& tex = useOutline ? textures_.Outline(k) : textures_.Fill(k);
                // Counts pieces across all lines and must advance before the skip below, or later
                // pieces would take their neighbours' textures.
                ++k;
                if (!tex || !tex->get()) continue;
                const float o = useOutline ? outlinePx : 0.0f;
                const float w = static_cast<float>(tex->width());
                const float h = static_cast<float>(tex->height());
                const float left = std::round(r.x + p.x - o + offset.x);
                // Flips y: in a box with y 100 and height 50, a piece 10 down and 20 tall gets its
                // bottom at 150 - 10 - 20 = 120. A positive offset.y therefore moves a shadow
                // down.
                const float bottom = std::round(r.y + r.h - (p.y - o + offset.y) - h);
                Color c = fixed ? *fixed * t : (p.color ? *p.color * t : base);
                if (p.color) c.a *= base.a;
                dl.Image(*tex, Rect{left, bottom, w, h}, c);
            }
    };
    if (style.shadowOffset != glm::vec2(0.0f) && style.shadowColor.a > 0) {
        Color sc = style.shadowColor;
        sc.a *= base.a;
        // With an outline the shadow uses the outline's shape, so it matches the wider letters.
        pass(outlinePx > 0, style.shadowOffset, &sc);
    }
    if (outlinePx > 0) {
        Color oc = style.outlineColor;
        oc.a *= base.a;
        pass(true, {0, 0}, &oc);
    }
    pass(false, {0, 0}, nullptr);
}

}  // namespace eng
