#pragma once
// A laid-out, cached piece of text drawn with an SDL_Renderer.
//
// The text is split into runs by glyph coverage of its font chain, wrapped at spaces to the box
// width (a word longer than the box breaks between characters), broken at explicit newlines,
// aligned in the box, optionally shrunk to fit it, and drawn with an outline or a shadow.
// Layout and textures are cached: drawing a text that did not change rasterises nothing, and
// colour, opacity and shadow changes only re-tint the cached textures.
//
// Textures belong to the renderer they were made for: call ReleaseTextures() (or destroy the
// block) before that renderer is destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/text/FontLibrary.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextStyle {
    std::string font = FontLibrary::kDefaultChain;  // a chain name
    int size = 32;                                  // pixels
    bool bold = false;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    TextHAlign hAlign = TextHAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
    bool wrap = true;          // at the box width; explicit newlines always break
    float lineSpacing = 1.0f;  // times the font's line height
    bool bestFit = false;      // shrink down to `minSize` until the text fits the box
    int minSize = 10;
    // What still does not fit (after best fit, at its floor) is cut and ends in an ellipsis, so
    // nothing is drawn outside the box; one line is always kept.
    bool clip = true;
    int outline = 0;  // pixels; drawn under the text in `outlineColor`
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 shadowOffset{0.0f, 0.0f};  // none while zero
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.5f};
};

// One rasterised unit: text of one font, size, weight and colour on one line.
struct TextPiece {
    std::string text;  // UTF-8
    std::string file;  // font file
    int chainIndex = 0;
    int pixelSize = 0;
    bool bold = false;
    std::optional<glm::vec4> color;  // a rich colour; none: the style's
    float x = 0, y = 0;              // top-left, relative to the box
    float width = 0, height = 0;
};

struct TextLine {
    float x = 0, y = 0, width = 0, height = 0;
    std::vector<TextPiece> pieces;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0, height = 0;  // of the content
    int fontSize = 0;             // after best fit
    int missingGlyphs = 0;        // code points no font of the chain has
    bool fits = true;             // the whole text inside the box (when it has a size)
    bool clipped = false;         // cut to the box and ended with an ellipsis
};

class TextBlock {
public:
    explicit TextBlock(std::shared_ptr<FontLibrary> fonts = FontLibrary::Default());
    ~TextBlock();
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;
    TextBlock(TextBlock&&) noexcept;
    TextBlock& operator=(TextBlock&&) noexcept;

    void SetText(std::string utf8) { text_ = std::move(utf8); }
    const std::string& Text() const { return text_; }
    // Rich texts read the tag subset; plain texts (the default) are shown exactly as written.
    void SetRich(bool rich) { rich_ = rich; }
    bool Rich() const { return rich_; }
    void SetStyle(const TextStyle& style) { style_ = style; }
    const TextStyle& Style() const { return style_; }
    TextStyle& MutableStyle() { return style_; }
    // Zero in either direction: unbounded that way (no wrapping when the width is zero).
    void SetBox(float width, float height) { box_ = {width, height}; }
    glm::vec2 Box() const { return box_; }

    // Laid out again only when the text, the style's layout fields or the box changed.
    const TextLayout& Layout();
    // Draws with the box's top-left at (x, y) in the renderer's logical pixels.
    void Draw(SDL_Renderer* renderer, float x, float y, float opacity = 1.0f);
    void ReleaseTextures();

    // For drawers that keep their own textures (TextRenderer): the pieces of Layout(), in line
    // order, each rendered white (tint it with PieceColor) to a surface that lives for the call;
    // `outline` surfaces are Style().outline pixels larger on every side. Null surfaces are
    // skipped (blank runs). RasterGeneration() changes whenever these pixels would.
    using SurfaceSink = std::function<void(size_t piece, bool outline, SDL_Surface* surface)>;
    void RasteriseSurfaces(const SurfaceSink& sink);
    std::uint64_t RasterGeneration();
    glm::vec4 PieceColor(const TextPiece& piece) const {
        return piece.color.value_or(style_.color);
    }

    FontLibrary& Fonts() const { return *fonts_; }
    // Debug counters: glyph runs rendered to surfaces, and layouts computed.
    int Rasterisations() const { return rasterisations_; }
    int LayoutCount() const { return layouts_; }

private:
    struct Key {
        std::string text;
        bool rich = false;
        std::string font;
        int size = 0, minSize = 0;
        bool bold = false, wrap = false, bestFit = false, clip = true;
        TextHAlign hAlign{};
        TextVAlign vAlign{};
        float lineSpacing = 0;
        glm::vec2 box{};
        float scale = 1.0f;
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const;
    };
    using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
    struct PieceTextures {
        TexturePtr fill, outline;
        int w = 0, h = 0, ow = 0, oh = 0;
    };

    Key CurrentKey() const;
    bool KeyMatches() const;
    bool SameRaster(const TextLayout& a, const TextLayout& b) const;
    void Rasterise(SDL_Renderer* renderer);

    std::shared_ptr<FontLibrary> fonts_;
    std::string text_;
    bool rich_ = false;
    TextStyle style_;
    glm::vec2 box_{0.0f, 0.0f};

    std::optional<Key> key_;
    TextLayout layout_;
    std::vector<PieceTextures> textures_;  // one per piece, lines in order
    SDL_Renderer* textureRenderer_ = nullptr;
    int textureOutline_ = 0;
    bool texturesValid_ = false;
    std::uint64_t rasterGeneration_ = 1;
    int generationOutline_ = 0;
    int rasterisations_ = 0;
    int layouts_ = 0;
};

// `style` at the player's text size: the size grows by `scale`, and the text shrinks back
// towards its old size where the box has no room: a best-fit floor stays where it was, and a
// text without best fit shrinks no lower than its own size. What fitted still fits.
TextStyle ScaledStyle(const TextStyle& style, float scale);

// Lays out `text` without drawing, at the style's own size (TextBlock::Layout lays it out at
// ScaledStyle(style, fonts.TextScale())).
TextLayout LayoutText(FontLibrary& fonts, const std::string& text, bool rich,
                      const TextStyle& style, glm::vec2 box);

}  // namespace eng
