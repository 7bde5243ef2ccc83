// "Watch your best game" on the statistics card: greyed with its reason while there is no best
// game; with one, the game plays it again in the running game (to the score it was played to,
// on a store of its own, out of the player's reach but for the way back) and Escape or the end
// of the game comes back to the statistics card with the player's data as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/net/NetworkProbe.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/scene/GameRecorder.h"
#include "game/scene/QuizScene.h"
#include "game/scene/ReplaySession.h"
#include "game/ui/UIController.h"
#include "support/QuizHarness.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using pelko::test::Active;

// A game the bot played through the real game binary: its best record.
fs::path BotBest(const fs::path& data, int seed) {
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                            PELKO_BINARY + "' --headless --autoplay --games 1 --accuracy 0.9 " +
                            "--seed " + std::to_string(seed) + " --data-dir '" + data.string() +
                            "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    return pelko::GameRecorder::BestFile(data / "records");
}

struct Watching {
    pelko::test::Quiz quiz;
    pelko::ReplaySession* replays = nullptr;
    fs::path best;

    // The quiz scene as the game builds it, with the statistics' button wired to `best`.
    void Open(const fs::path& bestFile) {
        best = bestFile;
        quiz = pelko::test::OpenQuiz({});
        eng::Engine& engine = quiz.engine();
        pelko::QuizSceneOptions options;
        options.probe = std::make_shared<eng::ScriptedNetworkProbe>();
        replays = &engine.EmplaceSystem<pelko::ReplaySession>(engine, options);
        replays->lingerSeconds = 1.0f;
        engine.SetSceneBuilder([this, options](eng::Scene& scene) {
            const bool back = replays->Returning();
            pelko::BuildQuizScene(scene, options);
            if (auto* w = scene.FindObjectOfType<pelko::WatchBestGame>(true)) {
                w->available = [this] { return fs::is_regular_file(best); };
                w->watch = [this] { replays->Watch(best); };
            }
            if (back) pelko::ReplaySession::OpenStatistics(scene);
        });
        engine.LoadMainScene();
        engine.Step();
        Refind();
    }
    void Refind() {
        quiz.gm = pelko::GameManager::Instance();
        quiz.ui = quiz.engine().GetScene().FindObjectOfType<pelko::UIController>();
    }
    pelko::WatchBestGame* Watch() {
        return quiz.ui
                   ? quiz.ui->BrainScorePanel->GetComponentInChildren<pelko::WatchBestGame>(true)
                   : nullptr;
    }
    bool Until(const std::function<bool()>& f, float seconds) {
        return quiz.engine().RunUntil(f, seconds);
    }
};

TEST(WatchBestGame, WithoutABestGameTheButtonIsGreyedAndSaysWhy) {
    pelko::test::TempDir data;
    Watching w;
    w.Open(data / "records" / "best.json");
    ASSERT_TRUE(w.quiz.WaitForContent());
    w.quiz.ui->BrainScorePanel->SetActive(true);
    w.quiz.engine().Step();
    pelko::WatchBestGame* watch = w.Watch();
    ASSERT_TRUE(watch && watch->button && watch->reason);
    EXPECT_FALSE(watch->button->IsInteractable());
    EXPECT_TRUE(watch->reason->gameObject().activeInHierarchy());
    EXPECT_FALSE(watch->reason->text().empty());
    watch->button->Click();
    w.quiz.engine().RunSeconds(0.2f);
    EXPECT_FALSE(w.replays->watching());
}

TEST(WatchBestGame, TheBestGamePlaysAgainToItsScoreAndComesBackToTheStatisticsWithTheDataAsItWas) {
    pelko::test::TempDir data;
    const fs::path best = BotBest(data.Path(), 5);
    ASSERT_FALSE(best.empty());
    std::ifstream in(best);
    std::stringstream text;
    text << in.rdbuf();
    const auto record = pelko::RecordFromJson(text.str(), nullptr);
    ASSERT_TRUE(record && !record->games.empty());

    Watching w;
    w.Open(best);
    ASSERT_TRUE(w.quiz.WaitForContent());
    pelko::AppData::SetCorrectAnswers(41);
    pelko::AppData::SetWrongAnswers(13);
    pelko::AppData::SetcurrentMoney(777);
    w.quiz.ui->BrainScorePanel->SetActive(true);
    w.quiz.engine().Step();
    pelko::WatchBestGame* watch = w.Watch();
    ASSERT_TRUE(watch && watch->button);
    EXPECT_TRUE(watch->button->IsInteractable());
    EXPECT_FALSE(watch->reason->gameObject().activeInHierarchy());

    // Twice: played through to its end (back by itself), then left half-way with Escape.
    for (const bool leaveEarly : {false, true}) {
        SCOPED_TRACE(leaveEarly ? "left with Escape" : "played to the end");
        watch = w.Watch();
        ASSERT_TRUE(watch);
        watch->button->Click();
        w.quiz.engine().Step();
        w.quiz.engine().Step();
        ASSERT_TRUE(w.replays->watching());
        w.Refind();
        auto* recorder = w.quiz.engine().GetScene().FindObjectOfType<pelko::GameRecorder>();
        ASSERT_TRUE(recorder);
        EXPECT_TRUE(w.quiz.engine().GetScene().Find("ReplayCanvas"));
        if (leaveEarly) {
            ASSERT_TRUE(w.Until([&] { return w.quiz.gm && w.quiz.gm->gameActive(); }, 60.0f));
            eng::UiEventSystem::Current()->SimulateKey(SDLK_ESCAPE);
        } else {
            ASSERT_TRUE(w.Until(
                [&] { return recorder->record().games.size() >= record->games.size(); }, 1200.0f));
            EXPECT_EQ(pelko::RecordSummary(recorder->record().games.back()),
                      pelko::RecordSummary(record->games.back()));
        }
        ASSERT_TRUE(w.Until([&] { return !w.replays->watching(); }, 10.0f));
        w.quiz.engine().Step();
        w.Refind();
        ASSERT_TRUE(w.quiz.ui);
        EXPECT_TRUE(w.Until([&] { return Active(w.quiz.ui->BrainScorePanel); }, 5.0f));
        EXPECT_EQ(pelko::AppData::CorrectAnswers(), 41);
        EXPECT_EQ(pelko::AppData::WrongAnswers(), 13);
        EXPECT_EQ(pelko::AppData::currentMoney(), 777);
    }
}

}  // namespace
