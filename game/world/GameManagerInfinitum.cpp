/*
 * Holds the registered manager in a function-local static and switches one game between active and
 * ended. Awake registers the first instance and destroys the object of a later one. Start resets,
 * StartGame raises gameActive, and Won or GameOver lowers it, updates the panels and then fires
 * OnGameEnded.
 */
#include "game/world/GameManagerInfinitum.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/world/Ui_Manager.h"

namespace pelko {
namespace {
GameManagerInfinitum*& Slot() {
    static GameManagerInfinitum* instance = nullptr;
    return instance;
}
}  // namespace

GameManagerInfinitum::GameManagerInfinitum() = default;

GameManagerInfinitum::~GameManagerInfinitum() {
    // A duplicate must not clear the slot, which still belongs to the first instance.
    if (registered_ && Slot() == this) Slot() = nullptr;
}

GameManagerInfinitum* GameManagerInfinitum::Instance() {
    return Slot();
}

void GameManagerInfinitum::Awake() {
    if (Slot() && Slot() != this) {
        eng::Log::Info("GameManagerInfinitumAlready Exists");
        scene().Destroy(&gameObject());
    } else {
        Slot() = this;
        registered_ = true;
    }
    eng::Time::SetTargetFrameRate(60);
    // One finger plays: the input layer follows the first finger only.
}

void GameManagerInfinitum::OnDestroy() {
    if (registered_ && Slot() == this) Slot() = nullptr;
    registered_ = false;
}

void GameManagerInfinitum::ResetManager() {
    gameActive = false;
    OnManagerResetEvent.Invoke();
    if (ui_Manager) ui_Manager->ResetUI();
}

void GameManagerInfinitum::StartGame() {
    gameActive = true;
    if (ui_Manager) {
        ui_Manager->StartGame();
        ui_Manager->RefreshCoinsUI();
    }
}

void GameManagerInfinitum::Won() {
    // With the same test in GameOver, only the first result counts: reaching the finish after a
    // loss does nothing.
    if (!gameActive) return;
    gameActive = false;
    if (ui_Manager) ui_Manager->GameWonPanel();
    OnGameEnded.Invoke(true);
}

void GameManagerInfinitum::GameOver() {
    if (!gameActive) return;
    gameActive = false;
    if (ui_Manager) ui_Manager->GameOver();
    OnGameEnded.Invoke(false);
}

}  // namespace pelko
