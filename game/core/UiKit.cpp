/*
 * Builds the screens' UI pieces out of engine components. A Place becomes a RectTransform in Node,
 * and the other builders reach Node directly or through Panel; Button, PadGlyph and KeyGlyph then
 * nest further panels, texts and icons under their own face. Each builder returns a pointer into
 * the node it has just made under the given parent, so a caller can go on adjusting it. Radii,
 * icon sizes and glyph parts are worked out once from place.size, so those three need a Place with
 * a fixed size, not a stretched one whose size is relative to the parent.
 */
#include "game/core/UiKit.h"

#include <algorithm>
#include <map>

#include "engine/loc/Localization.h"
#include "engine/text/AssetsDir.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/LocalizedText.h"

namespace pelko::kit {

// With the anchors on the parent's opposite corners, size is a difference from the parent's size:
// an inset of 2 gives -4, which leaves 2 pixels free on each side.
Place Place::Fill(float inset) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset}};
}
Place Place::Centered(glm::vec2 position, glm::vec2 size) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size};
}
// Anchor and pivot both lie on the top edge and y grows upwards, hence the minus: fromTop 20 puts
// the piece's top edge 20 below the parent's.
Place Place::Top(float fromTop, glm::vec2 size, float x) {
    return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {x, -fromTop}, size};
}
Place Place::Bottom(float fromBottom, glm::vec2 size, float x) {
    return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {x, fromBottom}, size};
}
// Only x is stretched. Both anchors share the same y, so height is absolute while the width is the
// parent's less both insets: sideInset 12 and height 80 give a size of {-24, 80}.
Place Place::TopStretch(float fromTop, float height, float sideInset) {
    return {{0, 1}, {1, 1}, {0.5f, 1}, {0, -fromTop}, {-2 * sideInset, height}};
}
Place Place::BottomStretch(float fromBottom, float height, float sideInset) {
    return {{0, 0}, {1, 0}, {0.5f, 0}, {0, fromBottom}, {-2 * sideInset, height}};
}

std::string IconPath(const std::string& icon) {
    return (eng::FindAssetsDir() / "ui" / "icons" / (icon + ".svg")).string();
}

namespace {
void Apply(eng::RectTransform& rt, const Place& p) {
    rt.SetAnchorMin(p.anchorMin);
    rt.SetAnchorMax(p.anchorMax);
    rt.SetPivot(p.pivot);
    rt.SetAnchoredPosition(p.position);
    rt.SetSizeDelta(p.size);
}
}  // namespace

// Relies on CreateUiObject to attach the RectTransform, which is dereferenced without a check. The
// caller adds whatever component draws; a bare node only groups its children.
eng::GameObject* Node(eng::GameObject& parent, const std::string& name, const Place& place) {
    eng::GameObject* o = eng::CreateUiObject(parent, name);
    Apply(*o->GetComponent<eng::RectTransform>(), place);
    return o;
}

eng::UiPanel* Panel(eng::GameObject& parent, const std::string& name, const Place& place,
                    eng::Color fill, float radius, bool shadow) {
    auto* p = Node(parent, name, place)->AddComponent<eng::UiPanel>();
    p->color = fill;
    p->radius = radius;
    // Without a shadow these fields keep UiPanel's own defaults, and a caller may still set its
    // own values afterwards, as KeyGlyph does.
    if (shadow) {
        p->shadowColor = eng::Color{0, 0, 0, 0.28f};
        p->shadowOffset = {0, -5};
        p->shadowSoftness = 10;
    }
    return p;
}

eng::UiPanel* Cover(eng::GameObject& parent, const std::string& name, eng::Color fill) {
    auto* p = Panel(parent, name, Place::Fill(), fill, 0.0f, false);
    p->raycastTarget = true;
    return p;
}

eng::UiText* Text(eng::GameObject& parent, const std::string& name, const Place& place,
                  const std::string& text, int size, eng::Color color, const std::string& phrase,
                  bool center) {
    auto* t = Node(parent, name, place)->AddComponent<eng::UiText>();
    t->SetText(text);
    t->SetFontSize(size);
    t->color = color;
    // Labels lie on top of button faces; as a raycast target the text would take the pointer from
    // the button beneath it.
    t->raycastTarget = false;
    t->SetAlignment(center ? eng::TextHAlign::Center : eng::TextHAlign::Left,
                    eng::TextVAlign::Middle);
    // No phrase means no LocalizedText, so fixed strings such as pad letters stay the same in
    // every language.
    if (!phrase.empty()) {
        auto* loc = t->gameObject().AddComponent<eng::LocalizedText>();
        loc->SetPhrase(phrase);
    }
    return t;
}

eng::UiImage* Icon(eng::GameObject& parent, const std::string& name, const Place& place,
                   const std::string& icon) {
    auto* img = Node(parent, name, place)->AddComponent<eng::UiImage>();
    img->raycastTarget = false;
    img->preserveAspect = true;
    // An empty icon name still gives a usable image component, only without a sprite file.
    if (!icon.empty()) img->SetSpriteFile(IconPath(icon));
    return img;
}

eng::UiButton* Button(eng::GameObject& parent, const std::string& name, const Place& place,
                      eng::Color fill, const std::string& phrase, const std::string& icon,
                      int textSize, const std::string& fixedText) {
    // The corner radius is half the height up to a limit of 26: a button 40 high gets 20 and has
    // fully round ends, one 80 high gets 26.
    eng::UiPanel* face = Panel(parent, name, place, fill, std::min(place.size.y * 0.5f, 26.0f));
    face->sheen = 0.12f;
    face->borderColor = eng::Color{0, 0, 0, 0.18f};
    face->borderWidth = 2.0f;
    auto* btn = face->gameObject().AddComponent<eng::UiButton>();
    // Either kind of label counts. This decides the icon's size and place, and whether the button
    // needs a spoken phrase of its own.
    bool hasLabel = !phrase.empty() || !fixedText.empty();
    if (!icon.empty()) {
        // Beside a label the icon takes half the shorter side and sits 16 from the left edge;
        // alone it takes two thirds and is centred.
        float s = std::min(place.size.x, place.size.y) * (hasLabel ? 0.5f : 0.66f);
        Place ip = hasLabel ? Place{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {16, 0}, {s, s}}
                            : Place::Centered({0, 0}, {s, s});
        Icon(face->gameObject(), "Icon", ip, icon);
    }
    if (!hasLabel && !icon.empty()) {
        // A screen reader says what the icon stands for: the button's own phrase (ShopButton:
        // "Shop") or the icon's.
        static const std::map<std::string, std::string, std::less<>> kIconPhrases = {
            {"account", "Account"}, {"back", "Back"},           {"brain", "Statistics"},
            {"coin", "Coins"},      {"friends", "Friends"},     {"home", "Home"},
            {"info", "About"},      {"language", "Language"},   {"leaderboard", "Leaderboard"},
            {"pause", "Pause"},     {"play", "Play"},           {"settings", "Settings"},
            {"share", "Share"},     {"shop", "Shop"},           {"sound_off", "Sound"},
            {"sound_on", "Sound"},  {"trophy", "Achievements"},
        };
        // The node's name is tried first, without its "Button" ending. The length test leaves a
        // node named just "Button" as it is instead of cutting it to an empty string. This local
        // hides the phrase parameter, which is empty in this branch.
        std::string phrase = name;
        if (phrase.size() > 6 && phrase.ends_with("Button")) phrase.resize(phrase.size() - 6);
        eng::Localization* loc = eng::Localization::Current();
        // With no localization loaded the name cannot be checked, so the icon's phrase is used. An
        // icon missing from the table clears the phrase, and then no UiAccessible is added.
        if (!loc || !loc->HasPhrase(phrase)) {
            auto it = kIconPhrases.find(icon);
            phrase = it != kIconPhrases.end() ? it->second : std::string();
        }
        if (!phrase.empty()) face->gameObject().AddComponent<eng::UiAccessible>()->phrase = phrase;
    }
    if (hasLabel) {
        // Leaves room for the icon: on a 300 by 80 button it spans 16 to 56 and the label starts
        // at 80 * 0.5 + 22 = 62, a gap of 6.
        float left = icon.empty() ? 10.0f : std::min(place.size.x, place.size.y) * 0.5f + 22.0f;
        // A margin on the right as wide as on a plain button's left, so a long label never
        // touches the edge.
        const float right = 18.0f;
        // The label stretches with the face, so unequal margins need a shift as well as a smaller
        // width. With left 10 and right 18 it is 28 narrower and moved by -4, which gives exactly
        // those two margins.
        Place tp{{0, 0}, {1, 1}, {0.5f, 0.5f}, {(left - right) * 0.5f, 0}, {-left - right, -8}};
        // A weighted brightness of the fill picks the text colour. The weights add up to 1, so a
        // white fill scores 1 and gets dark ink without a shadow; anything under 0.8 gets white
        // text with one.
        bool light = fill.r * 0.3f + fill.g * 0.59f + fill.b * 0.11f < 0.8f;
        eng::UiText* label = Text(face->gameObject(), "Label", tp, fixedText, textSize,
                                  light ? palette::White : palette::Ink, phrase, true);
        label->SetWrap(false);
        label->SetBestFit(true, 12);
        if (light) label->SetShadow({1.5f, -1.5f}, eng::Color{0, 0, 0, 0.35f});
    }
    return btn;
}

eng::GameObject* PadGlyph(eng::GameObject& parent, const std::string& name, const Place& place,
                          SDL_GameControllerButton button) {
    // The shorter side sets the scale, so a glyph keeps its proportions in a place that is not
    // square.
    const float side = std::min(place.size.x, place.size.y);
    struct Face {
        SDL_GameControllerButton button;
        const char* letter;
        eng::Color color;
    };
    static const Face kFaces[] = {{SDL_CONTROLLER_BUTTON_A, "A", eng::Hex(0x3cae4e)},
                                  {SDL_CONTROLLER_BUTTON_B, "B", eng::Hex(0xe0474c)},
                                  {SDL_CONTROLLER_BUTTON_X, "X", eng::Hex(0x3a86ff)},
                                  {SDL_CONTROLLER_BUTTON_Y, "Y", eng::Hex(0xf2b320)}};
    // A face button is finished and returned inside the loop; falling out of it means the button
    // is one of the other kinds.
    for (const Face& f : kFaces) {
        if (f.button != button) continue;
        Place round = place;
        round.size = {side, side};
        eng::UiPanel* p = Panel(parent, name, round, f.color, side * 0.5f, false);
        p->borderColor = eng::Color{0, 0, 0, 0.35f};
        p->borderWidth = 2.0f;
        p->sheen = 0.15f;
        eng::UiText* t = Text(p->gameObject(), "Letter", Place::Fill(), f.letter,
                              static_cast<int>(side * 0.62f), palette::White);
        t->SetShadow({1.0f, -1.0f}, eng::Color{0, 0, 0, 0.4f});
        return &p->gameObject();
    }
    const eng::Color dark = eng::Hex(0x2b3645);
    // Start and Back share one drawing. The pill is half as wide again as side, so it can reach
    // beyond a square place.
    if (button == SDL_CONTROLLER_BUTTON_START || button == SDL_CONTROLLER_BUTTON_BACK) {
        Place pill = place;
        pill.size = {side * 1.5f, side * 0.9f};
        eng::UiPanel* p = Panel(parent, name, pill, dark, side * 0.45f, false);
        p->borderColor = eng::Color{1, 1, 1, 0.7f};
        p->borderWidth = 2.0f;
        // The offsets run 0.2, 0 and -0.2 of side, which places the three lines from top to bottom
        // around the centre.
        for (int i = 0; i < 3; ++i)
            Panel(p->gameObject(), "Line" + std::to_string(i),
                  Place::Centered({0, (1 - i) * side * 0.2f}, {side * 0.6f, side * 0.09f}),
                  palette::White, side * 0.045f, false);
        return &p->gameObject();
    }
    // The D-pad: a cross with the arm of `button` lit.
    Place box = place;
    box.size = {side, side};
    eng::GameObject* o = Node(parent, name, box);
    const float arm = side * 0.36f;
    Panel(*o, "Across", Place::Centered({0, 0}, {side, arm}), dark, side * 0.08f, false);
    Panel(*o, "Along", Place::Centered({0, 0}, {arm, side}), dark, side * 0.08f, false);
    // A button that is none of the four directions leaves dir at zero, and the lit square then
    // sits in the middle of the cross.
    glm::vec2 dir{0, 0};
    if (button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) dir = {-1, 0};
    if (button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) dir = {1, 0};
    if (button == SDL_CONTROLLER_BUTTON_DPAD_UP) dir = {0, 1};
    if (button == SDL_CONTROLLER_BUTTON_DPAD_DOWN) dir = {0, -1};
    // With side 50 the arm is 18 wide, the lit square 12.6, and its centre 16 from the middle, so
    // it ends at 22.3, inside the arm's end at 25.
    Panel(*o, "Lit", Place::Centered(dir * (side * 0.32f), {arm * 0.7f, arm * 0.7f}),
          palette::White, side * 0.06f, false);
    return o;
}

eng::GameObject* KeyGlyph(eng::GameObject& parent, const std::string& name, const Place& place,
                          SDL_Keycode key) {
    eng::UiPanel* cap = Panel(parent, name, place, eng::Hex(0xf4f6fa), 8.0f, false);
    cap->borderColor = eng::Hex(0x22304a);
    cap->borderWidth = 2.0f;
    cap->shadowColor = eng::Color{0, 0, 0, 0.3f};
    cap->shadowOffset = {0, -3};
    cap->shadowSoftness = 3;
    const float side = std::min(place.size.x, place.size.y);
    if (key == SDLK_LEFT || key == SDLK_RIGHT) {
        Icon(cap->gameObject(), "Arrow", Place::Centered({0, 0}, {side * 0.62f, side * 0.62f}),
             key == SDLK_LEFT ? "arrow_left" : "arrow_right");
        return &cap->gameObject();
    }
    // Letters and digits as the cap shows them; the few named keys by their usual short name.
    std::string label = "?";
    // SDL keycodes for letters and digits are their ASCII codes, letters in lower case. The offset
    // from SDLK_a therefore gives the capital, and a digit can be cast as it is. A key matched by
    // none of these tests keeps "?".
    if (key >= SDLK_a && key <= SDLK_z)
        label = std::string(1, static_cast<char>('A' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9) label = std::string(1, static_cast<char>(key));
    if (key == SDLK_ESCAPE) label = "Esc";
    if (key == SDLK_SPACE) label = "Space";
    if (key == SDLK_RETURN) label = "Enter";
    // Words such as "Space" get a smaller font than single characters: on a cap with side 50, size
    // 20 instead of 30.
    Text(cap->gameObject(), "Label", Place::Fill(2), label,
         static_cast<int>(side * (label.size() > 1 ? 0.4f : 0.6f)), palette::Ink);
    return &cap->gameObject();
}

}  // namespace pelko::kit
