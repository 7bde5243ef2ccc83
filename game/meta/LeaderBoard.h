#pragma once
// The leaderboard button, and the panel that shows a board on a desktop.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/services/GameServices.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"

namespace pelko {

inline constexpr const char* kLeaderboardName = "PelkoLD";

class LeaderBoard : public eng::Component {
public:
    eng::Handle<eng::UiButton> button;  // the button this sits on (found when empty)

    void OnClick();
    void OnUserLoginSucceeded();
    void OnUserLoginFailed();
    bool signInPending() const { return pending_ != 0; }

    void Start() override;
    void OnDestroy() override;

private:
    eng::services::GameServices* Sdk() const;
    eng::ListenerId pending_ = 0;
    eng::ListenerId failed_ = 0;
};

// One row of the board panel.
struct LeaderboardRow {
    eng::Handle<eng::UiPanel> background;
    eng::Handle<eng::UiText> rank;
    eng::Handle<eng::UiText> player;
    eng::Handle<eng::UiText> score;
    eng::Handle<eng::GameObject> verified;  // shown for a score the service verified
};

class LeaderboardPanel : public eng::Component {
public:
    eng::Handle<eng::GameObject> panel;  // the cover with the card
    eng::Handle<eng::UiText> statusText;
    std::vector<LeaderboardRow> rows;
    int rowCount = 10;

    // Shows the panel and reads the board into it.
    void Open(const std::string& board);
    void Fill(const eng::services::ScoreBoard& board);

    void Start() override;
};

}  // namespace pelko
