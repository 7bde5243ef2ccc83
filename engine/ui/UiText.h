#pragma once
// A text laid out in the element's rectangle: font chain, size, colour (`color`), alignment,
// wrapping, best fit, outline and shadow, and the rich subset (colour, size, bold) when `rich`.
//
// Layout and glyph textures are cached: drawing an unchanged text rasterises nothing; a new
// colour or opacity only re-tints.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/text/TextBlock.h"
#include "engine/text/TextTextures.h"
#include "engine/ui/UiElement.h"

namespace eng {

class Texture;
class TextureCache;

class UiText : public UiElement {
public:
    explicit UiText(std::shared_ptr<FontLibrary> fonts = nullptr);
    ~UiText() override;

    void SetText(std::string utf8);
    const std::string& text() const { return block_.Text(); }
    // A font chain name (FontLibrary); empty keeps the present one.
    void SetFont(const std::string& chain);
    const std::string& font() const { return block_.Style().font; }
    void SetFontSize(int pixels) { block_.MutableStyle().size = pixels; }
    int fontSize() const { return block_.Style().size; }
    void SetBold(bool on) { block_.MutableStyle().bold = on; }
    void SetAlignment(TextHAlign h, TextVAlign v);
    void SetWrap(bool on) { block_.MutableStyle().wrap = on; }
    // Shrinks down to `minSize` until the text fits the rectangle.
    void SetBestFit(bool on, int minSize = 10);
    void SetOutline(int pixels, Color c = colors::Black);
    void SetShadow(glm::vec2 offset, Color c = Color{0.0f, 0.0f, 0.0f, 0.5f});
    void SetRich(bool on) { block_.SetRich(on); }
    bool rich() const { return block_.Rich(); }
    void SetLineSpacing(float s) { block_.MutableStyle().lineSpacing = s; }

    TextStyle& style() { return block_.MutableStyle(); }
    TextBlock& block() { return block_; }
    const TextBlock& block() const { return block_; }

    // The layout at the present rectangle.
    const TextLayout& Layout();
    // The size the text wants when `width` bounds it (0: one line per paragraph).
    glm::vec2 PreferredSize(float width = 0.0f) const;

    void Draw(DrawList& dl, const Rect& local) override;

private:
    mutable TextBlock block_;
    TextTextures textures_;
};

}  // namespace eng
