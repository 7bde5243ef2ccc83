/*
 * Plays a recorded quiz game back in a scene of its own, then returns the player to their own
 * state. Watch reads and checks the record and loads the "replay" scene; its builder sets the
 * player's prefs store, three services and language aside, then builds the usual quiz with a
 * record player and an overlay on it. Back only loads the main scene, and Returning is what hands
 * the held state back, so it must run before the player's own data is used again. The component at
 * the end enables or disables a button that starts such a replay.
 */
#include "game/scene/ReplaySession.h"

#include <SDL_keycode.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loc/Localization.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/ServiceRegistry.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/core/UiKit.h"
#include "game/scene/GameRecorder.h"
#include "game/ui/UIController.h"

namespace pelko {
namespace {

namespace pal = kit::palette;
using kit::Place;

// What a replay takes out of the registry's reach, and gives back.
struct HeldServices {
    // Filled in BuildReplay and emptied in Returning. services_ does not name this type, so the
    // cast in Returning must match what was stored.
    std::shared_ptr<eng::services::SocialNetwork> social;
    std::shared_ptr<eng::services::GameServices> games;
    std::shared_ptr<eng::services::DailyRewardsStore> dailyRewards;
};

}  // namespace

// Sessions nest like a stack: the one that was current is remembered before this one takes its
// place, and the destructor puts it back. The login panel is turned off, since a replay has no one
// to log in.
ReplaySession::ReplaySession(eng::Engine& engine, QuizSceneOptions options)
    : engine_(engine), options_(std::move(options)), previous_(current_) {
    options_.loginAtStart = false;
    current_ = this;
}

ReplaySession::~ReplaySession() {
    // Only the current session restores its predecessor; one destroyed out of turn leaves current_
    // alone.
    if (current_ == this) current_ = previous_;
}

bool ReplaySession::Watch(const std::filesystem::path& file, std::string* why) {
    std::ifstream in(file, std::ios::binary);
    // The message for a file that does not open. Once it does, RecordFromJson may replace it, and
    // a record without games gets its own text below.
    std::string error = "cannot read " + file.string();
    std::optional<GameRecord> record;
    if (in) {
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        record = RecordFromJson(text, &error);
    }
    if (!record || record->games.empty()) {
        if (record) error = "the record holds no game";
        eng::Log::Warning("replay: " + file.string() + ": " + error);
        if (why) *why = error;
        return false;
    }
    // A different step only warns, and the replay goes on. For example, 1/60 against 1/50 second
    // differs by about 0.0033, far above the tolerance, which only absorbs rounding.
    if (std::abs(record->frameTime - engine_.Options().fixedFrameTime) > 1e-6f)
        eng::Log::Warning(
            "replay: the record's frame step differs from this game's; it may not "
            "play out as it was played");
    record_ = std::move(*record);
    // The builder runs later and reads record_ through this, so the record is stored first and the
    // session must outlive the scene's use of it.
    engine_.AddScene("replay", [this](eng::Scene& scene) { BuildReplay(scene); });
    return engine_.LoadScene("replay");
}

void ReplaySession::BuildReplay(eng::Scene& scene) {
    // Taken only once per watch. If the scene were built again, a second exchange would put the
    // replay's store into playerStore_ and lose the player's.
    if (!watching_) {
        // The player's store waits, open and with whatever it has not saved yet; the replay
        // starts from a fresh one, as `pelko --replay` does.
        playerStore_ =
            eng::Prefs::Exchange(std::make_unique<eng::PrefsStore>(std::filesystem::path{}));
        if (auto* reg = eng::services::ServiceRegistry::Current()) {
            auto held = std::make_shared<HeldServices>();
            // A moved-from shared_ptr is empty, so during the replay the registry holds none of
            // these three.
            held->social = std::move(reg->social);
            held->games = std::move(reg->games);
            held->dailyRewards = std::move(reg->dailyRewards);
            services_ = held;
        }
        if (auto* loc = eng::Localization::Current()) language_ = loc->CurrentLanguage();
        watching_ = true;
    }
    // The seed, language and remembered state are set before the quiz is built, so anything the
    // build draws or reads already matches the record.
    eng::Random::Global().Seed(record_.seed);
    if (!record_.language.empty()) AppData::SetCurrentLanguage(record_.language);
    RestoreRecordMemory(record_);
    BuildQuizScene(scene, options_);
    eng::GameObject* obj = scene.CreateObject("RecordPlayer");
    obj->AddComponent<RecordPlayer>()->record = record_;
    // ReplayOverlay counts this recorder's games to know when the replay is over.
    obj->AddComponent<GameRecorder>();  // no folder: the replay writes no record

    // Over the game: a cover that takes every press, a title and the way back.
    eng::UiCanvas* canvas = eng::UiCanvas::Create(scene, "ReplayCanvas", 500);
    canvas->sortingLayer = 500;
    eng::GameObject& root = canvas->gameObject();
    eng::UiPanel* cover = kit::Cover(root, "ReplayCover", eng::Color{0, 0, 0, 0});
    eng::UiPanel* bar = kit::Panel(cover->gameObject(), "Bar", Place::Bottom(150, {500, 84}),
                                   eng::Color{0.07f, 0.09f, 0.14f, 0.82f}, 26.0f);
    // Stretched across the 500 pixel bar, the title is 500 - 230 = 270 wide and runs from 22 to
    // 292. The button starts at 500 - 12 - 190 = 298, which leaves a gap of 6.
    eng::UiText* title = kit::Text(
        bar->gameObject(), "Title", {{0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {22, 0}, {-230, 56}},
        "შენი საუკეთესო თამაში", 24, pal::White, "ReplayWatching", false);
    title->SetBestFit(true, 14);
    eng::UiButton* back = kit::Button(bar->gameObject(), "BackButton",
                                      {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-12, 0}, {190, 64}},
                                      pal::Blue, "Back", "back", 24);
    back->isBackButton = true;  // Escape and a phone's back
    back->AddShortcut(SDLK_b);
    back->onClick.AddListener([this] { Back(); });
    auto* overlay = root.AddComponent<ReplayOverlay>();
    overlay->backButton = back;
    overlay->games = record_.games.size();
    overlay->lingerSeconds = lingerSeconds;
}

void ReplaySession::Back() {
    if (!watching_) return;
    engine_.LoadMainScene();
}

// True only for the first call after a replay; the flag is cleared at once, so a second call
// changes nothing and returns false.
bool ReplaySession::Returning() {
    if (!watching_) return false;
    watching_ = false;
    // What the replay wrote goes with its store; the player's comes back as it was.
    eng::Prefs::Exchange(std::move(playerStore_));
    if (auto held = std::static_pointer_cast<HeldServices>(services_))
        if (auto* reg = eng::services::ServiceRegistry::Current()) {
            reg->social = std::move(held->social);
            reg->games = std::move(held->games);
            reg->dailyRewards = std::move(held->dailyRewards);
        }
    services_.reset();
    // Comes after the store exchange, so anything saved by the change goes to the player's store.
    // Empty when there was no localization to ask.
    if (!language_.empty())
        if (auto* loc = eng::Localization::Current()) loc->SetCurrentLanguage(language_);
    return true;
}

void ReplaySession::OpenStatistics(eng::Scene& scene) {
    if (auto* ui = scene.FindObjectOfType<UIController>())
        if (ui->BrainScorePanel) ui->BrainScorePanel->SetActive(true);
}

void ReplayOverlay::Update() {
    const GameRecorder* recorder = gameObject().scene().FindObjectOfType<GameRecorder>();
    if (!recorder || recorder->record().games.size() < games) return;
    if (endedFor_ < 0.0f) endedFor_ = 0.0f;
    // Unscaled time, so the wait goes on even if the game has set its time scale to zero.
    endedFor_ += eng::Time::UnscaledDeltaTime();
    if (endedFor_ >= lingerSeconds && backButton) {
        endedFor_ = -1e9f;  // once
        backButton->Click();
    }
}

void WatchBestGame::Start() {
    if (button) {
        eng::Handle<WatchBestGame> self = this;
        button->onClick.AddListener([self] {
            // Availability is asked again at the click, since it may have changed after the last
            // Refresh.
            if (self && self->watch && self->available && self->available()) self->watch();
        });
    }
    Refresh();
}

// Both callbacks are tested before available() is called, so an unset one just disables the
// button. The reason shows exactly when the button cannot be pressed.
void WatchBestGame::Refresh() {
    const bool can = available && watch && available();
    if (button) button->SetInteractable(can);
    if (reason) reason->gameObject().SetActive(!can);
}

}  // namespace pelko
