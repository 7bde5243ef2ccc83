#pragma once
// The level-progress mode's manager: start, won, game over, restart and next level, driven by
// the scene's controls and trigger zones. Its reset event puts the level back to its start.
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/core/GameData.h"

namespace pelko {

class Ui_Manager;

class GameManagerInfinitum : public eng::Component {
public:
    GameManagerInfinitum();
    ~GameManagerInfinitum() override;

    static GameManagerInfinitum* Instance();

    eng::Handle<Ui_Manager> ui_Manager;
    std::shared_ptr<GameData> gameData;  // not read by this mode
    eng::Event<> OnManagerResetEvent;
    bool gameActive = false;
    // Fired once per game with its result (true: won), after the panels changed.
    eng::Event<bool> OnGameEnded;

    void StartGame();
    void Won();
    void GameOver();
    void Restart() { ResetManager(); }
    void NextLevel() { ResetManager(); }
    void ResetManager();

    void Awake() override;
    void Start() override { ResetManager(); }
    void OnDestroy() override;

private:
    bool registered_ = false;
};

}  // namespace pelko
