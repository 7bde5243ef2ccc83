#include "game/ui/LevelBanner.h"

#include <array>
#include <string>

#include "engine/core/Tween.h"
#include "engine/loc/Localization.h"
#include "engine/text/AssetsDir.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UiTweens.h"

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
    if (badgeText) badgeText->SetText(SubjectName(subject));
    if (!announce || !announcement) return;
    if (announcementIcon) announcementIcon->SetSpriteFile(icon);
    if (announcementLevel) announcementLevel->SetText(LevelText(level));
    if (announcementSubject) announcementSubject->SetText(SubjectName(subject));
    eng::GameObject* panel = announcement.Get();
    eng::Tweens::KillAll(panel);
    panel->SetActive(true);
    panel->transform().SetLocalScale(glm::vec3(0.6f, 0.6f, 1.0f));
    auto* element = panel->GetComponent<eng::UiElement>();
    if (element) {
        eng::Tweens::KillAll(element);
        element->SetAlpha(1.0f);
    }
    eng::Tweens::Scale(panel, 1.0f, 0.25f).SetEase(eng::Ease::OutBack);
    if (!element) return;
    eng::Handle<eng::GameObject> h = panel;
    eng::Tweens::Fade(*element, 0.0f, 0.35f).SetDelay(announceSeconds).OnComplete([h] {
        if (h) h->SetActive(false);
    });
}

void LevelBanner::HideAnnouncement() {
    if (!announcement) return;
    eng::Tweens::KillAll(announcement.Get());
    if (auto* element = announcement->GetComponent<eng::UiElement>()) eng::Tweens::KillAll(element);
    announcement->SetActive(false);
}

}  // namespace pelko
