#pragma once
// The achievement registry: checks every achievement whenever a counter it watches changes,
// pops up a message for an unlocked tier, and builds the list with the selected one's
// description.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"
#include "game/meta/AchievementData.h"

namespace pelko {

class AchievementUI;

class AchievementManager : public eng::Component, public IAchievementChecker {
public:
    static AchievementManager* Instance();

    AchievementList achievements;
    eng::Handle<eng::GameObject> achievementsParentOnUI;
    eng::Handle<eng::UiText> description;
    std::string achievementUIPrefab = "AchievementListItem";
    eng::Handle<eng::GameObject> achievementMessageDisplay;
    eng::Handle<eng::UiImage> achievementMessageDisplayImage;
    eng::Handle<eng::UiText> achievementMessageDisplayLabel;
    eng::Handle<eng::UiText> achievementMessageDisplayDescription;
    float achievementMessageDisplayAnimDuration = 0.25f;
    float achievementMessageDisplayDuration = 3.0f;
    std::vector<eng::Handle<AchievementUI>> UI_Elements;
    int selectedAchievement = 0;

    // Keeps the sound records only: a record that would index out of range or divide by zero
    // is left out with an error naming its faults.
    void SetAchievements(AchievementList list, const std::vector<std::string>& languages,
                         const std::vector<std::string>& combos);

    void RefreshAchievementsUI() override;
    void ChangeSelection(int index);
    void RefreshSelection();
    void CheckIfUnlockedAnyAchievement() override;
    void CheckAchievementUnlock(int index);
    void CheckAchievementUnlock(const std::string& id);
    void CheckAchievementUnlock(const AchievementData* achievement);
    void DisplayAchievementMessage(AchievementData* data);

    bool messageShowing() const {
        return static_cast<bool>(achievementMessageDisplayHideCoroutine);
    }

    void Awake() override;
    void OnDestroy() override;

private:
    eng::Routine MessageRoutine(AchievementData* data);
    eng::RoutineHandle achievementMessageDisplayHideCoroutine;
    bool registered_ = false;
};

}  // namespace pelko
