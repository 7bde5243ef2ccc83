#pragma once
// Builds the level the player data names and runs it: ground with its pits, obstacles,
// checkpoints filling the progress bar, pick-ups, the finish line and the backdrop; counts the
// level's coins and pays them when the run ends, and stores the next level after a win.
#include <filesystem>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/world/LevelContent.h"

namespace pelko {

class CameraController;
class GameManagerInfinitum;
class ProgressRunner;
class Ui_Manager;

class ProgressLevel : public eng::Component {
public:
    std::vector<LevelData> levels;
    eng::Handle<ProgressRunner> runner;
    eng::Handle<Ui_Manager> ui;
    eng::Handle<CameraController> cameraController;
    eng::Handle<GameManagerInfinitum> manager;
    // Coins a won level pays on top of those picked up.
    int winBonus = 10;
    float groundY = -2.0f;

    // Connects to the manager's reset event (so every reset rebuilds the level).
    void Connect();
    // The authored level for a stored level number (1 up; past the last, the levels repeat
    // faster).
    LevelData LevelFor(int levelNumber) const;
    // Destroys the present level and builds the one the player data names.
    void BuildCurrent();

    // What was built, for the screens, the bot and tests.
    const LevelData& current() const { return current_; }
    eng::GameObject* levelRoot() const { return root_.Get(); }
    int checkpointsPassed() const { return passed_; }
    int coinsPicked() const { return coins_; }
    // World x of the start line and the finish line.
    float startX() const { return 0.0f; }
    float finishX() const { return current_.length; }

    void LateUpdate() override;

    // Whether a runner whose feet are at `x` should jump now to clear what comes next: at the
    // top of his arc over an obstacle, on the last stretch before a pit. For the autoplay of
    // screens and tests; it only says when, the jump itself goes through the input.
    static bool JumpNow(const LevelData& level, float x);

private:
    void Build(const LevelData& level);
    void Ground(eng::GameObject& parent, float from, float to);
    // The drop between two ground pieces: its hole and the ground's cut edge on either side.
    void Pit(eng::GameObject& parent, float from, float to);
    void OnCheckpoint();
    void OnEnded(bool won);
    void RefreshCounter();

    LevelData current_;
    eng::Handle<eng::GameObject> root_;
    std::vector<eng::Handle<eng::GameObject>> backdrops_;
    float backdropWidth_ = 9.0f;
    float backdropTop_ = 5.0f;  // from the backdrop's origin to its top edge
    int passed_ = 0;
    int coins_ = 0;
    bool connected_ = false;
};

}  // namespace pelko
