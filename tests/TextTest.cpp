/*
 * Checks text on its whole way from bytes to pixels: UTF-8 decoding, rich tags, the choice of font
 * for a character, layout, and drawing with cached textures. The fixture draws through a software
 * renderer into a surface in memory, so a test can read back what was drawn. Block builds a text
 * that lives until TearDown; tests then inspect the lines and pieces of its Layout, or call Draw
 * and compare the rasterisation count. Teardown order matters: text blocks go first, then the
 * renderer, then the surface. The last test sends a text through an engine scene and a headless
 * frame instead.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/text/AssetsDir.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/RichText.h"
#include "engine/text/TextBlock.h"
#include "engine/text/TextRenderer.h"
#include "engine/text/Utf8.h"

namespace {

using eng::FontLibrary;
using eng::TextBlock;
using eng::TextHAlign;
using eng::TextLayout;
using eng::TextStyle;
using eng::TextVAlign;

// Compared as whole strings with the file recorded in a laid-out piece, so both must match the
// font file names exactly.
const std::string kGeorgianFile = "NotoSansGeorgian-Regular.ttf";
const std::string kLatinFile = "NotoSans-Regular.ttf";
const std::string kSentence =
    "საქართველოს დედაქალაქი თბილისია, ის მდებარეობს მტკვრის ნაპირზე და მისი ისტორია "
    "თხუთმეტ საუკუნეზე მეტს ითვლის.";

// Covers the three Georgian blocks whole, including code points that GeorgianAlphabet leaves out
// as unassigned.
bool IsGeorgian(char32_t c) {
    return (c >= 0x10A0 && c <= 0x10FF) || (c >= 0x1C90 && c <= 0x1CBF) ||
           (c >= 0x2D00 && c <= 0x2D2F);
}
// ASCII letters and digits only. Spaces and punctuation are neither this nor Georgian, so the run
// test lets them sit in either font.
bool IsLatinOrDigit(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Every code point of the Georgian blocks that Unicode assigns.
std::vector<char32_t> GeorgianAlphabet() {
    // The gaps between the ranges, such as U+10C6 and U+1CBB, are unassigned, and a font has no
    // reason to hold a glyph for them. The list comes to 174 code points.
    std::vector<char32_t> out;
    for (char32_t c = 0x10A0; c <= 0x10C5; ++c) out.push_back(c);
    out.push_back(0x10C7);
    out.push_back(0x10CD);
    for (char32_t c = 0x10D0; c <= 0x10FF; ++c) out.push_back(c);
    for (char32_t c = 0x1C90; c <= 0x1CBA; ++c) out.push_back(c);
    for (char32_t c = 0x1CBD; c <= 0x1CBF; ++c) out.push_back(c);
    for (char32_t c = 0x2D00; c <= 0x2D25; ++c) out.push_back(c);
    out.push_back(0x2D27);
    out.push_back(0x2D2D);
    return out;
}

// Puts nothing between pieces or lines, so a wrapped text comes back without any mark where its
// lines broke.
std::string AllText(const TextLayout& layout) {
    std::string s;
    for (const auto& line : layout.lines)
        for (const auto& p : line.pieces) s += p.text;
    return s;
}

// Works on its own copy. Removing single bytes cannot split a Georgian letter, because the UTF-8
// bytes of such a letter are all above 0x7F.
std::string WithoutSpaces(std::string s) {
    std::erase(s, ' ');
    std::erase(s, '\n');
    return s;
}

// Gives each test its own font library, surface and renderer, so rasterised textures and drawn
// pixels do not carry over from one test to the next.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        fonts = std::make_shared<FontLibrary>(eng::FindAssetsDir() / "fonts");
        ASSERT_TRUE(fonts->Ready());
        // Four bytes per pixel in ARGB order is what the pixel readers rely on: they index the
        // surface as Uint32 and find red at bit 16, green at bit 8 and blue at bit 0.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        Clear();
    }
    void TearDown() override {
        blocks.clear();  // textures go before their renderer
        // GoogleTest still calls TearDown when an assertion in SetUp fails, so either pointer may
        // be null here. The renderer draws into the surface and has to go before it.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    // LitPixels counts whatever is not black, so black is the background it needs.
    void Clear() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    // A zero side of the box stands for no limit: the default box leaves a text unwrapped, and
    // {220, 0} limits the width alone.
    TextBlock& Block(const std::string& text, TextStyle style = {}, glm::vec2 box = {0, 0},
                     bool rich = false) {
        blocks.push_back(std::make_unique<TextBlock>(fonts));
        TextBlock& b = *blocks.back();
        b.SetText(text);
        b.SetStyle(style);
        b.SetBox(box.x, box.y);
        b.SetRich(rich);
        return b;
    }
    // Pixels brighter than black inside a rectangle of the target.
    int LitPixels(int x0, int y0, int w, int h) {
        // SDL may hold draw commands in a batch; flushing makes sure they have reached the surface
        // before its memory is read.
        SDL_RenderFlush(renderer);
        int lit = 0;
        // The rectangle is clamped to the surface, so a caller may pass one that hangs over an
        // edge.
        for (int y = std::max(0, y0); y < std::min(surface->h, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(surface->w, x0 + w); ++x) {
                // The pitch is in bytes, so it is divided by 4 to step through Uint32 pixels. It
                // may be larger than the width and cannot be replaced by it.
                Uint32 px = static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
                // The mask drops alpha. Clear leaves alpha at 255, so without the mask the black
                // background would count as lit.
                if ((px & 0x00FFFFFF) != 0) ++lit;
            }
        return lit;
    }

    std::shared_ptr<FontLibrary> fonts;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Held by pointer so that a growing vector moves the pointers and not the blocks. References
    // returned by earlier Block calls stay valid while a test adds more.
    std::vector<std::unique_ptr<TextBlock>> blocks;
};

TEST_F(TextTest, MixedTextSplitsIntoRunsByScript) {
    const TextLayout& layout = Block("ქულა: 120 Score").Layout();
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& pieces = layout.lines[0].pieces;
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.front().file, kGeorgianFile);
    // rfind with position 0 can match only at the start, so this means "begins with".
    EXPECT_EQ(pieces.front().text.rfind("ქულა", 0), 0u);
    bool sawDigits = false, sawLatin = false;
    for (const auto& p : pieces)
        for (char32_t c : eng::utf8::Decode(p.text)) {
            if (IsGeorgian(c)) {
                EXPECT_EQ(p.file, kGeorgianFile) << p.text;
            }
            if (IsLatinOrDigit(c)) {
                EXPECT_EQ(p.file, kLatinFile) << p.text;
            }
            // The checks above pass trivially for characters that are absent. These flags prove
            // that digits and Latin letters did reach the layout.
            sawDigits |= c >= '0' && c <= '9';
            sawLatin |= c == 'S';
        }
    EXPECT_TRUE(sawDigits && sawLatin);
    // Runs follow one another without gaps on the line.
    for (size_t i = 1; i < pieces.size(); ++i)
        EXPECT_FLOAT_EQ(pieces[i].x, pieces[i - 1].x + pieces[i - 1].width);
    EXPECT_EQ(AllText(layout), "ქულა: 120 Score");
    EXPECT_EQ(layout.missingGlyphs, 0);
}

// CoveringFont answers with a position in the chain: 0 is the Georgian font itself and 1 the
// fallback that supplies Latin letters and digits. A Georgian letter found at 1 or later would be
// drawn in a font other than the one asked for.
TEST_F(TextTest, EveryGeorgianLetterHasAGlyphInEveryChain) {
    const auto alphabet = GeorgianAlphabet();
    for (const char* chainName : {"NotoSansGeorgian", "NotoSerifGeorgian"})
        for (bool bold : {false, true}) {
            const auto& chain = fonts->Chain(chainName);
            // The unary plus turns the char32_t into a plain integer, which the stream prints as a
            // hexadecimal code point.
            for (char32_t c : alphabet)
                EXPECT_EQ(fonts->CoveringFont(chain, c, bold), 0)
                    << chainName << (bold ? " bold" : "") << " U+" << std::hex << +c;
            // The range from '0' to 'z' also holds punctuation such as ':' and '[', which the
            // filter below skips.
            for (char32_t c = '0'; c <= 'z'; ++c)
                if (IsLatinOrDigit(c)) {
                    EXPECT_EQ(fonts->CoveringFont(chain, c, bold), 1);
                }
        }
    // The same alphabet again, this time through encoding, decoding and layout, where a character
    // without a font would show up in missingGlyphs.
    TextStyle style;
    style.font = "NotoSerifGeorgian";
    std::u32string all(alphabet.begin(), alphabet.end());
    all += U" 0123456789 ABCxyz";
    EXPECT_EQ(Block(eng::utf8::Encode(all), style).Layout().missingGlyphs, 0);
}

TEST_F(TextTest, WrapsAtSpacesInsideTheBoxWidth) {
    const float width = 220;
    const TextLayout& layout = Block(kSentence, {}, {width, 0}).Layout();
    // Guards the loop below: if nothing wrapped, there would be no line starts worth checking.
    EXPECT_GE(layout.lines.size(), 4u);
    for (const auto& line : layout.lines) {
        EXPECT_LE(line.width, width);
        EXPECT_GT(line.width, 0);
        ASSERT_FALSE(line.pieces.empty());
        EXPECT_NE(line.pieces.front().text.front(), ' ');  // no space carried to a new line
    }
    // Spaces at a line break may be dropped, so both sides are compared without them. What remains
    // proves that no letter was lost or doubled.
    EXPECT_EQ(WithoutSpaces(AllText(layout)), WithoutSpaces(kSentence));
    // Lines stack without overlapping.
    for (size_t i = 1; i < layout.lines.size(); ++i)
        EXPECT_GE(layout.lines[i].y, layout.lines[i - 1].y + layout.lines[i - 1].height);
}

// The long word cannot fit in 120 pixels, so wrapping at spaces is not enough. The short words on
// either side show that the text around the broken word survives too.
TEST_F(TextTest, WordLongerThanTheBoxBreaksBetweenCharacters) {
    const std::string word = "სახელმწიფოებრიობისათვისაც";
    const TextLayout& layout = Block("ა " + word + " ბ", {}, {120, 0}).Layout();
    EXPECT_GE(layout.lines.size(), 3u);
    for (const auto& line : layout.lines) EXPECT_LE(line.width, 120);
    EXPECT_EQ(WithoutSpaces(AllText(layout)), WithoutSpaces("ა" + word + "ბ"));
}

TEST_F(TextTest, NewlinesBreakLinesAndEmptyLinesKeepTheirHeight) {
    // A newline at the very end opens one more, empty line, so "a\n" counts as two.
    struct Case {
        std::string text;
        size_t lines;
    } cases[] = {{"ერთი", 1}, {"ერთი\nორი", 2}, {"ერთი\n\nსამი", 3}, {"a\n", 2}};
    for (const auto& c : cases) {
        const TextLayout& layout = Block(c.text).Layout();
        EXPECT_EQ(layout.lines.size(), c.lines) << c.text;
        // An empty line has no glyphs to take its height from, yet it must have one, or the line
        // after it would move up.
        for (const auto& line : layout.lines) EXPECT_GT(line.height, 0) << c.text;
    }
    TextStyle spaced;
    spaced.lineSpacing = 1.5f;
    EXPECT_GT(Block("a\nb", spaced).Layout().height, Block("a\nb").Layout().height * 1.4f);
}

TEST_F(TextTest, BestFitShrinksUntilTheTextFits) {
    TextStyle style;
    style.size = 48;
    const glm::vec2 box{300, 120};
    // Shows first that 48 is too large for this box; otherwise the shrinking below would prove
    // nothing.
    EXPECT_FALSE(Block(kSentence, style, box).Layout().fits);

    style.bestFit = true;
    style.minSize = 8;
    const TextLayout& fitted = Block(kSentence, style, box).Layout();
    EXPECT_TRUE(fitted.fits);
    EXPECT_LT(fitted.fontSize, 48);
    EXPECT_GE(fitted.fontSize, 8);
    EXPECT_LE(fitted.height, box.y);
    for (const auto& line : fitted.lines)
        for (const auto& p : line.pieces) EXPECT_EQ(p.pixelSize, fitted.fontSize);
    // The largest size that fits: one pixel more does not.
    style.bestFit = false;
    // If best fit settled on 30, for example, this lays the text out at 31 with shrinking off and
    // expects it not to fit.
    style.size = fitted.fontSize + 1;
    EXPECT_FALSE(Block(kSentence, style, box).Layout().fits);

    // A text that fits stays at its size; an impossible box stops at the minimum.
    style.bestFit = true;
    style.size = 48;
    EXPECT_EQ(Block("ა", style, box).Layout().fontSize, 48);
    style.minSize = 12;
    // A box 10 pixels high is too low at the 12 pixel floor, so the size stops at 12 and fits
    // reports the failure.
    const TextLayout& floor = Block(kSentence, style, {300, 10}).Layout();
    EXPECT_EQ(floor.fontSize, 12);
    EXPECT_FALSE(floor.fits);
}

TEST_F(TextTest, AlignmentPlacesTheTextInTheBox) {
    const glm::vec2 box{400, 300};
    const TextLayout& ref = Block("ქულა 42").Layout();
    // Measured without a box, so these are the natural width and height from which the expected
    // positions are worked out.
    const float w = ref.width, h = ref.height;
    // Centred positions are rounded down to whole pixels: a text 101 wide in the 400 box would
    // start at floor(149.5) = 149. Right and bottom positions are the plain difference, here 299.
    struct Case {
        TextHAlign h;
        TextVAlign v;
        float x, y;
    } cases[] = {
        {TextHAlign::Left, TextVAlign::Top, 0, 0},
        {TextHAlign::Center, TextVAlign::Middle, std::floor((box.x - w) / 2),
         std::floor((box.y - h) / 2)},
        {TextHAlign::Right, TextVAlign::Bottom, box.x - w, box.y - h},
    };
    for (const auto& c : cases) {
        TextStyle style;
        style.hAlign = c.h;
        style.vAlign = c.v;
        const TextLayout& layout = Block("ქულა 42", style, box).Layout();
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_FLOAT_EQ(layout.lines[0].x, c.x);
        EXPECT_FLOAT_EQ(layout.lines[0].y, c.y);
        // A piece's x is measured from the box and not from its line, so it already includes the
        // alignment offset.
        EXPECT_FLOAT_EQ(layout.lines[0].pieces.front().x, c.x);
    }
    // Centred lines of different widths are each centred.
    TextStyle centred;
    centred.hAlign = TextHAlign::Center;
    const TextLayout& two = Block("ა\nაააააა", centred, {400, 0}).Layout();
    ASSERT_EQ(two.lines.size(), 2u);
    // The middle of the 400 box is 200. The tolerance of 1 takes in the rounding down of the
    // line's start.
    EXPECT_NEAR(two.lines[0].x + two.lines[0].width / 2, 200, 1);
    EXPECT_NEAR(two.lines[1].x + two.lines[1].width / 2, 200, 1);
}

TEST_F(TextTest, RichTagsSetColourSizeAndBold) {
    TextStyle style;
    style.size = 20;
    const TextLayout& layout =
        Block("<color=#ff000080>red</color> <size=200%>big</size> <size=30>abs</size> <b>bold</b>",
              style, {}, true)
            .Layout();
    // Matches a piece by its whole text, which works because a change of style starts a new piece.
    // The pointer refers into layout, and null means no such piece.
    auto find = [&](const std::string& text) -> const eng::TextPiece* {
        for (const auto& line : layout.lines)
            for (const auto& p : line.pieces)
                if (p.text == text) return &p;
        return nullptr;
    };
    const auto* red = find("red");
    ASSERT_NE(red, nullptr) << AllText(layout);
    ASSERT_TRUE(red->color.has_value());
    EXPECT_FLOAT_EQ(red->color->r, 1.0f);
    EXPECT_FLOAT_EQ(red->color->g, 0.0f);
    // The last two digits of the tag are alpha: hexadecimal 80 is 128, so the value is 128 / 255,
    // about 0.502.
    EXPECT_NEAR(red->color->a, 128 / 255.0f, 1e-6);
    ASSERT_NE(find("big"), nullptr);
    // A percentage scales the style's size, so 200% of 20 is 40, while a bare number such as the
    // 30 below replaces it.
    EXPECT_EQ(find("big")->pixelSize, 40);
    ASSERT_NE(find("abs"), nullptr);
    EXPECT_EQ(find("abs")->pixelSize, 30);
    ASSERT_NE(find("bold"), nullptr);
    EXPECT_TRUE(find("bold")->bold);
    EXPECT_FALSE(red->bold);
    EXPECT_EQ(AllText(layout), "red big abs bold");
}

TEST_F(TextTest, UnknownMalformedAndUnbalancedTagsAreTolerated) {
    // A tag that is unknown or has a bad value stays visible as typed, while a recognised one
    // disappears even without its partner. In "#12345g" the g is not a hexadecimal digit, so that
    // whole tag is shown.
    struct Case {
        std::string in, shown;
    } cases[] = {
        {"<i>x</i>", "<i>x</i>"},
        {"<color=red>x</color>", "<color=red>x"},  // the closing tag is known, so it goes
        {"<size=abc>x", "<size=abc>x"},
        {"a < b > c", "a < b > c"},
        {"</b>abc<b>def", "abcdef"},
        {"<b>open to the end", "open to the end"},
        {"<", "<"},
        {"<color=#12345g>x", "<color=#12345g>x"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& span : eng::ParseText(c.in, true, 32))
            shown += eng::utf8::Encode(span.text);
        EXPECT_EQ(shown, c.shown) << c.in;
    }
    // A closing tag with nothing open is ignored: it neither makes a span nor upsets the bold that
    // starts later.
    auto spans = eng::ParseText("</b>abc<b>def", true, 32);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_FALSE(spans[0].bold);
    EXPECT_TRUE(spans[1].bold);
}

TEST_F(TextTest, PlainTextIsNeverReadAsMarkup) {
    const std::string text = "<b>ჭეშმარიტი</b> <color=#ff0000>x</color>";
    // Block leaves rich off unless told otherwise, so the tags here must come through as ordinary
    // characters, without bold or colour.
    const TextLayout& layout = Block(text).Layout();
    EXPECT_EQ(AllText(layout), text);
    for (const auto& line : layout.lines)
        for (const auto& p : line.pieces) {
            EXPECT_FALSE(p.bold);
            EXPECT_FALSE(p.color.has_value());
        }
}

TEST_F(TextTest, InvalidUtf8BecomesReplacementCharacters) {
    // Each byte that cannot be part of a valid sequence gives one U+FFFD, so the three bytes of an
    // encoded surrogate give three. Valid input, even beyond U+FFFF, gives a single code point.
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"ქ", U"\u10E5"},
        {"\xff", U"\uFFFD"},
        {"\xc0\xaf", U"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"a\xe1\x83", U"a\uFFFD\uFFFD"},                    // cut short
        {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xf0\x9f\x98\x80", U"\U0001F600"},
    };
    for (const auto& c : cases) {
        auto cps = eng::utf8::Decode(c.in);
        EXPECT_EQ(std::u32string(cps.begin(), cps.end()), c.out);
    }
    std::string junk = "ok \xff\xfe\xc3 \xe1\x83 ";
    // Added on its own because a zero inside a literal would end the string when it is converted
    // from a C string.
    junk.push_back('\0');
    junk += "\x01\x7f<b>\xf8";
    TextBlock& b = Block(junk, {}, {100, 100}, true);
    b.Draw(renderer, 10, 10);
    // These three bytes are U+FFFD in UTF-8: the bad bytes were replaced, not dropped, on their
    // way into the layout.
    EXPECT_NE(AllText(b.Layout()).find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(TextTest, DrawingAnUnchangedTextRasterisesOnce) {
    TextStyle style;
    style.outline = 2;
    TextBlock& b = Block("ქულა: 120 Score", style, {500, 100});
    b.Draw(renderer, 20, 20);
    // Rasterisations is a running total, so later checks compare it with a remembered value
    // instead of expecting zero.
    const int first = b.Rasterisations();
    EXPECT_GT(first, 0);
    EXPECT_GT(LitPixels(20, 20, 500, 100), 100);
    // Position and opacity are applied when drawing, so changing both must cost neither new
    // textures nor a second layout.
    b.Draw(renderer, 40, 40, 0.5f);
    EXPECT_EQ(b.Rasterisations(), first);
    EXPECT_EQ(b.LayoutCount(), 1);

    // Colour, shadow and a box that keeps the same runs only move or tint the textures.
    b.MutableStyle().color = {1, 0, 0, 1};
    b.MutableStyle().shadowOffset = {2, 2};
    b.MutableStyle().hAlign = TextHAlign::Right;
    b.Draw(renderer, 20, 20);
    EXPECT_EQ(b.Rasterisations(), first);

    b.SetText("ქულა: 130 Score");
    b.Draw(renderer, 20, 20);
    EXPECT_GT(b.Rasterisations(), first);
    const int second = b.Rasterisations();
    b.Draw(renderer, 20, 20);
    EXPECT_EQ(b.Rasterisations(), second);

    // Textures belong to one renderer: another one gets its own.
    SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* otherRenderer = SDL_CreateSoftwareRenderer(other);
    b.Draw(otherRenderer, 0, 0);
    EXPECT_GT(b.Rasterisations(), second);
    // The block lives on until TearDown, but SDL destroys a renderer's textures along with it.
    // Releasing them first keeps the block from holding on to dead textures.
    b.ReleaseTextures();
    SDL_DestroyRenderer(otherRenderer);
    SDL_FreeSurface(other);
}

TEST_F(TextTest, OpacityAndColourReachThePixels) {
    TextStyle style;
    style.size = 40;
    style.color = {0, 1, 0, 1};
    TextBlock& b = Block("ბბბ", style);
    b.Draw(renderer, 0, 0, 1.0f);
    SDL_RenderFlush(renderer);
    // Finds the strongest value of one channel in the top left 100 by 60 pixels. The shift picks
    // the channel in ARGB8888: 16 for red, 8 for green.
    auto brightest = [&](int shift) {
        int best = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x) {
                Uint32 px = static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
                best = std::max(best, static_cast<int>((px >> shift) & 0xFF));
            }
        return best;
    };
    EXPECT_GT(brightest(8), 200);  // green
    EXPECT_EQ(brightest(16), 0);   // no red
    // Without this the full-strength letters of the first draw would still be there and set the
    // maximum.
    Clear();
    b.Draw(renderer, 0, 0, 0.25f);
    // A quarter of full green over black is about 64, which lies between the two bounds.
    EXPECT_LT(brightest(8), 80);
    EXPECT_GT(brightest(8), 30);
}

TEST_F(TextTest, MissingFontsLogAnErrorAndDrawNothing) {
    // Created before the library, so that messages logged while fonts are being opened are
    // captured as well.
    eng::LogCapture capture;
    auto none = std::make_shared<FontLibrary>("/nonexistent/fonts");
    TextBlock b(none);
    b.SetText("ქულა 1");
    b.Draw(renderer, 0, 0);
    EXPECT_TRUE(capture.Contains("cannot open font", eng::LogLevel::Error));
    EXPECT_EQ(b.Rasterisations(), 0);
    EXPECT_TRUE(b.Layout().lines.size() <= 1u);

    TextStyle unknown;
    unknown.font = "NoSuchFont";
    // An unknown font name falls back to a chain that still draws Georgian, with a warning rather
    // than an error.
    EXPECT_EQ(Block("ა", unknown).Layout().lines[0].pieces.at(0).file, kGeorgianFile);
    EXPECT_TRUE(capture.Contains("NoSuchFont", eng::LogLevel::Warning));
}

TEST_F(TextTest, ARunTooWideForAnyTextureIsSkipped) {
    eng::LogCapture capture;
    std::string line;
    // The text has no spaces and the block no box width, so nothing breaks these letters up and
    // they stay one very wide run.
    for (int i = 0; i < 4000; ++i) line += "ა";
    TextBlock& b = Block(line + "\nok");
    b.Draw(renderer, 0, 0);
    EXPECT_TRUE(capture.Contains("too wide", eng::LogLevel::Warning));
    EXPECT_EQ(b.Rasterisations(), 1);  // only "ok"
}

// Draws one sample of each feature for a person to look at. The assertion at the end checks that
// the picture could be written, not how it looks.
TEST_F(TextTest, WritesAPictureOfGeorgianAndLatinText) {
    SDL_SetRenderDrawColor(renderer, 40, 70, 110, 255);
    SDL_RenderClear(renderer);
    float y = 10;
    for (int size : {14, 20, 28, 40, 50}) {
        TextStyle style;
        style.size = size;
        TextBlock& b = Block("ქულა: 120 Score " + std::to_string(size) + "px", style);
        b.Draw(renderer, 10, y);
        // The next row starts below the measured height of this one, so the sizes cannot overlap.
        // The blocks further down use fixed steps.
        y += b.Layout().height + 4;
    }
    TextStyle serif;
    serif.font = "NotoSerifGeorgian";
    serif.size = 36;
    serif.bold = true;
    serif.color = {1.0f, 0.85f, 0.3f, 1};
    Block("ჭეშმარიტი თუ ყალბი? 2024", serif).Draw(renderer, 10, y);
    y += 52;
    TextStyle outlined;
    outlined.size = 34;
    outlined.outline = 2;
    outlined.shadowOffset = {3, 3};
    Block("კითხვა 7 / 10 Quiz", outlined).Draw(renderer, 10, y);
    y += 56;
    TextStyle wrapped;
    wrapped.size = 24;
    wrapped.hAlign = TextHAlign::Center;
    wrapped.vAlign = TextVAlign::Middle;
    TextBlock& w = Block(kSentence, wrapped, {520, 200});
    // The same rectangle as the text's box, drawn so that the centring can be judged by eye.
    SDL_Rect frame{10, static_cast<int>(y), 520, 200};
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 80);
    SDL_RenderDrawRect(renderer, &frame);
    w.Draw(renderer, 10, y);
    y += 210;
    TextStyle rich;
    rich.size = 28;
    Block("<color=#ff6060>წითელი</color> <size=150%>დიდი</size> <b>მუქი Bold</b> <i>x</i>", rich,
          {520, 0}, true)
        .Draw(renderer, 10, y);
    y += 60;
    TextStyle fit;
    fit.size = 60;
    fit.bestFit = true;
    fit.minSize = 10;
    Block(kSentence, fit, {520, 90}).Draw(renderer, 10, y);
    SDL_RenderFlush(renderer);
    ASSERT_EQ(IMG_SavePNG(surface, "/tmp/text-look.png"), 0) << IMG_GetError();
}

}  // namespace

namespace {

// Pixels of a read-back frame (y down) brighter than black.
int LitIn(SDL_Surface* s, int x0, int y0, int w, int h) {
    // Stricter than LitPixels: the three channels must add up to more than 60, so a faint pixel
    // such as (20, 20, 20) does not count.
    int lit = 0;
    for (int y = std::max(0, y0); y < std::min(s->h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(s->w, x0 + w); ++x) {
            const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            Uint8 r, g, b, a;
            // Goes through the surface's own format, so the channel order does not matter, but a
            // pixel must still be four bytes wide.
            SDL_GetRGBA(*reinterpret_cast<const Uint32*>(row + x * 4), s->format, &r, &g, &b, &a);
            if (r + g + b > 60) ++lit;
        }
    return lit;
}

TEST(TextRendererTest, DrawsInScreenSpaceAndRasterisesOnlyOnChange) {
    eng::Engine engine;
    eng::RenderOptions options;
    options.headless = true;
    options.clearColor = {0, 0, 0, 1};
    auto& rs = engine.EmplaceSystem<eng::RenderSystem>(options);
    ASSERT_TRUE(rs.hasRenderer());
    eng::GameObject* obj = engine.GetScene().CreateObject("score");
    obj->transform().SetPosition({270.0f, 480.0f, 0.0f});
    auto* label = obj->AddComponent<eng::TextRenderer>(
        std::make_shared<FontLibrary>(eng::FindAssetsDir() / "fonts"));
    TextStyle style;
    style.size = 40;
    style.hAlign = TextHAlign::Center;
    style.vAlign = TextVAlign::Middle;
    style.outline = 2;
    label->text().SetStyle(style);
    label->text().SetText("ქულა 120");
    label->text().SetBox(400, 80);
    ASSERT_TRUE(label->LocalBounds().has_value());
    // The bounds come from the box and not from the text, which is narrower than 400 here.
    EXPECT_FLOAT_EQ(label->LocalBounds()->w, 400);

    auto frame = rs.RenderToSurface();
    ASSERT_TRUE(frame);
    // The box spans x 70..470 and rows 440..520 of the image (y down).
    EXPECT_GT(LitIn(frame.get(), 70, 440, 400, 80), 200);
    // The areas above and below the box must stay black. Ten rows next to each edge are left
    // unchecked.
    EXPECT_EQ(LitIn(frame.get(), 0, 0, 540, 430), 0);
    EXPECT_EQ(LitIn(frame.get(), 0, 530, 540, 430), 0);
    const int first = label->text().Rasterisations();
    EXPECT_GT(first, 0);

    // A second frame with nothing changed must reuse the textures of the first; only the new text
    // after it may add to the count.
    frame = rs.RenderToSurface();
    EXPECT_EQ(label->text().Rasterisations(), first);
    label->text().SetText("ქულა 130");
    frame = rs.RenderToSurface();
    EXPECT_GT(label->text().Rasterisations(), first);

    // At zero opacity the whole frame must be black, although the label still has its text and
    // box.
    label->opacity = 0.0f;
    frame = rs.RenderToSurface();
    EXPECT_EQ(LitIn(frame.get(), 0, 0, 540, 960), 0);
}

}  // namespace
