/*
 * Switches the game's panels and writes the level, coin and progress values into their widgets.
 * Awake runs ResetUI, which puts up the start screen; StartGame, GameOver and GameWonPanel move on
 * from there. Panels and widgets whose handle is empty are skipped. A change to levelCoins shows
 * up once RefreshCoinsUI runs.
 */
#include "game/world/Ui_Manager.h"

#include <algorithm>
#include <string>

#include "game/core/AppData.h"

namespace pelko {

void Ui_Manager::Show(const eng::Handle<eng::GameObject>& panel, bool on) {
    if (panel) panel->SetActive(on);
}

void Ui_Manager::ResetUI() {
    Show(gameWonPanel, false);
    Show(inGamePanel, false);
    Show(gameOverPanel, false);
    Show(startGamePanel, true);
    // The running tween has to end first, or its next step would write over the zero.
    fill_.Kill();
    if (sliderFilller) sliderFilller->SetFillAmount(0.0f);
    const int level = AppData::currentLevel();
    if (currentLevelText) currentLevelText->SetText(std::to_string(level));
    if (nextLevelText) nextLevelText->SetText(std::to_string(level + 1));
    RefreshCoinsUI();
}

void Ui_Manager::StartGame() {
    Show(inGamePanel, true);
    Show(startGamePanel, false);
    Show(gameWonPanel, false);
    Show(gameOverPanel, false);
}

void Ui_Manager::GameOver() {
    Show(inGamePanel, false);
    Show(gameOverPanel, true);
}

void Ui_Manager::GameWonPanel() {
    Show(inGamePanel, false);
    Show(gameWonPanel, true);
}

void Ui_Manager::RefreshCoinsUI() {
    if (MainCoinsText) MainCoinsText->SetText(std::to_string(AppData::currentMoney()));
    const std::string coins = std::to_string(levelCoins);
    for (auto* t : {&InGameCoinsText, &GameWonCoinsText, &GameOverCoinsText})
        if (*t) (*t)->SetText(coins);
}

void Ui_Manager::SetProgress(float fill) {
    if (!sliderFilller) return;
    fill = std::clamp(fill, 0.0f, 1.0f);
    // Two tweens on one bar would both write its fill.
    fill_.Kill();
    // The callbacks hold their own copy of the handle and test it on each call, so they use
    // nothing of this component.
    eng::Handle<eng::UiImage> bar = sliderFilller;
    fill_ = eng::Tweens::To<float>(
        sliderFilller.Get(), [bar] { return bar ? bar->fillAmount : 0.0f; },
        [bar](float v) {
            if (bar) bar->SetFillAmount(v);
        },
        fill, 0.35f);
}

}  // namespace pelko
