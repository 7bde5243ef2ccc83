#pragma once
// What the player sees of the game's memory (StatementMemory.h): a ring on each subject card
// with how many of its statements were seen and how many are known, and the game-over card's
// list of the statements missed in the game, each with its truth.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"
#include "game/core/GameSubjectType.h"

namespace pelko {

class SubjectProgressRing : public eng::Component {
public:
    GameSubjectType subject = GameSubjectType::POLITIKA;
    eng::Handle<eng::UiImage> seenFill;   // a sweep of the seen share
    eng::Handle<eng::UiImage> knownFill;  // over it, a sweep of the known share
    eng::Handle<eng::UiText> countText;   // the number seen

    void OnEnable() override { Refresh(); }
    // Reads the store and the subject's statements (when downloaded) again.
    void Refresh();

    int seen() const { return seen_; }
    int known() const { return known_; }
    int total() const { return total_; }

private:
    int seen_ = 0, known_ = 0, total_ = 0;
};

// The rows of the review card, filled from the game's missed statements whenever it opens.
class MissedStatementsList : public eng::Component {
public:
    struct Row {
        eng::Handle<eng::GameObject> root;
        eng::Handle<eng::UiText> statement;
        eng::Handle<eng::UiText> truth;
        eng::Handle<eng::UiPanel> badge;
    };
    std::vector<Row> rows;
    eng::Handle<eng::UiText> moreText;  // "+N" when more were missed than rows fit

    void OnEnable() override { Refresh(); }
    void Refresh();
    // The statements shown, in the order missed.
    const std::vector<std::string>& shown() const { return shown_; }

private:
    std::vector<std::string> shown_;
};

// On the game-over cover: shows the review button only when the game missed something.
class ReviewButtonToggle : public eng::Component {
public:
    eng::Handle<eng::GameObject> button;
    void OnEnable() override;
};

}  // namespace pelko
