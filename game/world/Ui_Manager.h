#pragma once
// The level-progress mode's screens: the start, in-game, won and game-over panels, the level
// numbers, the progress bar and the coins.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace pelko {

class Ui_Manager : public eng::Component {
public:
    eng::Handle<eng::GameObject> startGamePanel, inGamePanel, gameOverPanel, gameWonPanel;
    eng::Handle<eng::UiImage> sliderBackground, sliderFilller, nextLevelImage;
    eng::Handle<eng::UiText> currentLevelText, nextLevelText;
    eng::Handle<eng::UiText> currentArrowsText;
    eng::Handle<eng::UiText> MainCoinsText;
    eng::Handle<eng::UiText> InGameCoinsText, GameWonCoinsText, GameOverCoinsText;

    // The coins of the level being played, as the level counts them.
    int levelCoins = 0;

    void ResetUI();
    void StartGame();
    void GameOver();
    void GameWonPanel();
    void RefreshCoinsUI();
    // The progress bar's fill, 0..1, eased there.
    void SetProgress(float fill);

    void Awake() override { ResetUI(); }

private:
    static void Show(const eng::Handle<eng::GameObject>& panel, bool on);
    eng::Tween fill_;
};

}  // namespace pelko
