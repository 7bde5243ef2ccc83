/*
 * Opens the leaderboard from a button and fills the panel that lists its scores. A click shows the
 * board at once when the game service is initialized; otherwise it registers a listener for a
 * successful sign-in, starts the sign-in and shows the board from that listener. The panel
 * installs itself as the service's show handler, so a board name reaching that handler goes to
 * Open, which clears the rows and requests scores, and Fill receives the answer. Both components
 * look the service up in the registry at each use instead of keeping a pointer to it.
 */
#include "game/meta/LeaderBoard.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/loc/Localization.h"
#include "engine/services/ServiceRegistry.h"
#include "game/meta/OnlineText.h"

namespace pelko {
namespace {

// A missing localization or an unknown phrase gives the fallback, so the panel has some text even
// without a phrase table.
std::string Phrase(const char* name, const char* fallback) {
    eng::Localization* loc = eng::Localization::Current();
    return loc && loc->HasPhrase(name) ? loc->Translation(name) : std::string(fallback);
}

// The guest's row carries the guest name of one language; it is shown in the interface's.
std::string ShownName(const std::string& player) {
    eng::Localization* loc = eng::Localization::Current();
    if (!loc || !loc->HasPhrase("GuestName")) return player;
    // The match is exact and tries each language in turn; a name equal to none of them is taken as
    // a real player's and returned unchanged.
    for (const std::string& language : loc->Languages())
        if (player == loc->Translation("GuestName", language)) return loc->Translation("GuestName");
    return player;
}

}  // namespace

// Null means either that there is no registry or that it holds no game service; callers treat both
// alike.
eng::services::GameServices* LeaderBoard::Sdk() const {
    auto* reg = eng::services::ServiceRegistry::Current();
    return reg ? reg->games.get() : nullptr;
}

void LeaderBoard::Start() {
    if (!button) button = gameObject().GetComponent<eng::UiButton>();
    eng::services::GameServices* sdk = Sdk();
    if (!sdk) {
        // No game service on this device: the button has nothing to open.
        if (button) button->SetInteractable(false);
        return;
    }
    if (!sdk->IsInitialized()) sdk->Init();
    // The listener captures a handle instead of a bare this, and tests it before calling back.
    eng::Handle<LeaderBoard> self = this;
    failed_ = sdk->loginFailed.AddListener(
        [self] {
            if (self) self->OnUserLoginFailed();
        },
        LifeToken());
}

void LeaderBoard::OnDestroy() {
    eng::services::GameServices* sdk = Sdk();
    if (!sdk) return;
    // An id of 0 means that nothing is registered, so just the listeners still held are removed.
    if (pending_) sdk->loginSucceeded.RemoveListener(pending_);
    if (failed_) sdk->loginFailed.RemoveListener(failed_);
    pending_ = failed_ = 0;
}

void LeaderBoard::OnClick() {
    // The button is disabled while the click is handled and comes back at the end if there is a
    // service to open.
    if (button) button->SetInteractable(false);
    eng::services::GameServices* sdk = Sdk();
    if (sdk) {
        if (sdk->IsInitialized()) {
            sdk->ShowLeaderboard(kLeaderboardName);
        } else if (!pending_) {
            // One pending sign-in, however many clicks; the board opens once.
            eng::Handle<LeaderBoard> self = this;
            // Registered before Init, so a sign-in that completes inside that call is still heard.
            pending_ = sdk->loginSucceeded.AddListener(
                [self] {
                    if (self) self->OnUserLoginSucceeded();
                },
                LifeToken());
            sdk->Init();
        }
    }
    if (button) button->SetInteractable(sdk != nullptr);
}

void LeaderBoard::OnUserLoginSucceeded() {
    if (button) button->SetInteractable(true);
    eng::services::GameServices* sdk = Sdk();
    if (!sdk) return;
    sdk->ShowLeaderboard(kLeaderboardName);
    // The listener serves one click: dropping it keeps a later sign-in from opening the board
    // again, and the zeroed id lets a new click register another.
    if (pending_) sdk->loginSucceeded.RemoveListener(pending_);
    pending_ = 0;
}

void LeaderBoard::OnUserLoginFailed() {
    eng::Log::Info("User login failed.");
}

// ---------------------------------------------------------------- the panel

void LeaderboardPanel::Start() {
    auto* reg = eng::services::ServiceRegistry::Current();
    if (!reg || !reg->games) return;
    eng::Handle<LeaderboardPanel> self = this;
    // This is an assignment to a single slot, not an added listener, so a panel started later
    // replaces this one.
    reg->games->showHandler = [self](const std::string& board) {
        if (self) self->Open(board);
    };
}

void LeaderboardPanel::Open(const std::string& board) {
    if (panel) panel->SetActive(true);
    // Rows from an earlier board are hidden first, so old scores do not show beside the loading
    // text.
    for (auto& r : rows)
        if (r.background) r.background->gameObject().SetActive(false);
    if (statusText) {
        statusText->gameObject().SetActive(true);
        statusText->SetText(Phrase("LeaderboardLoading", "..."));
    }
    auto* reg = eng::services::ServiceRegistry::Current();
    if (!reg || !reg->games) return;
    eng::Handle<LeaderboardPanel> self = this;
    // The loading state is complete before the request, so an answer delivered at once is not
    // overwritten by it.
    reg->games->LoadScores(board, rowCount, [self](const eng::services::ScoreBoard& b) {
        if (self) self->Fill(b);
    });
}

void LeaderboardPanel::Fill(const eng::services::ScoreBoard& board) {
    // Walks the rows, not the entries: with 10 rows and 4 entries the last 6 rows are hidden, and
    // entries beyond the rows are ignored.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        LeaderboardRow& row = rows[i];
        bool used = i < board.entries.size();
        if (row.background) row.background->gameObject().SetActive(used);
        if (!used) continue;
        const auto& e = board.entries[i];
        if (row.rank) row.rank->SetText(std::to_string(e.rank));
        // Names come from other players: plain text, capped.
        if (row.player) {
            row.player->SetRich(false);
            // The guest name is matched before the cap of 20, because a shortened name would no
            // longer equal its translation.
            row.player->SetText(DisplayName(ShownName(e.player), false, 20));
        }
        if (row.score) row.score->SetText(std::to_string(e.score));
        if (row.verified) row.verified->SetActive(e.verified);
        // Set for both cases because rows are reused: a row that held the player's own score must
        // lose its highlight on the next load.
        if (row.background)
            row.background->color = e.mine ? eng::Hex(0xffe08a) : eng::Hex(0xf1ece0);
    }
    if (!statusText) return;
    // An error takes precedence over an empty board, and entries may arrive along with an error.
    if (!board.error.empty()) {
        eng::Log::Warning("leaderboard: " + board.error);
        statusText->SetText(Phrase("LeaderboardUnavailable", "!"));
    } else if (board.entries.empty()) {
        statusText->SetText(Phrase("LeaderboardEmpty", "-"));
    }
    statusText->gameObject().SetActive(!board.error.empty() || board.entries.empty());
    // Scores kept on this device stand in for a board that cannot be read: the word on it
    // goes under them rather than over them.
    if (auto* rt = statusText->gameObject().GetComponent<eng::RectTransform>()) {
        const bool under = !board.error.empty() && !board.entries.empty();
        // The card's rows start 112 px under its top (its centre 410), 58 px each; the
        // notice sits under the last one, clear of the close button.
        const float shown = static_cast<float>(std::min(board.entries.size(), rows.size()));
        // With 3 rows this gives 410 - (112 + 174 + 60) = 64; with 10 rows it would be -342, so
        // the lower limit of -270 applies.
        const float y = std::max(410.0f - (112.0f + shown * 58.0f + 60.0f), -270.0f);
        rt->SetAnchoredPosition(under ? glm::vec2{0, y} : glm::vec2{0, 40});
    }
}

}  // namespace pelko
