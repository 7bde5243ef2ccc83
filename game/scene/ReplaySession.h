#pragma once
// "Watch your best game": a game record played in the running game, in place of the main
// scene, then back to the statistics card. The replay plays on a store of its own (the
// player's coins, statistics and records are never touched by it) with the outside services
// out of its reach (a replayed game reports nothing), and the player's presses cannot reach
// the game under it: only the replay's back button (Escape, B) does.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/scene/GameRecord.h"
#include "game/scene/QuizScene.h"

namespace eng {
class PrefsStore;
class UiButton;
class UiText;
namespace services {
class ServiceRegistry;
}
}  // namespace eng

namespace pelko {

class ReplaySession : public eng::System {
public:
    // `options`: the quiz scene the replay is built with (the login is never part of it).
    ReplaySession(eng::Engine& engine, QuizSceneOptions options);
    ~ReplaySession() override;
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;
    static ReplaySession* Current() { return current_; }

    // Plays the record in `file` from the end of this frame; false (and why) when it is not one.
    bool Watch(const std::filesystem::path& file, std::string* why = nullptr);
    // Back to the main scene, at the end of this frame.
    void Back();
    bool watching() const { return watching_; }

    // The main scene's builder calls this first: true when the build comes back from a replay.
    // The player's store, services and language are back in place then; the builder leaves the
    // login out and calls OpenStatistics once the scene is built.
    bool Returning();
    static void OpenStatistics(eng::Scene& scene);

    // Seconds the replay stays on its last game's end before going back by itself.
    float lingerSeconds = 3.0f;

private:
    void BuildReplay(eng::Scene& scene);

    eng::Engine& engine_;
    QuizSceneOptions options_;
    GameRecord record_;
    bool watching_ = false;
    bool returning_ = false;
    std::unique_ptr<eng::PrefsStore> playerStore_;
    std::shared_ptr<void> services_;  // what the registry held while the replay runs
    std::string language_;
    ReplaySession* previous_ = nullptr;
    static inline ReplaySession* current_ = nullptr;
};

// The overlay of a replay: a cover over the game that takes the pointer, a title, and the
// back button; goes back by itself a little after the record's last game ended.
class ReplayOverlay : public eng::Component {
public:
    eng::Handle<eng::UiButton> backButton;
    std::size_t games = 0;  // how many games the record holds
    float lingerSeconds = 3.0f;
    void Update() override;

private:
    float endedFor_ = -1.0f;
};

// The statistics card's "watch your best game" button: greyed, with its reason under it, while
// there is no best game to watch.
class WatchBestGame : public eng::Component {
public:
    eng::Handle<eng::UiButton> button;
    eng::Handle<eng::UiText> reason;
    std::function<bool()> available;  // unset: none
    std::function<void()> watch;

    void Start() override;
    void OnEnable() override { Refresh(); }
    void Refresh();
};

}  // namespace pelko
