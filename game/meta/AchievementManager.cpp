/*
 * Keeps the achievement records that pass the fault check, has them re-examined whenever a stored
 * counter changes, and shows them as a list and as a timed pop-up. SetAchievements fills the
 * records, RefreshAchievementsUI then builds an entry for each, and RefreshSelection writes
 * outline, progress and description into what was built. achievements and UI_Elements run in
 * parallel, so one index means the same record in both, and a new list needs its entries rebuilt.
 * The pop-up runs as a routine whose handle also tells whether a message is showing.
 */
#include "game/meta/AchievementManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/loc/Localization.h"
#include "game/audio/SoundController.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/AchievementPictures.h"
#include "game/meta/AchievementUI.h"

namespace pelko {
namespace {

// The component that registered first in Awake. OnDestroy clears it, so that a later one can take
// its place.
AchievementManager* g_instance = nullptr;

std::string CurrentLanguage() {
    eng::Localization* loc = eng::Localization::Current();
    return loc ? loc->CurrentLanguage() : std::string();
}

std::string FontOf(const std::string& phrase) {
    eng::Localization* loc = eng::Localization::Current();
    return loc ? loc->Font(phrase) : std::string();
}

}  // namespace

AchievementManager* AchievementManager::Instance() {
    return g_instance;
}

void AchievementManager::Awake() {
    // The first component to awake registers. A second one leaves that registration alone and has
    // itself destroyed.
    if (!g_instance) {
        g_instance = this;
        registered_ = true;
        // Every stored counter change checks the achievements at once.
        AppData::SetAchievementChecker(this, LifeToken());
    } else if (g_instance != this) {
        eng::Log::Info("AchievementManager Already Exists!");
        scene().Destroy(this);
    }
}

void AchievementManager::OnDestroy() {
    // Both tests compare with this, because a duplicate turned away in Awake is destroyed as well
    // and must not clear the registration of the first.
    if (g_instance == this) g_instance = nullptr;
    if (AppData::AchievementChecker() == this) AppData::SetAchievementChecker(nullptr);
}

void AchievementManager::SetAchievements(AchievementList list,
                                         const std::vector<std::string>& languages,
                                         const std::vector<std::string>& combos) {
    achievements.clear();
    for (auto& a : list) {
        if (!a) continue;
        std::vector<std::string> faults = AchievementFaults(*a, languages, combos);
        if (faults.empty()) {
            // The record is moved only on this path, so on the other one a still owns it and its
            // id can be read for the error.
            achievements.push_back(std::move(a));
            continue;
        }
        std::string text;
        // Puts the separator before every fault but the first: "x" and "y" become "x; y".
        for (const std::string& f : faults) text += (text.empty() ? "" : "; ") + f;
        eng::Log::Error("AchievementManager: \"" + a->id + "\" is left out: " + text);
    }
    // Back to the first record, since the old index could lie beyond the new list.
    selectedAchievement = 0;
}

void AchievementManager::RefreshAchievementsUI() {
    if (achievementsParentOnUI) {
        auto children = achievementsParentOnUI->transform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            scene().Destroy(&(*it)->gameObject());
    }
    UI_Elements.clear();
    eng::Engine* engine = eng::Engine::Current();
    const eng::Template* t = engine ? engine->Templates().Find(achievementUIPrefab) : nullptr;
    const std::string language = CurrentLanguage();
    for (std::size_t i = 0; i < achievements.size(); ++i) {
        AchievementUI* ui = nullptr;
        if (t && achievementsParentOnUI) {
            eng::GameObject* obj = scene().Instantiate(*t, achievementsParentOnUI.Get());
            ui = obj ? obj->GetComponent<AchievementUI>() : nullptr;
        }
        if (ui) {
            ui->Initialise(*achievements[i], language);
            if (ui->onCLickButton) {
                // The listener holds a handle, not the bare pointer, so a click after the manager
                // is gone skips the selection. The index is copied, as the loop variable moves on.
                eng::Handle<AchievementManager> self = this;
                int index = static_cast<int>(i);
                ui->onCLickButton->onClick.AddListener([self, index] {
                    if (self) self->ChangeSelection(index);
                    if (SoundController* s = SoundController::Instance()) s->PlayOnClickSound();
                });
            }
        }
        // An entry is added even when template, parent or component is missing. The empty handle
        // keeps UI_Elements[i] beside achievements[i], and RefreshSelection passes over it.
        UI_Elements.emplace_back(ui);
    }
    RefreshSelection();
}

void AchievementManager::ChangeSelection(int index) {
    // Stored unchecked: with three records, index 5 outlines no entry and empties the description.
    selectedAchievement = index;
    RefreshSelection();
}

void AchievementManager::RefreshSelection() {
    // Bounded by both lists, because SetAchievements can change the records before the entries are
    // rebuilt.
    for (std::size_t i = 0; i < achievements.size() && i < UI_Elements.size(); ++i) {
        AchievementUI* ui = UI_Elements[i].Get();
        if (!ui) continue;
        if (ui->selectedOutline)
            ui->selectedOutline->SetActive(static_cast<int>(i) == selectedAchievement);
        if (ui->progressSlider)
            ui->progressSlider->SetFillAmount(
                std::clamp(achievements[i]->GetProgress(), 0.0f, 1.0f));
        if (ui->progressText) {
            const std::string count = achievements[i]->ProgressText();
            // The text is set only when it differs, so a refresh that changes nothing leaves it
            // alone.
            if (ui->progressText->text() != count) ui->progressText->SetText(count);
        }
    }
    if (!description) return;
    // An empty list or a selection outside it shows no description.
    if (selectedAchievement < 0 || selectedAchievement >= static_cast<int>(achievements.size())) {
        description->SetText("");
        return;
    }
    description->SetText(
        achievements[static_cast<std::size_t>(selectedAchievement)]->GetDescription(
            CurrentLanguage()));
    GameManager* gm = GameManager::Instance();
    // The font goes with the current language. Without a game manager the phrase's own name is
    // looked up, and an empty answer keeps the font already set.
    std::string font = FontOf(gm ? gm->Geo1NormalRich : "Geo1NormalRich");
    if (!font.empty()) description->SetFont(font);
}

void AchievementManager::CheckIfUnlockedAnyAchievement() {
    for (std::size_t i = 0; i < achievements.size(); ++i)
        CheckAchievementUnlock(static_cast<int>(i));
}

void AchievementManager::CheckAchievementUnlock(int index) {
    // The overloads for id and pointer end here too. An index outside the list is ignored without
    // a log line.
    if (index < 0 || index >= static_cast<int>(achievements.size())) return;
    achievements[static_cast<std::size_t>(index)]->CheckIfUnlocked();
}

void AchievementManager::CheckAchievementUnlock(const std::string& id) {
    // Searches from the end and stops at the first match, so of two records with the same id only
    // the later one is checked.
    for (int i = static_cast<int>(achievements.size()) - 1; i >= 0; --i) {
        if (achievements[static_cast<std::size_t>(i)]->id == id) {
            CheckAchievementUnlock(i);
            return;
        }
    }
    eng::Log::Warning("AchievementManager: no achievement \"" + id + "\"");
}

void AchievementManager::CheckAchievementUnlock(const AchievementData* achievement) {
    // Compares addresses, so a copy with equal contents does not match.
    for (int i = static_cast<int>(achievements.size()) - 1; i >= 0; --i) {
        if (achievements[static_cast<std::size_t>(i)].get() == achievement) {
            CheckAchievementUnlock(i);
            return;
        }
    }
    eng::Log::Warning("AchievementManager: the achievement to check is not in the list");
}

void AchievementManager::DisplayAchievementMessage(AchievementData* data) {
    // A new message replaces the running one instead of queueing behind it; two routines would
    // otherwise scale and hide the same panel.
    if (achievementMessageDisplayHideCoroutine) StopRoutine(achievementMessageDisplayHideCoroutine);
    achievementMessageDisplayHideCoroutine.Reset();
    if (!data || data->achievements.empty()) return;
    achievementMessageDisplayHideCoroutine =
        StartRoutine(MessageRoutine(data), "AchievementMessage");
}

// Once running, the routine reads data only before its first wait, so the record need not live as
// long as the message. Keep it so when adding steps further down.
eng::Routine AchievementManager::MessageRoutine(AchievementData* data) {
    eng::GameObject* panel = achievementMessageDisplay.Get();
    if (!panel) co_return;
    // Ends a tween left over from a stopped message, which would go on scaling the panel against
    // this one.
    eng::Tweens::KillAll(panel);
    panel->SetActive(true);
    panel->transform().SetLocalScale(glm::vec3(0.0f));
    const int n = data->TierCount();
    // DisplayAchievementMessage has turned away records without tiers, so n is at least 1 and the
    // clamp's bounds are in order. A status of -1 shows the first tier.
    const int s = std::clamp(data->GetUnlockStatus(), 0, n - 1);
    const auto& tier = data->achievements[static_cast<std::size_t>(s)];
    if (achievementMessageDisplayImage)
        achievementMessageDisplayImage->SetSprite(AchievementPicture(tier.displayImage));
    const std::string language = CurrentLanguage();
    if (achievementMessageDisplayDescription) {
        // The number counts down as tiers rise: of three tiers, status 0 reads 3 and status 2
        // reads 1.
        achievementMessageDisplayDescription->SetText(
            AchievementData::TextIn(data->displayNames, language) + " " + std::to_string(n - s) +
            ": " + AchievementData::TextIn(tier.descriptions, language));
        GameManager* gm = GameManager::Instance();
        std::string font = FontOf(gm ? gm->Geo1NormalRich : "Geo1NormalRich");
        if (!font.empty()) achievementMessageDisplayDescription->SetFont(font);
    }
    // Less motion: the message is simply there for the same time, without growing or shrinking.
    const bool still = AppData::ReducedMotion();
    // With the default durations both ways take 0.25 + 3 + 0.25 = 3.5 seconds.
    if (still) {
        panel->transform().SetLocalScale(glm::vec3(1.0f));
        co_await eng::WaitForSeconds{achievementMessageDisplayAnimDuration};
    } else {
        co_await eng::Tweens::Scale(panel, 1.0f, achievementMessageDisplayAnimDuration)
            .WaitForCompletion();
    }
    co_await eng::WaitForSeconds{achievementMessageDisplayDuration};
    // The panel can be destroyed during the waits. The handle notices that, while the plain
    // pointer taken at the start would not, so the handle is asked before the pointer is used
    // again.
    if (!achievementMessageDisplay) co_return;
    if (still)
        co_await eng::WaitForSeconds{achievementMessageDisplayAnimDuration};
    else
        co_await eng::Tweens::Scale(panel, 0.0f, achievementMessageDisplayAnimDuration)
            .WaitForCompletion();
    if (achievementMessageDisplay) achievementMessageDisplay->SetActive(false);
    achievementMessageDisplayHideCoroutine.Reset();
}

}  // namespace pelko
