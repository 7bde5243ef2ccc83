#include "game/core/UiKit.h"

#include <map>

#include "engine/loc/Localization.h"
#include "engine/text/AssetsDir.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/LocalizedText.h"

namespace pelko::kit {

Place Place::Fill(float inset) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset}};
}
Place Place::Centered(glm::vec2 position, glm::vec2 size) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size};
}
Place Place::Top(float fromTop, glm::vec2 size, float x) {
    return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {x, -fromTop}, size};
}
Place Place::Bottom(float fromBottom, glm::vec2 size, float x) {
    return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {x, fromBottom}, size};
}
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
    t->raycastTarget = false;
    t->SetAlignment(center ? eng::TextHAlign::Center : eng::TextHAlign::Left,
                    eng::TextVAlign::Middle);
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
    if (!icon.empty()) img->SetSpriteFile(IconPath(icon));
    return img;
}

eng::UiButton* Button(eng::GameObject& parent, const std::string& name, const Place& place,
                      eng::Color fill, const std::string& phrase, const std::string& icon,
                      int textSize, const std::string& fixedText) {
    eng::UiPanel* face = Panel(parent, name, place, fill, std::min(place.size.y * 0.5f, 26.0f));
    face->sheen = 0.12f;
    face->borderColor = eng::Color{0, 0, 0, 0.18f};
    face->borderWidth = 2.0f;
    auto* btn = face->gameObject().AddComponent<eng::UiButton>();
    bool hasLabel = !phrase.empty() || !fixedText.empty();
    if (!icon.empty()) {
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
        std::string phrase = name;
        if (phrase.size() > 6 && phrase.ends_with("Button")) phrase.resize(phrase.size() - 6);
        eng::Localization* loc = eng::Localization::Current();
        if (!loc || !loc->HasPhrase(phrase)) {
            auto it = kIconPhrases.find(icon);
            phrase = it != kIconPhrases.end() ? it->second : std::string();
        }
        if (!phrase.empty()) face->gameObject().AddComponent<eng::UiAccessible>()->phrase = phrase;
    }
    if (hasLabel) {
        float left = icon.empty() ? 10.0f : std::min(place.size.x, place.size.y) * 0.5f + 22.0f;
        // A margin on the right as wide as on a plain button's left, so a long label never
        // touches the edge.
        const float right = 18.0f;
        Place tp{{0, 0}, {1, 1}, {0.5f, 0.5f}, {(left - right) * 0.5f, 0}, {-left - right, -8}};
        bool light = fill.r * 0.3f + fill.g * 0.59f + fill.b * 0.11f < 0.8f;
        eng::UiText* label = Text(face->gameObject(), "Label", tp, fixedText, textSize,
                                  light ? palette::White : palette::Ink, phrase, true);
        label->SetWrap(false);
        label->SetBestFit(true, 12);
        if (light) label->SetShadow({1.5f, -1.5f}, eng::Color{0, 0, 0, 0.35f});
    }
    return btn;
}

}  // namespace pelko::kit
