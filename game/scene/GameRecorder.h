#pragma once
// Writes a record of each game as it is played, and plays a record back by pressing the same
// buttons in the same frames. Both sit beside the quiz scene; neither changes what it does.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "game/scene/GameRecord.h"

namespace eng {
class UiButton;
}

namespace pelko {

class UIController;

// The button a press names in the scene, or nullptr.
eng::UiButton* RecordButton(UIController& ui, std::string_view press);

class GameRecorder : public eng::Component {
public:
    // Where records go (the last `keepLast` games and the best one); empty: none is written.
    std::filesystem::path folder;
    int keepLast = 10;
    // Called with the record as each game ends.
    std::function<void(const GameRecord&)> onGame;

    const GameRecord& record() const { return record_; }

    void Start() override;
    void Update() override;

    // The file of the best game in `folder`.
    static std::filesystem::path BestFile(const std::filesystem::path& folder);

private:
    void OnClick(eng::UiButton& button);
    void Note(std::string press);
    void BeginGame();
    void EndGame(bool lost);
    bool LeftByPauseHome() const;
    void Save();

    GameRecord record_;
    bool wasActive_ = false;
    bool inGame_ = false;
    RecordedGame game_;
    int rightAtStart_ = 0;
    int wrongAtStart_ = 0;
    std::string lastSubject_;
    std::string fightingBoss_;
    bool writeWarned_ = false;
    long originFrame_ = -1;  // presses are counted from the recorder's first update
    double originTime_ = 0.0;
};

class RecordPlayer : public eng::Component {
public:
    GameRecord record;
    bool done() const { return next_ >= record.events.size(); }
    void Update() override;

private:
    std::size_t next_ = 0;
    // Its first update, made beside the scene as the recorder was: the same first frame.
    long originFrame_ = -1;
};

// Before a replay's scene starts: the player's memory of each subject as the record began, so
// that the replay asks the statements the game asked. Only the subjects' own keys are written.
void RestoreRecordMemory(const GameRecord& record);

}  // namespace pelko
