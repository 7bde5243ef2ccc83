/*
 * Runs a timed tapping round as a coroutine. StartGame resets the round and launches TimerRoutine,
 * which updates the clock once a frame and ends in GameOver. The routine handle doubles as the
 * game's state, since gameRunning asks it whether taps pay. Coins join the balance at each tap, so
 * ending a game early takes none back.
 */
#include "game/ui/RelaxModeManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/loc/Localization.h"
#include "engine/ui/LocalizedText.h"
#include "game/audio/SoundController.h"
#include "game/core/AppData.h"

namespace pelko {

std::string RelaxModeManager::FormatTime(float remaining) {
    if (!(remaining > 0.0f)) remaining = 0.0f;  // never negative, NaN included
    // Both parts truncate: 75.9 s reads 01:15, and the last fraction of a second reads 00:00.
    int minutes = static_cast<int>(remaining / 60.0f);
    int seconds = static_cast<int>(std::fmod(remaining, 60.0f));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

std::string RelaxModeManager::FormatScore(int clicks) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d", clicks);
    return buf;
}

void RelaxModeManager::StartGame() {
    ResetGame();
    timerRoutine = StartRoutine(TimerRoutine(), "RelaxTimer");
}

void RelaxModeManager::ResetGame() {
    // The old timer has to stop before a restart, or it would go on counting and end the new game
    // early.
    if (timerRoutine.IsRunning()) StopRoutine(timerRoutine);
    timerRoutine.Reset();
    clicksCount = 0;
    RefreshScore();
    if (gameOverPanel) gameOverPanel->SetActive(false);
}

eng::Routine RelaxModeManager::TimerRoutine() {
    float remaining = timerDuration;
    co_await eng::WaitForEndOfFrame{};
    while (remaining >= 0.0f) {
        // Shown before the frame's time is taken off, so the first text is the full duration.
        if (timerText) timerText->SetText(FormatTime(remaining));
        remaining -= eng::Time::DeltaTime();
        co_await eng::WaitForEndOfFrame{};
    }
    GameOver();
}

void RelaxModeManager::OnHeadClick() {
    // Taps pay only inside a game: before it starts or on the game-over panel the head is just
    // a toy, or coins could be tapped up without end.
    if (gameRunning()) {
        ++clicksCount;
        AppData::SetcurrentMoney(AppData::currentMoney() + 1);
        RefreshScore();
    }
    if (SoundController* sc = SoundController::Instance()) sc->PlaySound(sc->onClickSound);
}

void RelaxModeManager::RefreshScore() {
    if (scoreText) scoreText->SetText(FormatScore(clicksCount));
}

void RelaxModeManager::GameOver() {
    // From here gameRunning is false and taps stop paying. Only a time-up is stamped with a time;
    // EndGame leaves endedAt_ as it was.
    timerRoutine.Reset();
    endedAt_ = eng::Time::RealTimeExact();
    if (gameOverPanel) gameOverPanel->SetActive(true);
    if (gameOverVictoryText) {
        eng::Localization* loc = eng::Localization::Current();
        // Without a localization the phrase's name itself serves as the pattern.
        std::string pattern = loc ? loc->Translation(gotCoinsPhrase) : gotCoinsPhrase;
        std::string args[] = {std::to_string(clicksCount)};
        gameOverVictoryText->SetText(eng::FormatPhrase(pattern, args));
        if (loc) {
            std::string font = loc->Font(gotCoinsPhrase);
            if (!font.empty()) gameOverVictoryText->SetFont(font);
        }
    }
}

}  // namespace pelko
