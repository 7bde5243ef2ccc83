/*
 * Writes the level and subject into a lasting badge and, on request, into an announcement that
 * appears, waits and hides itself. Show updates the badge on every call and leaves its size to
 * LayOutBadge, which picks one or two lines; the announcement part runs only when asked for and
 * present. Names go through the current localization with a fallback, so a missing phrase still
 * gives a text. Show and HideAnnouncement both kill running tweens before they change the panel.
 */
#include "game/ui/LevelBanner.h"

#include <array>
#include <string>

#include "engine/core/Tween.h"
#include "engine/loc/Localization.h"
#include "engine/text/AssetsDir.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UiTweens.h"
#include "game/core/AppData.h"

namespace pelko {
namespace {

std::string Translate(const std::string& phrase, const std::string& fallback) {
    eng::Localization* loc = eng::Localization::Current();
    return loc && loc->HasPhrase(phrase) ? loc->Translation(phrase) : fallback;
}

std::string SubjectIcon(GameSubjectType subject) {
    return (eng::FindAssetsDir() / "ui" / "icons" / ("subject_" + ToString(subject) + ".svg"))
        .string();
}

}  // namespace

std::string LevelBanner::LevelText(int level) {
    std::array<std::string, 1> args{std::to_string(level)};
    return eng::FormatPhrase(Translate("LevelNumber", "{0}"), args);
}

std::string LevelBanner::SubjectName(GameSubjectType subject) {
    std::string name = ToString(subject);
    return Translate("Subject_" + name, name);
}

void LevelBanner::Show(int level, GameSubjectType subject, bool announce) {
    std::string icon = SubjectIcon(subject);
    if (badgeIcon) badgeIcon->SetSpriteFile(icon);
    if (badgeLevel) badgeLevel->SetText(LevelText(level));
    LayOutBadge(subject);
    if (!announce || !announcement) return;
    if (announcementIcon) announcementIcon->SetSpriteFile(icon);
    if (announcementLevel) announcementLevel->SetText(LevelText(level));
    if (announcementSubject) announcementSubject->SetText(SubjectName(subject));
    eng::GameObject* panel = announcement.Get();
    // Tweens hang on two targets, the panel for scale and its element for alpha, so both are
    // cleared. A fade left from an earlier Show would otherwise deactivate the panel in the middle
    // of the new announcement.
    eng::Tweens::KillAll(panel);
    panel->SetActive(true);
    auto* element = panel->GetComponent<eng::UiElement>();
    if (element) {
        eng::Tweens::KillAll(element);
        element->SetAlpha(1.0f);
    }
    if (AppData::ReducedMotion() && element) {
        // Less motion: it fades in where it stays instead of springing up.
        panel->transform().SetLocalScale(glm::vec3(1.0f));
        element->SetAlpha(0.0f);
        eng::Tweens::Fade(*element, 1.0f, 0.25f);
    } else {
        panel->transform().SetLocalScale(glm::vec3(0.6f, 0.6f, 1.0f));
        eng::Tweens::Scale(panel, 1.0f, 0.25f).SetEase(eng::Ease::OutBack);
    }
    if (!element) return;
    eng::Handle<eng::GameObject> h = panel;
    // The delay counts from this call, so the 0.25 s entrance is part of announceSeconds. The
    // callback checks a handle because the panel may be gone by then.
    eng::Tweens::Fade(*element, 0.0f, 0.35f).SetDelay(announceSeconds).OnComplete([h] {
        if (h) h->SetActive(false);
    });
}

// One line at a readable size when the name allows it; otherwise two lines, broken where the
// subject's own two-line label breaks it (the subject grid's), and a badge grown to hold them.
void LevelBanner::LayOutBadge(GameSubjectType subject) {
    if (!badgeText) return;
    constexpr int kSize = 19;
    constexpr float kLineHeight = 24.0f;
    const std::string name = SubjectName(subject);
    eng::RectTransform& rt = badgeText->rectTransform();
    badgeText->SetFontSize(kSize);
    badgeText->SetText(name);
    badgeText->SetWrap(false);
    const float room = badge ? badge->rectTransform().SizeDelta().x + rt.SizeDelta().x : 0.0f;
    const float width = badgeText->PreferredSize(0.0f).x;
    // The width measured at size 19 is compared as if scaled to 16: a room of 160 allows 160 * 19
    // / 16 = 190, so a name 200 wide takes two lines. A room of 0, as without a badge, keeps one
    // line.
    badgeTwoLines_ = room > 0.0f && width * kOneLineMinSize > room * kSize;
    if (badgeTwoLines_) {
        badgeText->SetText(Translate("SubjectLabel_" + ToString(subject), name));
        badgeText->SetWrap(true);
    }
    const float lines = badgeTwoLines_ ? 2.0f : 1.0f;
    rt.SetSizeDelta({rt.SizeDelta().x, 4.0f + kLineHeight * lines});
    if (!badge) return;
    // The panel grows downwards: its top stays clear of the bar above.
    eng::RectTransform& panel = badge->rectTransform();
    // The top edge is remembered once and stays the fixed point of later layouts. The height is 52
    // for one line and 76 for two, so the centre moves 12 lower while the top stays put.
    if (!badgeTop_) badgeTop_ = panel.AnchoredPosition().y + panel.SizeDelta().y * 0.5f;
    const float height = 28.0f + kLineHeight * lines;
    panel.SetSizeDelta({panel.SizeDelta().x, height});
    panel.SetAnchoredPosition({panel.AnchoredPosition().x, *badgeTop_ - height * 0.5f});
}

void LevelBanner::HideAnnouncement() {
    if (!announcement) return;
    eng::Tweens::KillAll(announcement.Get());
    if (auto* element = announcement->GetComponent<eng::UiElement>()) eng::Tweens::KillAll(element);
    announcement->SetActive(false);
}

}  // namespace pelko
