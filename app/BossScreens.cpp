// The bosses' screens for `--screenshot`: for each of the nine, `boss-<name>` (arrived and idle,
// its question put aside for the picture), `ending-<name>` (its winning sequence at the hero's
// own end) and `defeat-<name>` (in the middle of its death); `boss-alien-absurdi` shows the
// saucer's second open sky. Each plays the real scene with the subject's boss list narrowed to
// that boss.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

#include "Screens.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkProbe.h"
#include "game/characters/Boss.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/scene/QuizScene.h"
#include "game/ui/UIController.h"

namespace pelko {
namespace {

struct BossShot {
    const char* name;         // the class and template name
    GameSubjectType subject;  // whose arena it fights in
    // Seconds before the game is over at which the hero's own end is well under way.
    float beforeGameOver;
    // Seconds into its death: most bosses are thrown out of sight within a moment.
    float intoDeath = 0.05f;
    // Closes a beaten level with its own sound and panel (in Georgian).
    bool closing = false;
};

constexpr BossShot kBosses[] = {
    {"Alien", GameSubjectType::MECNIEREBA, 1.8f, 0.7f},
    {"Corona", GameSubjectType::JANDACVA, 0.5f, 0.6f},
    {"DrEvil", GameSubjectType::AMERIKEBI, 1.5f},
    {"Smegol", GameSubjectType::ABSURDI, 0.5f},
    {"Terminator", GameSubjectType::KIBER_USAFRTXOEBA, 0.45f},
    {"Brakov", GameSubjectType::ISTORIA, 0.5f, 0.05f, true},
    {"Zemlar", GameSubjectType::EVROPEBI, 1.4f},
    // The march is his ending: the silence and the shot come after.
    {"Gorvat", GameSubjectType::POLITIKA, 3.6f, 0.05f, true},
    {"Quorlin", GameSubjectType::EKONOMIKA, 0.5f},
};

bool Active(const eng::Handle<eng::GameObject>& o) {
    return o && o->activeInHierarchy();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The quiz scene with the documents in and `shot`'s subject fighting only that boss.
bool OpenWithBoss(ScreenContext& ctx, const BossShot& shot) {
    if (!OpenMenu(ctx)) return false;
    eng::Engine& engine = ctx.runtime.engine();
    GameManager* gm = FindGameManager();
    GameData::CategoryData* c =
        gm->gameData ? gm->gameData->categories.Find(shot.subject) : nullptr;
    if (!c) return false;
    c->Bosses = {TemplateRef{shot.name}};
    UIController* ui = FindUIController();
    ui->GameSelect();
    ui->GamePlayStart(static_cast<int>(shot.subject));
    if (!gm->gameActive()) return false;
    // Every statement answered rightly until the boss asks its question.
    bool asked = engine.RunUntil(
        [gm, ui] {
            if (Active(ui->QuestionDisplayPanel) && gm->currentQuestion())
                ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
            return Active(ui->BossQuestionDisplayPanel) &&
                   ui->BossQuestionAnswers[0].AnswerButton &&
                   ui->BossQuestionAnswers[0].AnswerButton->interactable();
        },
        400.0f);
    if (!asked) eng::Log::Error(std::string("screens: ") + shot.name + " never asked its question");
    return asked;
}

void Answer(bool right) {
    UIController* ui = FindUIController();
    for (std::size_t i = 0; i < 4; ++i) {
        if ((ui->answerOrder()[i] == 0) == right) {
            ui->BossQuestionAnswers[i].AnswerButton->Click();
            return;
        }
    }
}

// Seconds from a wrong answer to the boss asking for the end of the game.
float EndingLength(ScreenContext& ctx, const BossShot& shot) {
    if (!OpenWithBoss(ctx, shot)) return -1.0f;
    GameManager* gm = FindGameManager();
    bool over = false;
    gm->currentBoss.As<Boss>()->OnGameOverRequested().AddListener([&over] { over = true; });
    float from = eng::Time::GameTime();
    Answer(false);
    if (!ctx.runtime.engine().RunUntil([&over] { return over; }, 60.0f)) return -1.0f;
    return eng::Time::GameTime() - from;
}

}  // namespace

void AddBossScreens(std::vector<ScreenDef>& screens) {
    for (const BossShot& shot : kBosses) {
        const std::string name = Lower(shot.name);
        const std::string subject = ToString(shot.subject);
        screens.push_back({"boss-" + name,
                           std::string(shot.name) + " arrived and idle (" + subject + ")",
                           [shot](ScreenContext& ctx) {
                               if (!OpenWithBoss(ctx, shot)) return false;
                               // Put aside for the picture: the boss stands behind it.
                               FindUIController()->BossQuestionDisplayPanel->SetActive(false);
                               return true;
                           },
                           0.4f});
        screens.push_back({"ending-" + name, std::string(shot.name) + " wins: the hero's own end",
                           [shot](ScreenContext& ctx) {
                               float length = EndingLength(ctx, shot);
                               if (length < 0.0f || !OpenWithBoss(ctx, shot)) return false;
                               Answer(false);
                               ctx.runtime.engine().RunSeconds(
                                   std::max(0.0f, length - shot.beforeGameOver));
                               return true;
                           },
                           0.0f});
        if (shot.closing)
            screens.push_back({"closing-" + name,
                               std::string(shot.name) + " beaten: the level's own closing panel",
                               [shot](ScreenContext& ctx) {
                                   if (!OpenWithBoss(ctx, shot)) return false;
                                   Answer(true);
                                   UIController* ui = FindUIController();
                                   return ctx.runtime.engine().RunUntil(
                                       [ui] {
                                           return Active(ui->DaunViDictatePanel) ||
                                                  Active(ui->victoryPanel);
                                       },
                                       30.0f);
                               },
                               0.8f});
        screens.push_back({"defeat-" + name, std::string(shot.name) + " beaten, in its death",
                           [shot](ScreenContext& ctx) {
                               if (!OpenWithBoss(ctx, shot)) return false;
                               GameManager* gm = FindGameManager();
                               eng::Handle<Boss> boss = gm->currentBoss.As<Boss>();
                               Answer(true);
                               eng::Engine& engine = ctx.runtime.engine();
                               bool dying = engine.RunUntil(
                                   [boss] {
                                       return boss && boss->animator &&
                                              boss->animator->LastAnimationName() == "Death";
                                   },
                                   30.0f);
                               if (dying) engine.RunSeconds(shot.intoDeath);
                               return dying;
                           },
                           0.0f});
    }
    // The saucer's other open sky: the absurd cave with its roof fallen in.
    const BossShot cave{"Alien", GameSubjectType::ABSURDI, 1.8f, 0.7f};
    screens.push_back({"boss-alien-absurdi", "Alien arrived under the cave's open roof (ABSURDI)",
                       [cave](ScreenContext& ctx) {
                           if (!OpenWithBoss(ctx, cave)) return false;
                           FindUIController()->BossQuestionDisplayPanel->SetActive(false);
                           return true;
                       },
                       0.4f});
}

}  // namespace pelko
