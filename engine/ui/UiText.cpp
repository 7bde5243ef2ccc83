/*
 * Joins a text block to the interface: the setters change the block's text or style, and drawing
 * lays it out in the element's rectangle and colours the resulting pieces. The block needs its box
 * before it is laid out or its textures are refreshed, so Layout and Draw both set it first.
 * Measuring goes round the block's own layout and leaves its box alone.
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

const TextLayout& UiText::Layout() {
    const Rect r = localRect();
    // A negative width or height, as from a parent smaller than the size delta, counts as zero.
    block_.SetBox(std::max(0.0f, r.w), std::max(0.0f, r.h));
    return block_.Layout();
}

glm::vec2 UiText::PreferredSize(float width) const {
    TextStyle style = ScaledStyle(block_.Style(), block_.Fonts().TextScale());
    // Measured on a copy with best fit off, so the answer is the full-size text and not one shrunk
    // to the box.
    style.bestFit = false;
    const TextLayout l = LayoutText(block_.Fonts(), block_.Text(), block_.Rich(), style,
                                    {std::max(0.0f, width), 0.0f});
    return {l.width, l.height};
}

void UiText::Draw(DrawList& dl, const Rect& r) {
    TextureCache* cache = TextureCache::Current();
    // Without a current texture cache nothing is drawn.
    if (!cache || block_.Text().empty() || r.w <= 0.0f || r.h <= 0.0f) return;
    block_.SetBox(r.w, r.h);
    textures_.Refresh(block_, *cache);
    const Color base = drawColor();
    const Color t = tint();
    TextPlacement place;
    place.origin = {r.x, r.y};
    place.box = {r.w, r.h};
    place.snap = true;
    textures_.Draw(dl, block_, place, [&](const TextPiece& p, const Color* fixed) {
        if (fixed) {
            // The shadow and the outline fade with the text.
            Color c = *fixed;
            c.a *= base.a;
            c = c * t;
            if (p.color) c.a *= base.a;
            return c;
        }
        // Plain pieces take the element's colour. Rich ones keep their own, tinted, and still fade
        // with the element: alpha 0.8 under a base alpha of 0.5 and a white tint gives 0.4.
        if (!p.color) return base;
        Color c = *p.color * t;
        c.a *= base.a;
        return c;
    });
}

}  // namespace eng
