/*
 * Turns the answer counts into what the player sees. DisplayCombo looks up the running count of
 * right answers among the configured milestones, dresses the panel for a match, adds to that
 * milestone's stored count and plays its clip. RecalculateBrain splits the lifetime answers into
 * two percentages and a bar fill. Both read the counts afresh on each call.
 */
#include "game/ui/ComboPanel.h"

#include "engine/audio/SoundLibrary.h"
#include "engine/loc/Localization.h"
#include "game/audio/SoundController.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"

namespace pelko {

void ComboPanel::DisplayCombo() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->gameData) return;
    const ComboData& combos = gm->gameData->comboData;
    if (combos.empty()) return;
    int n = gm->rightAnswersComboCount();
    // The smallest milestone is searched for, so the table needs no particular order. Below it the
    // method returns and leaves the panel as it was.
    int smallest = combos.begin()->first;
    for (const auto& [count, entry] : combos) smallest = std::min(smallest, count);
    if (n < smallest) return;
    // Only an exact count matches. With milestones at 3 and 5, a count of 4 either returns or,
    // with displayPreviousCombos, shows "X4" in the look and with the clip left from 3.
    if (const GameData::SingleComboData* entry = combos.Find(n)) {
        eng::Color c{entry->color.r, entry->color.g, entry->color.b, entry->color.a};
        if (comboText) {
            // The milestone text is also the key of its stored count; the shown text follows
            // the language when the locale table carries it as a phrase.
            eng::Localization* loc = eng::Localization::Current();
            comboText->SetText(loc && loc->HasPhrase(entry->ComboText)
                                   ? loc->Translation(entry->ComboText)
                                   : entry->ComboText);
            if (!entry->font.name.empty()) comboText->SetFont(entry->font.name);
            comboText->color = c;
        }
        if (comboCounterText) {
            comboCounterText->color = c;
            if (!entry->font.name.empty()) comboCounterText->SetFont(entry->font.name);
        }
        // Cleared first, so a milestone without a sound stays silent instead of repeating the
        // previous one's clip.
        lastUsedClip = nullptr;
        if (!entry->Sound.name.empty()) {
            SoundController* sc = SoundController::Instance();
            lastUsedClip = sc ? sc->ClipByName(entry->Sound.name) : nullptr;
            if (!lastUsedClip) lastUsedClip = eng::SoundLibrary::Shared()->Get(entry->Sound.name);
        }
        // Counted under the untranslated text, so a change of language keeps the same count.
        AppData::SetComboCount(entry->ComboText, AppData::GetComboCount(entry->ComboText) + 1);
    } else if (!gm->gameData->displayPreviousCombos) {
        return;
    }
    gameObject().SetActive(true);
    if (comboCounterText) comboCounterText->SetText("X" + std::to_string(n));
    if (!gm->isBossFight() && lastUsedClip) {
        if (SoundController* sc = SoundController::Instance()) sc->PlaySound(lastUsedClip);
    }
}

void ComboPanel::HideCombo() {
    gameObject().SetActive(false);
}

void BrainPanel::RecalculateBrain() {
    int r = AppData::CorrectAnswers();
    int w = AppData::WrongAnswers();
    // No answers yet: a grey bar, not a green one that would claim 0% as all right.
    if (rightBar) rightBar->color = static_cast<long long>(r) + w <= 0 ? emptyColor : rightColor;
    // The sum is widened before adding, so two large counts can't overflow int. Returning here
    // also keeps the division below away from zero.
    if (static_cast<long long>(r) + w <= 0) {
        if (redSlider) redSlider->SetFillAmount(0.0f);
        if (rightPercentText) rightPercentText->SetText("0%");
        if (wrongPercentText) wrongPercentText->SetText("0%");
        return;
    }
    float fill = static_cast<float>(w) / static_cast<float>(static_cast<long long>(r) + w);
    // The fraction is cut off and the right share is the remainder, so the two always add up to
    // 100: 2 right and 1 wrong give 33% and 67%.
    int p = static_cast<int>(fill * 100.0f);
    if (redSlider) redSlider->SetFillAmount(fill);
    if (wrongPercentText) wrongPercentText->SetText(std::to_string(p) + "%");
    if (rightPercentText) rightPercentText->SetText(std::to_string(100 - p) + "%");
}

}  // namespace pelko
