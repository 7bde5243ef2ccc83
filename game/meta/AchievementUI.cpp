/*
 * Fills one list entry with the picture, numbered name and font of the tier being worked on.
 */
#include "game/meta/AchievementUI.h"

#include "engine/loc/Localization.h"
#include "game/core/GameManager.h"
#include "game/meta/AchievementData.h"
#include "game/meta/AchievementPictures.h"

namespace pelko {

void AchievementUI::Initialise(const AchievementData& data, const std::string& language) {
    const int n = data.TierCount();
    // CurrentTier gives 0 even without tiers, so indexing below would run past the empty list.
    if (n == 0) return;
    const int k = data.CurrentTier();
    if (displayImage)
        displayImage->SetSprite(
            AchievementPicture(data.achievements[static_cast<std::size_t>(k)].displayImage));
    if (!nameText) return;
    // Counts down like the unlock message, but for the next tier: with three tiers and the first
    // unlocked, it shows 2.
    nameText->SetText(AchievementData::TextIn(data.displayNames, language) + " " +
                      std::to_string(n - k));
    eng::Localization* loc = eng::Localization::Current();
    GameManager* gm = GameManager::Instance();
    std::string font = loc ? loc->Font(gm ? gm->GeoPlusLatinRich : "GeoPlusLatinRich") : "";
    if (!font.empty()) nameText->SetFont(font);
}

}  // namespace pelko
