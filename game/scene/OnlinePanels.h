#pragma once
// The online side of the quiz scene: the login panel with its device code, the greeting, the
// login-problem pop-up, the leaderboard, the daily rewards, the share confirmation and the
// friends panel (link share, invitations), with their buttons on the start and game-over
// screens.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace pelko {

class UIController;
class LoginManager;
class DailyRewards;
class FriendsPanel;

struct OnlinePanels {
    LoginManager* login = nullptr;
    DailyRewards* dailyRewards = nullptr;
    FriendsPanel* friends = nullptr;
    // Covers that hide the start screen's figure while they are up.
    std::vector<eng::Handle<eng::GameObject>> covers;
};

OnlinePanels BuildOnlinePanels(eng::GameObject& root, eng::GameObject& managers, UIController& ui,
                               bool loginAtStart);

}  // namespace pelko
