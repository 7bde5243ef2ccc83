/*
 * Turns a picture name into a sprite: a medal name yields a callback that draws it from shapes,
 * another non-empty name an icon's file path. Parse reduces the medal name to two table indexes,
 * which the callback carries to DrawMedal, where they choose colours, ribbon, emblem and the
 * number of stars. All sizes are fractions of the rectangle's shorter side, so a medal keeps its
 * proportions at every size. The y axis points up.
 */
#include "game/meta/AchievementPictures.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "game/core/UiKit.h"

namespace pelko {
namespace {

// The colours of one medal: rim fills the outer disc and outlines the stars, face the inner disc,
// shine the highlight.
struct Metal {
    const char* name;
    eng::Color face, rim, shine;
};
// The order matters: an entry's index plus one is its number of stars, so bronze gets one and gold
// three. Parse walks this table and the emblems in one loop of three, so a further entry needs
// that bound changed as well.
constexpr Metal kMetals[] = {
    {"bronze", eng::Hex(0xcd7f32), eng::Hex(0x8a4f1c), eng::Hex(0xf0b27a)},
    {"silver", eng::Hex(0xc0c7d0), eng::Hex(0x7d8794), eng::Hex(0xf4f7fa)},
    {"gold", eng::Hex(0xffc83d), eng::Hex(0xb7860b), eng::Hex(0xfff1b0)},
};
// DrawMedal picks the ribbon colour and the drawing function by these positions, so a reordering
// has to be repeated there.
constexpr const char* kEmblems[] = {"sword", "flame", "mask"};

// Splits at the first underscore after the prefix: "medal_flame_gold" leaves "flame" and "gold",
// giving emblem 1 and metal 2. "medal_flame_gold_x" fails, as "gold_x" is no metal. After a
// failure the outputs may be -1, so use them only when the result is true.
bool Parse(const std::string& name, int& emblem, int& metal) {
    const std::string prefix = "medal_";
    if (name.rfind(prefix, 0) != 0) return false;
    std::string rest = name.substr(prefix.size());
    auto cut = rest.find('_');
    if (cut == std::string::npos) return false;
    std::string e = rest.substr(0, cut), m = rest.substr(cut + 1);
    emblem = metal = -1;
    for (int i = 0; i < 3; ++i) {
        if (e == kEmblems[i]) emblem = i;
        if (m == kMetals[i].name) metal = i;
    }
    return emblem >= 0 && metal >= 0;
}

// c is the emblem's middle and s its scale. The blade points up, its tip 0.54 of s above c, with
// guard, grip and pommel below it.
void Sword(eng::DrawList& dl, glm::vec2 c, float s, eng::Color ink) {
    std::vector<glm::vec2> blade = {{c.x - 0.07f * s, c.y - 0.12f * s},
                                    {c.x + 0.07f * s, c.y - 0.12f * s},
                                    {c.x + 0.07f * s, c.y + 0.42f * s},
                                    {c.x, c.y + 0.54f * s},
                                    {c.x - 0.07f * s, c.y + 0.42f * s}};
    dl.FillPolygon(blade, eng::Hex(0xf4f7fa));
    eng::StrokeStyle edge{.width = 0.03f * s, .join = eng::LineJoin::Round};
    // The first point is repeated only after the fill, so that the outline runs back to its start.
    blade.push_back(blade.front());
    dl.StrokePolyline(blade, edge, ink);
    dl.FillRoundedRect(eng::Rect::FromCenter({c.x, c.y - 0.14f * s}, {0.36f * s, 0.07f * s}),
                       0.03f * s, ink);
    dl.FillRoundedRect(eng::Rect::FromCenter({c.x, c.y - 0.3f * s}, {0.08f * s, 0.26f * s}),
                       0.03f * s, ink);
    dl.FillCircle({c.x, c.y - 0.45f * s}, 0.06f * s, ink);
}

// Takes the same parameters as the other emblems but leaves the ink unused, as the flame has no
// outline. The yellow core is filled second and so lies on the red.
void Flame(eng::DrawList& dl, glm::vec2 c, float s, eng::Color) {
    eng::Path outer;
    outer.MoveTo({c.x, c.y - 0.42f * s})
        .CubicTo({c.x - 0.4f * s, c.y - 0.42f * s}, {c.x - 0.36f * s, c.y + 0.05f * s},
                 {c.x - 0.12f * s, c.y + 0.2f * s})
        .CubicTo({c.x - 0.12f * s, c.y + 0.34f * s}, {c.x - 0.02f * s, c.y + 0.44f * s},
                 {c.x + 0.06f * s, c.y + 0.52f * s})
        .CubicTo({c.x + 0.04f * s, c.y + 0.36f * s}, {c.x + 0.42f * s, c.y + 0.2f * s},
                 {c.x + 0.3f * s, c.y - 0.14f * s})
        .CubicTo({c.x + 0.24f * s, c.y - 0.34f * s}, {c.x + 0.12f * s, c.y - 0.42f * s},
                 {c.x, c.y - 0.42f * s})
        .Close();
    dl.FillPath(outer, eng::Hex(0xff5a3c));
    eng::Path inner;
    inner.MoveTo({c.x, c.y - 0.38f * s})
        .CubicTo({c.x - 0.22f * s, c.y - 0.38f * s}, {c.x - 0.2f * s, c.y - 0.06f * s},
                 {c.x - 0.04f * s, c.y + 0.12f * s})
        .CubicTo({c.x + 0.02f * s, c.y + 0.02f * s}, {c.x + 0.22f * s, c.y - 0.02f * s},
                 {c.x + 0.16f * s, c.y - 0.2f * s})
        .CubicTo({c.x + 0.12f * s, c.y - 0.32f * s}, {c.x + 0.06f * s, c.y - 0.38f * s},
                 {c.x, c.y - 0.38f * s})
        .Close();
    dl.FillPath(inner, eng::Hex(0xffd43b));
}

// A chameleon's head: the one that changes colour.
void Mask(eng::DrawList& dl, glm::vec2 c, float s, eng::Color ink) {
    // Painted from back to front: head, two patches of colour, the white of the eye, then the
    // pupil. Changing the order would cover the smaller shapes.
    dl.FillEllipse({c.x, c.y}, {0.36f * s, 0.3f * s}, eng::Hex(0x47c26b));
    dl.FillEllipse({c.x - 0.1f * s, c.y - 0.02f * s}, {0.2f * s, 0.16f * s}, eng::Hex(0x8a5cf0));
    dl.FillEllipse({c.x + 0.12f * s, c.y + 0.1f * s}, {0.12f * s, 0.1f * s}, eng::Hex(0x3a86ff));
    dl.FillCircle({c.x + 0.14f * s, c.y + 0.1f * s}, 0.1f * s, eng::Hex(0xffffff));
    dl.FillCircle({c.x + 0.17f * s, c.y + 0.1f * s}, 0.05f * s, ink);
    eng::StrokeStyle curl{
        .width = 0.05f * s, .join = eng::LineJoin::Round, .cap = eng::LineCap::Round};
    dl.StrokeArc({c.x - 0.3f * s, c.y - 0.3f * s}, 0.12f * s, 90.0f, 270.0f, curl,
                 eng::Hex(0x2c8a4a));
    eng::StrokeStyle lip{
        .width = 0.03f * s, .join = eng::LineJoin::Round, .cap = eng::LineCap::Round};
    dl.StrokeArc({c.x + 0.1f * s, c.y - 0.12f * s}, 0.16f * s, 200.0f, 120.0f, lip, ink);
}

// Both indexes must be from 0 to 2, which Parse ensures; they are not checked again. Later shapes
// cover earlier ones, so the ribbon comes first and the stars last.
void DrawMedal(eng::DrawList& dl, const eng::Rect& r, int emblem, int metal) {
    const Metal& m = kMetals[metal];
    float s = std::min(r.w, r.h);
    glm::vec2 c = r.Center();
    // Raises the disc to make room for the ribbon: its lowest point, 0.52 of s below c, then lies
    // 0.46 below the rectangle's middle, inside the edge at 0.5.
    c.y += s * 0.06f;
    // Ribbon tails under the disc.
    const eng::Color ribbon = emblem == 0   ? eng::Hex(0xe0474c)
                              : emblem == 1 ? eng::Hex(0x3a86ff)
                                            : eng::Hex(0x2eaa5c);
    // side mirrors one outline to the left and right. The point at 0.42 between those at 0.5 and
    // 0.52 cuts the notch into the tail's end.
    for (float side : {-1.0f, 1.0f}) {
        std::vector<glm::vec2> tail = {{c.x + side * 0.06f * s, c.y - 0.1f * s},
                                       {c.x + side * 0.3f * s, c.y - 0.2f * s},
                                       {c.x + side * 0.24f * s, c.y - 0.5f * s},
                                       {c.x + side * 0.15f * s, c.y - 0.42f * s},
                                       {c.x + side * 0.08f * s, c.y - 0.52f * s}};
        dl.FillPolygon(tail, ribbon);
    }
    float radius = 0.36f * s;
    dl.FillCircle(c, radius, m.rim);
    // The smaller disc leaves a ring of the rim: for s = 100 the radii are 36 and about 31.
    dl.FillCircle(c, radius * 0.86f, m.face);
    dl.FillEllipse({c.x - radius * 0.3f, c.y + radius * 0.38f}, {radius * 0.36f, radius * 0.16f},
                   eng::Color{m.shine.r, m.shine.g, m.shine.b, 0.7f});
    const eng::Color ink = kit::palette::Ink;
    // For s = 100 the emblem's scale is 43.2, so the sword's tip ends about 23 above the centre,
    // well inside the face.
    float e = radius * 1.2f;
    if (emblem == 0) Sword(dl, c, e, ink);
    if (emblem == 1) Flame(dl, c, e, ink);
    if (emblem == 2) Mask(dl, c, e, ink);
    // One star per metal grade at the top.
    for (int i = 0; i <= metal; ++i) {
        // Centres the row on the disc: gold's stars sit at -0.13, 0 and 0.13 of s, silver's at
        // -0.065 and 0.065.
        float x = c.x + (static_cast<float>(i) - static_cast<float>(metal) * 0.5f) * 0.13f * s;
        glm::vec2 sc{x, c.y + radius + 0.06f * s};
        std::vector<glm::vec2> star;
        // Ten points, 36 degrees apart, alternate between the outer and inner radius. The first is
        // at 90 degrees, so a tip points up.
        for (int k = 0; k < 10; ++k) {
            float a = 3.14159265f * 0.5f + static_cast<float>(k) * 3.14159265f / 5.0f;
            float rr = (k % 2 == 0 ? 0.06f : 0.026f) * s;
            star.push_back({sc.x + std::cos(a) * rr, sc.y + std::sin(a) * rr});
        }
        dl.FillPolygon(star, eng::Hex(0xffd43b));
        star.push_back(star.front());
        dl.StrokePolyline(star, {.width = 0.012f * s, .join = eng::LineJoin::Round}, m.rim);
    }
}

}  // namespace

eng::UiSprite AchievementPicture(const SpriteRef& picture) {
    eng::UiSprite sprite;
    sprite.name = picture.name;
    int emblem = 0, metal = 0;
    if (Parse(picture.name, emblem, metal)) {
        // The two numbers are captured by value, so the sprite can outlive the picture it was made
        // from.
        sprite.draw = [emblem, metal](eng::DrawList& dl, const eng::Rect& r) {
            DrawMedal(dl, r, emblem, metal);
        };
    } else if (!picture.name.empty()) {
        // An empty name gets neither a callback nor a file.
        sprite.file = kit::IconPath(picture.name);
    }
    return sprite;
}

bool AchievementPictureExists(const SpriteRef& picture) {
    int emblem = 0, metal = 0;
    if (Parse(picture.name, emblem, metal)) return true;
    // With an error code the file test answers false on a failure instead of throwing.
    std::error_code ec;
    return !picture.name.empty() &&
           std::filesystem::is_regular_file(kit::IconPath(picture.name), ec);
}

}  // namespace pelko
