#pragma once
// The level and its subject: a small badge under the top bar for the whole level, and a banner
// that announces a new level's subject for a moment when it begins.
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/GameSubjectType.h"

namespace pelko {

class LevelBanner : public eng::Component {
public:
    eng::Handle<eng::UiElement> badge;  // the panel: it grows to a second line of subject
    eng::Handle<eng::UiImage> badgeIcon;
    eng::Handle<eng::UiText> badgeLevel;
    eng::Handle<eng::UiText> badgeText;  // the subject
    eng::Handle<eng::GameObject> announcement;
    eng::Handle<eng::UiImage> announcementIcon;
    eng::Handle<eng::UiText> announcementLevel;
    eng::Handle<eng::UiText> announcementSubject;
    float announceSeconds = 2.4f;

    void Show(int level, GameSubjectType subject, bool announce);
    void HideAnnouncement();

    // "Level 2" in the current language.
    static std::string LevelText(int level);
    // The subject's name in the current language.
    static std::string SubjectName(GameSubjectType subject);
    // Smallest size at which the badge shows a subject on one line; a longer name takes two.
    static constexpr int kOneLineMinSize = 16;
    // Whether the badge shows its subject on two lines now.
    bool badgeTwoLines() const { return badgeTwoLines_; }

private:
    void LayOutBadge(GameSubjectType subject);
    bool badgeTwoLines_ = false;
    std::optional<float> badgeTop_;
};

}  // namespace pelko
