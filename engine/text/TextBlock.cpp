/*
 * Lays out styled text in a box and draws it with cached textures. LayoutText parses the text into
 * spans, and a Layouter turns these into glyphs, line ranges and positioned pieces, repeated at
 * other sizes for best fit or with shorter text for clipping. TextBlock keeps the last layout
 * under a key of its inputs and renders each piece in white, so colours are applied only when
 * drawing. Pieces are matched to textures by their running index over all lines, an order that
 * rasterising and drawing must share.
 */
#include "engine/text/TextBlock.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/text/RichText.h"
#include "engine/text/Utf8.h"

namespace eng {
namespace {

constexpr float kMaxRunPixels = 8192.0f;

// One code point with the resolved font, size and weight. The colour is borrowed from its
// TextSpan, so the spans must outlive the layout run; Place copies the colour into the finished
// piece.
struct Glyph {
    char32_t cp;
    int font;  // index in the chain
    int px;
    bool bold;
    const std::optional<glm::vec4>* color;
};

bool SameColor(const std::optional<glm::vec4>* a, const std::optional<glm::vec4>* b) {
    // Glyphs of one span share the pointer, which settles the usual case without comparing values.
    if (a == b) return true;
    if (a->has_value() != b->has_value()) return false;
    return !a->has_value() || **a == **b;
}

bool SameRun(const Glyph& a, const Glyph& b) {
    return a.font == b.font && a.px == b.px && a.bold == b.bold && SameColor(a.color, b.color);
}

// Spaces and punctuation stay in the run they are in when its font has them, so "120 Score"
// is one run and not three.
bool IsNeutral(char32_t cp) {
    if (cp < 0x80) return !std::isalnum(static_cast<int>(cp));
    return cp == 0xA0 || (cp >= 0x2000 && cp <= 0x206F) || cp == 0x3000;
}

bool IsSpace(char32_t cp) {
    return cp == ' ' || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A);
}

// Runs one layout at a given size: Itemise picks fonts, BreakLines chooses ranges, Place sets
// coordinates. It can be run again and again, as each run clears the glyphs and ranges. The fonts,
// chain and style are held by reference and must outlive it.
class Layouter {
public:
    Layouter(FontLibrary& fonts, const std::vector<std::string>& chain, const TextStyle& style,
             glm::vec2 box)
        : fonts_(fonts), chain_(chain), style_(style), box_(box) {}

    TextLayout Run(const std::vector<TextSpan>& spans, int size) {
        TextLayout out;
        out.fontSize = size;
        // Without a font chain or SDL_ttf the layout keeps its default values apart from the size.
        if (chain_.empty() || !fonts_.Ready()) return out;
        Itemise(spans, size, out.missingGlyphs);
        BreakLines(out);
        Place(out, size);
        return out;
    }

private:
    TTF_Font* FaceOf(const Glyph& g) { return fonts_.Face(chain_[g.font], g.px, g.bold); }

    void Itemise(const std::vector<TextSpan>& spans, int size, int& missing) {
        glyphs_.clear();
        // The font of the last glyph, carried across spans, so punctuation that opens a new span
        // can still use the font before it.
        int prev = -1;
        for (const TextSpan& span : spans) {
            const bool bold = style_.bold || span.bold;
            // Size 24 with a scale of 1.5 gives 36. The limits match those of FontLibrary::Face,
            // so the recorded size is the one really opened.
            const int px = std::clamp(static_cast<int>(std::lround(size * span.sizeScale)), 1, 512);
            for (char32_t cp : span.text) {
                if (cp == '\t') cp = ' ';
                // Control characters are dropped, except the newline, which BreakLines needs. Tabs
                // have already become spaces.
                if (cp != '\n' && (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0))) continue;
                int font;
                if (cp == '\n') {
                    font = prev < 0 ? 0 : prev;
                } else if (IsNeutral(cp) && prev >= 0 && fonts_.Provides(chain_[prev], cp, bold)) {
                    font = prev;
                } else {
                    font = fonts_.CoveringFont(chain_, cp, bold);
                    if (font < 0) {
                        // Counted for each occurrence. The glyph stays in the text with the first
                        // font, so it is still measured and drawn with whatever that font shows
                        // for it.
                        ++missing;
                        font = 0;
                    }
                }
                if (cp != '\n') prev = font;
                glyphs_.push_back(Glyph{cp, font, px, bold, &span.color});
            }
        }
    }

    // Width in pixels of glyphs [b, e) drawn as runs.
    int Width(size_t b, size_t e) {
        int total = 0;
        // Summed run by run as Place does, so the width tested while wrapping is the width the
        // line gets.
        ForRuns(b, e, [&](size_t rb, size_t re) { total += Measure(rb, re).x; });
        return total;
    }

    template <typename F>
    void ForRuns(size_t b, size_t e, F&& f) {
        size_t rb = b;
        // The loop goes one past the last glyph to close the final run; an empty range calls f not
        // even once.
        for (size_t i = b + 1; i <= e; ++i)
            if (i == e || !SameRun(glyphs_[i], glyphs_[rb])) {
                if (rb < i) f(rb, i);
                rb = i;
            }
    }

    glm::ivec2 Measure(size_t b, size_t e) {
        std::string s;
        for (size_t i = b; i < e; ++i) utf8::Append(s, glyphs_[i].cp);
        int w = 0, h = 0;
        // The run is measured as one string, because kerning makes it differ from the sum of its
        // characters. A face that fails counts as zero width.
        if (TTF_Font* face = FaceOf(glyphs_[b]); face && TTF_SizeUTF8(face, s.c_str(), &w, &h) == 0)
            return {w, h};
        return {0, 0};
    }

    void BreakLines(TextLayout& out) {
        ranges_.clear();
        const bool wrap = style_.wrap && box_.x > 0;
        const int maxW = static_cast<int>(std::floor(box_.x));
        size_t para = 0;
        const size_t n = glyphs_.size();
        // The test is <= so that empty text yields one empty line, and "a" followed by a newline
        // yields two lines, the second one empty.
        while (para <= n) {
            size_t paraEnd = para;
            while (paraEnd < n && glyphs_[paraEnd].cp != '\n') ++paraEnd;
            size_t lineBegin = para, lineEnd = para;
            size_t i = para;
            while (i < paraEnd) {
                // Each round takes the blanks from i to ws and the word from ws to we, and tries
                // to add both to the current line.
                size_t ws = i;
                while (ws < paraEnd && IsSpace(glyphs_[ws].cp)) ++ws;
                if (ws == paraEnd) break;  // trailing spaces are not drawn
                size_t we = ws;
                while (we < paraEnd && !IsSpace(glyphs_[we].cp)) ++we;
                i = we;
                if (!wrap || Width(lineBegin, we) <= maxW) {
                    lineEnd = we;
                    continue;
                }
                if (lineEnd > lineBegin) {
                    // The line ends before the blanks and the next begins at the word. With room
                    // for five equal characters, "aa bb cc" gives the ranges 0-5 and 6-8; the
                    // space at 5 belongs to neither.
                    ranges_.push_back({lineBegin, lineEnd});
                    lineBegin = lineEnd = ws;
                } else {
                    lineBegin = ws;  // spaces at the start of a wrapped line are dropped
                }
                if (Width(lineBegin, we) <= maxW) {
                    lineEnd = we;
                    continue;
                }
                // Longer than the box on its own: break between characters.
                for (size_t k = lineBegin; k < we; ++k) {
                    // The first character of a line is accepted whatever its width, so a box
                    // narrower than one character still moves forward. A word of 7 with room for 3
                    // gives 3, 3 and 1, and the next word may join that last line.
                    if (k > lineBegin && Width(lineBegin, k + 1) > maxW) {
                        ranges_.push_back({lineBegin, k});
                        lineBegin = k;
                    }
                    lineEnd = k + 1;
                }
            }
            ranges_.push_back({lineBegin, lineEnd});
            para = paraEnd + 1;
        }
        // One line for each range, so Place can pair them by index.
        out.lines.resize(ranges_.size());
    }

    void Place(TextLayout& out, int size) {
        float y = 0, contentW = 0;
        for (size_t li = 0; li < ranges_.size(); ++li) {
            auto [b, e] = ranges_[li];
            TextLine& line = out.lines[li];
            int ascent = 0, skip = 0;
            // A first pass finds the tallest ascent and line skip, since the baseline must be
            // known before a piece can be placed.
            ForRuns(b, e, [&](size_t rb, size_t) {
                if (TTF_Font* face = FaceOf(glyphs_[rb])) {
                    ascent = std::max(ascent, TTF_FontAscent(face));
                    skip = std::max(skip, TTF_FontLineSkip(face));
                }
            });
            if (b == e) {  // an empty line is as tall as the text's own font
                if (TTF_Font* face = fonts_.Face(chain_[0], size, style_.bold)) {
                    ascent = TTF_FontAscent(face);
                    skip = TTF_FontLineSkip(face);
                }
            }
            float x = 0;
            ForRuns(b, e, [&](size_t rb, size_t re) {
                TTF_Font* face = FaceOf(glyphs_[rb]);
                if (!face) return;
                TextPiece p;
                for (size_t i = rb; i < re; ++i) utf8::Append(p.text, glyphs_[i].cp);
                int w = 0, h = 0;
                TTF_SizeUTF8(face, p.text.c_str(), &w, &h);
                const Glyph& g = glyphs_[rb];
                p.file = chain_[g.font];
                p.chainIndex = g.font;
                p.pixelSize = g.px;
                p.bold = g.bold;
                p.color = *g.color;
                p.x = x;
                // Puts all pieces of the line on one baseline: with ascents of 20 and 16, the
                // smaller piece starts 4 pixels lower.
                p.y = y + static_cast<float>(ascent - TTF_FontAscent(face));
                p.width = static_cast<float>(w);
                p.height = static_cast<float>(h);
                x += static_cast<float>(w);
                line.pieces.push_back(std::move(p));
            });
            line.y = y;
            line.width = x;
            line.height = std::round(static_cast<float>(skip) * style_.lineSpacing);
            y += line.height;
            contentW = std::max(contentW, x);
        }
        out.width = contentW;
        out.height = y;
        // A box side of zero or less sets no limit on that axis.
        out.fits = (box_.x <= 0 || contentW <= box_.x) && (box_.y <= 0 || y <= box_.y);

        // On an unlimited axis the text is aligned within its own extent, so a short line is still
        // centred against the longest one.
        const float refW = box_.x > 0 ? box_.x : contentW;
        const float refH = box_.y > 0 ? box_.y : y;
        float dy = 0;
        if (style_.vAlign == TextVAlign::Middle) dy = std::floor((refH - y) / 2);
        if (style_.vAlign == TextVAlign::Bottom) dy = refH - y;
        for (TextLine& line : out.lines) {
            float dx = 0;
            // Rounded down to keep whole pixels: a line of 75 in a box of 100 starts at 12, not
            // 12.5. A line wider than the box gets a negative offset.
            if (style_.hAlign == TextHAlign::Center) dx = std::floor((refW - line.width) / 2);
            if (style_.hAlign == TextHAlign::Right) dx = refW - line.width;
            line.x = dx;
            line.y += dy;
            // Piece positions are relative to the whole block, not to their line, so they need the
            // same shift.
            for (TextPiece& p : line.pieces) p.x += dx, p.y += dy;
        }
    }

    FontLibrary& fonts_;
    const std::vector<std::string>& chain_;
    const TextStyle& style_;
    glm::vec2 box_;
    std::vector<Glyph> glyphs_;
    std::vector<std::pair<size_t, size_t>> ranges_;
};

}  // namespace

namespace {

TextLayout FitLayout(Layouter& layouter, const std::vector<TextSpan>& spans, const TextStyle& style,
                     glm::vec2 box, int size) {
    TextLayout best = layouter.Run(spans, size);
    // Best fit only shrinks: a text that fits at its full size, or has no box at all, is done
    // after one run.
    if (!style.bestFit || best.fits || (box.x <= 0 && box.y <= 0)) return best;
    // The largest size in [minSize, size) that fits; the smallest when none does.
    int lo = std::clamp(style.minSize, 1, size), hi = size - 1;
    TextLayout found;
    bool any = false;
    while (lo <= hi) {
        // Binary search, which relies on smaller text fitting whenever larger text does. For sizes
        // 10 to 39 it tries 24 first, then goes on in 25 to 39 if that fits, or else in 10 to 23.
        int mid = lo + (hi - lo) / 2;
        TextLayout trial = layouter.Run(spans, mid);
        if (trial.fits) {
            found = std::move(trial);
            any = true;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (any) return found;
    // Nothing fitted, so the text is laid out at its floor and overflows; the caller sees this in
    // fits.
    return layouter.Run(spans, std::clamp(style.minSize, 1, size));
}

// The first `keep` code points of `spans`, trailing blanks dropped, then an ellipsis.
std::vector<TextSpan> Truncated(const std::vector<TextSpan>& spans, size_t keep) {
    std::vector<TextSpan> out;
    for (const TextSpan& span : spans) {
        if (keep == 0) break;
        TextSpan part = span;
        // keep counts across spans: with spans of 5 and 4 and keep 7, the first stays whole and
        // the second is cut to 2.
        if (part.text.size() > keep) part.text.resize(keep);
        keep -= part.text.size();
        out.push_back(std::move(part));
    }
    while (!out.empty()) {
        std::u32string& t = out.back().text;
        while (!t.empty() && (IsSpace(t.back()) || t.back() == '\n')) t.pop_back();
        if (!t.empty()) break;
        // A span left with nothing but blanks is removed and the trimming goes on in the one
        // before it.
        out.pop_back();
    }
    if (out.empty()) {
        // With no text left, the ellipsis takes the look of the first span.
        out.push_back(spans.empty() ? TextSpan{} : spans.front());
        out.back().text.clear();
    }
    out.back().text.push_back(U'\u2026');
    return out;
}

// Whether a layout stays inside the box; a single line may be taller than a tight box.
bool Inside(const TextLayout& l, glm::vec2 box) {
    if (box.x > 0 && l.width > box.x) return false;
    return box.y <= 0 || l.height <= box.y || l.lines.size() <= 1;
}

// The longest head of the text that fits the box with an ellipsis after it, at `size`.
TextLayout Clip(Layouter& layouter, const std::vector<TextSpan>& spans, int size, glm::vec2 box) {
    size_t total = 0;
    for (const TextSpan& span : spans) total += span.text.size();
    // At most total - 1 code points are kept, because the ellipsis must stand for at least one
    // that was removed.
    size_t lo = 0, hi = total == 0 ? 0 : total - 1;
    // The ellipsis alone is the starting answer, used even when it does not fit itself.
    TextLayout best = layouter.Run(Truncated(spans, 0), size);
    while (lo < hi) {
        // Rounded up so the search ends: with lo 3 and hi 4, rounding down would give 3 again and
        // lo = mid would change nothing.
        size_t mid = lo + (hi - lo + 1) / 2;
        TextLayout trial = layouter.Run(Truncated(spans, mid), size);
        if (Inside(trial, box)) {
            best = std::move(trial);
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    // Not marked as fitting even though the shortened text may lie inside the box, since part of
    // the text is gone.
    best.fits = false;
    best.clipped = true;
    return best;
}

}  // namespace

TextStyle ScaledStyle(const TextStyle& style, float scale) {
    TextStyle s = style;
    if (scale == 1.0f) return s;
    s.size = std::clamp(static_cast<int>(std::lround(style.size * scale)), 1, 512);
    if (!style.bestFit) {
        // A text made for one size grows only as far as its box allows, never below that size.
        s.bestFit = true;
        // Size 20 at scale 1.5 becomes 30 with a floor of 20, so best fit may go back to the
        // authored size but not under it.
        s.minSize = std::min(style.size, s.size);
    } else {
        // The authored floor is not scaled, so the enlarged text may shrink as far as before.
        s.minSize = std::min(style.minSize, s.size);
    }
    return s;
}

TextLayout LayoutText(FontLibrary& fonts, const std::string& text, bool rich,
                      const TextStyle& style, glm::vec2 box) {
    const int size = std::clamp(style.size, 1, 512);
    // Kept in a local because the glyphs in the Layouter point into these spans.
    const std::vector<TextSpan> spans = ParseText(text, rich, size);
    Layouter layouter(fonts, fonts.Chain(style.font), style, box);
    TextLayout fitted = FitLayout(layouter, spans, style, box, size);
    // Inside is more lenient than fits: a single line that is only too tall is returned whole, as
    // cutting characters would not lower it.
    if (!style.clip || fitted.fits || (box.x <= 0 && box.y <= 0) || Inside(fitted, box))
        return fitted;
    return Clip(layouter, spans, fitted.fontSize, box);
}

void TextBlock::TextureDeleter::operator()(SDL_Texture* t) const {
    if (t) SDL_DestroyTexture(t);
}

TextBlock::TextBlock(std::shared_ptr<FontLibrary> fonts) : fonts_(std::move(fonts)) {
    if (!fonts_) fonts_ = FontLibrary::Default();
}
TextBlock::~TextBlock() = default;
TextBlock::TextBlock(TextBlock&&) noexcept = default;
TextBlock& TextBlock::operator=(TextBlock&&) noexcept = default;

TextBlock::Key TextBlock::CurrentKey() const {
    // Holds what the layout depends on. Colours, outline and shadow are left out because they do
    // not move the glyphs. A new layout input must be added both here and in KeyMatches, or a
    // change to it would leave the old layout in place.
    return Key{text_,          rich_,
               style_.font,    style_.size,
               style_.minSize, style_.bold,
               style_.wrap,    style_.bestFit,
               style_.clip,    style_.hAlign,
               style_.vAlign,  style_.lineSpacing,
               box_,           fonts_->TextScale()};
}

bool TextBlock::KeyMatches() const {
    // Field by field, so an unchanged text costs no copy per frame.
    const Key& k = *key_;
    return k.text == text_ && k.rich == rich_ && k.font == style_.font && k.size == style_.size &&
           k.minSize == style_.minSize && k.bold == style_.bold && k.wrap == style_.wrap &&
           k.bestFit == style_.bestFit && k.clip == style_.clip && k.hAlign == style_.hAlign &&
           k.vAlign == style_.vAlign && k.lineSpacing == style_.lineSpacing && k.box == box_ &&
           k.scale == fonts_->TextScale();
}

// Compares only what shapes the pixels of each piece. Position and colour are ignored, as both are
// applied when drawing.
bool TextBlock::SameRaster(const TextLayout& a, const TextLayout& b) const {
    if (a.lines.size() != b.lines.size()) return false;
    for (size_t i = 0; i < a.lines.size(); ++i) {
        const auto& pa = a.lines[i].pieces;
        const auto& pb = b.lines[i].pieces;
        if (pa.size() != pb.size()) return false;
        for (size_t k = 0; k < pa.size(); ++k)
            if (pa[k].text != pb[k].text || pa[k].file != pb[k].file ||
                pa[k].pixelSize != pb[k].pixelSize || pa[k].bold != pb[k].bold)
                return false;
    }
    return true;
}

const TextLayout& TextBlock::Layout() {
    if (!fonts_) return layout_;  // moved from
    if (key_ && KeyMatches()) return layout_;
    Key key = CurrentKey();
    TextLayout fresh =
        LayoutText(*fonts_, text_, rich_, ScaledStyle(style_, fonts_->TextScale()), box_);
    ++layouts_;
    // A new box or alignment that moves the same runs keeps their textures.
    if (!SameRaster(layout_, fresh)) {
        texturesValid_ = false;
        // Counts changes of the pixels, so whoever keeps its own copies of the surfaces can tell
        // when to render them again.
        ++rasterGeneration_;
    }
    // Stored even when the raster is unchanged, because positions and colours may be new.
    layout_ = std::move(fresh);
    key_ = std::move(key);
    return layout_;
}

void TextBlock::ReleaseTextures() {
    textures_.clear();
    texturesValid_ = false;
    textureRenderer_ = nullptr;
}

std::uint64_t TextBlock::RasterGeneration() {
    Layout();
    const int outline = std::clamp(style_.outline, 0, 64);
    // The outline is not part of the layout key, so its changes are noticed here.
    if (outline != generationOutline_) {
        generationOutline_ = outline;
        ++rasterGeneration_;
    }
    return rasterGeneration_;
}

void TextBlock::RasteriseSurfaces(const SurfaceSink& sink) {
    if (!fonts_) return;
    Layout();
    const int outline = std::clamp(style_.outline, 0, 64);
    const SDL_Color white{255, 255, 255, 255};
    auto render = [&](size_t index, bool isOutline, TTF_Font* face, const std::string& text) {
        if (!face) return;
        ++rasterisations_;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(face, text.c_str(), white);
        if (!surface) {
            Log::Warning(std::string("Text: cannot render a run: ") + TTF_GetError());
            return;
        }
        // The surface belongs to this function and is freed right after the call; a sink must copy
        // what it wants to keep.
        sink(index, isOutline, surface);
        SDL_FreeSurface(surface);
    };
    size_t index = 0;
    for (const TextLine& line : layout_.lines)
        for (const TextPiece& p : line.pieces) {
            bool blank = std::all_of(p.text.begin(), p.text.end(), [](char c) { return c == ' '; });
            // No renderer takes textures much larger than this; such a run is not drawn.
            if (p.width > kMaxRunPixels || p.height > kMaxRunPixels) {
                Log::Warning("Text: a run of " + std::to_string(static_cast<int>(p.width)) +
                             " pixels is too wide to draw");
                blank = true;
            }
            if (!blank) {
                render(index, false, fonts_->Face(p.file, p.pixelSize, p.bold), p.text);
                if (outline > 0)
                    render(index, true, fonts_->Face(p.file, p.pixelSize, p.bold, outline), p.text);
            }
            // Skipped pieces use up an index too, so later pieces still match their slots in
            // textures_.
            ++index;
        }
}

void TextBlock::Rasterise(SDL_Renderer* renderer) {
    textures_.clear();
    size_t count = 0;
    for (const TextLine& line : layout_.lines) count += line.pieces.size();
    // Sized from layout_, so Layout must have run just before; the call inside RasteriseSurfaces
    // then finds the key unchanged and keeps the same pieces.
    textures_.resize(count);
    RasteriseSurfaces([&](size_t index, bool isOutline, SDL_Surface* surface) {
        TexturePtr tex(SDL_CreateTextureFromSurface(renderer, surface));
        if (!tex) {
            Log::Warning(std::string("Text: cannot make a texture: ") + SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
        PieceTextures& t = textures_[index];
        (isOutline ? t.ow : t.w) = surface->w;
        (isOutline ? t.oh : t.h) = surface->h;
        (isOutline ? t.outline : t.fill) = std::move(tex);
    });
    textureRenderer_ = renderer;
    textureOutline_ = std::clamp(style_.outline, 0, 64);
    texturesValid_ = true;
}

void TextBlock::Draw(SDL_Renderer* renderer, float x, float y, float opacity) {
    if (!renderer || !fonts_) return;
    Layout();
    const int outline = std::clamp(style_.outline, 0, 64);
    if (!texturesValid_ || textureRenderer_ != renderer || textureOutline_ != outline)
        Rasterise(renderer);
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    // Whole pixels keep the glyph textures from being resampled between pixels.
    x = std::round(x);
    y = std::round(y);
    auto tint = [&](SDL_Texture* tex, const glm::vec4& c) {
        auto byte = [](float v) {
            return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        };
        // Set before each copy, because one outline texture can serve both the shadow and the
        // outline in different colours.
        SDL_SetTextureColorMod(tex, byte(c.r), byte(c.g), byte(c.b));
        SDL_SetTextureAlphaMod(tex, byte(c.a * opacity));
    };
    auto pass = [&](bool useOutline, glm::vec2 offset, const std::optional<glm::vec4>& fixed) {
        size_t k = 0;
        for (const TextLine& line : layout_.lines)
            for (const TextPiece& p : line.pieces) {
                // The index moves on before the test for a missing texture, which keeps pieces and
                // textures in step.
                const PieceTextures& t = textures_[k++];
                SDL_Texture* tex = useOutline ? t.outline.get() : t.fill.get();
                if (!tex) continue;
                tint(tex, fixed ? *fixed : p.color.value_or(style_.color));
                const float o = useOutline ? static_cast<float>(outline) : 0.0f;
                // An outlined surface is larger by the outline on each side: with an outline of 2,
                // a piece at x 10 is drawn from 8 so that its fill lands in the middle.
                SDL_FRect dst{x + p.x - o + offset.x, y + p.y - o + offset.y,
                              static_cast<float>(useOutline ? t.ow : t.w),
                              static_cast<float>(useOutline ? t.oh : t.h)};
                SDL_RenderCopyF(renderer, tex, nullptr, &dst);
            }
    };
    if (style_.shadowOffset != glm::vec2(0.0f) && style_.shadowColor.a > 0) {
        glm::vec4 shadow = style_.shadowColor;
        // An outlined text casts the shadow of its outline, which is the wider shape. The passes
        // go from back to front: shadow, outline, fill.
        pass(outline > 0, style_.shadowOffset, shadow);
    }
    if (outline > 0) pass(true, {0, 0}, style_.outlineColor);
    pass(false, {0, 0}, std::nullopt);
}

}  // namespace eng
