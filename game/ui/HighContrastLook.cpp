/*
 * Switches a panel and its texts between their authored look and a strong one. Capture stores the
 * authored values, and Apply writes either set, capturing first if that hasn't happened yet.
 * OnEnable applies the stored setting, so a change made while the object is shown needs its own
 * call to Apply.
 */
#include "game/ui/HighContrastLook.h"

#include <algorithm>
#include <cmath>

#include "game/core/AppData.h"

namespace pelko {
namespace {

// Undoes the sRGB encoding, since luminance has to be summed from linear light.
float Channel(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Luminance(eng::Color c) {
    return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b);
}

}  // namespace

float ContrastRatio(eng::Color a, eng::Color b) {
    float la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so argument order doesn't matter and the result is at least
    // 1; white and black give 1.05 / 0.05 = 21.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05f) / (lb + 0.05f);
}

namespace contrast {
// White on deep fills, black on white, with outlines that part them from the busy world.
ContrastColors TrueButton() {
    return {eng::Hex(0x0a5c2b), eng::colors::White, eng::colors::White, 6.0f};
}
ContrastColors FalseButton() {
    return {eng::Hex(0x9e1016), eng::colors::White, eng::colors::White, 6.0f};
}
ContrastColors BossAnswer() {
    return {eng::Hex(0x2a0f5c), eng::colors::White, eng::Hex(0xffd400), 5.0f};
}
ContrastColors StatementCard() {
    return {eng::colors::White, eng::colors::Black, eng::colors::Black, 6.0f};
}
ContrastColors BossCard() {
    return {eng::colors::Black, eng::colors::White, eng::Hex(0xffd400), 6.0f};
}
}  // namespace contrast

// Has to run while the authored look is in place: after Apply(true) it would record the strong
// colours as the ones to restore.
void HighContrastLook::Capture() {
    if (face) {
        fill_ = face->color;
        border_ = face->borderColor;
        borderWidth_ = face->borderWidth;
        sheen_ = face->sheen;
    }
    textLooks_.clear();
    for (auto& t : texts) {
        TextLook look;
        if (t) {
            look.color = t->color;
            look.outline = t->style().outline;
            look.outlineColor = t->style().outlineColor;
            look.shadowOffset = t->style().shadowOffset;
        }
        // An empty handle still gets an entry, because Apply pairs texts and looks by index.
        textLooks_.push_back(look);
    }
    captured_ = true;
}

void HighContrastLook::Apply(bool high) {
    if (!captured_) Capture();
    applied_ = high;
    if (face) {
        face->color = high ? strong.fill : fill_;
        face->borderColor = high ? strong.outline : border_;
        face->borderWidth = high ? strong.outlineWidth : borderWidth_;
        // A sheen lightens the fill's top and would eat into the contrast.
        face->sheen = high ? 0.0f : sheen_;
    }
    // Texts added since the last Capture have no recorded look and are left alone.
    for (std::size_t i = 0; i < texts.size() && i < textLooks_.size(); ++i) {
        eng::UiText* t = texts[i].Get();
        if (!t) continue;
        const TextLook& look = textLooks_[i];
        // Keep the text's own opacity (a fading label stays fading).
        const float alpha = t->color.a;
        t->color = high ? strong.text : look.color;
        t->color.a = alpha;
        // The strong look drops the letters' outline and shadow, leaving plain text on the fill.
        t->style().outline = high ? 0 : look.outline;
        t->style().outlineColor = look.outlineColor;
        t->style().shadowOffset = high ? glm::vec2(0.0f) : look.shadowOffset;
    }
}

void HighContrastLook::OnEnable() {
    Apply(AppData::HighContrast());
}

HighContrastLook* AddHighContrastLook(eng::UiPanel& face, const ContrastColors& strong) {
    auto* look = face.gameObject().AddComponent<HighContrastLook>();
    look->face = &face;
    look->strong = strong;
    for (eng::UiText* t : face.gameObject().GetComponentsInChildren<eng::UiText>(true))
        look->texts.emplace_back(t);
    // Captures again even if the component already did so while its handles were empty. Nothing is
    // applied here: the strong look arrives with OnEnable or a call to Apply.
    look->Capture();
    return look;
}

}  // namespace pelko
