// Screens for `--screenshot` around the rules: what a player is shown after a miss or a
// time-out, why a game ended, the pause, the question before quitting, a new level's subject,
// and the longest texts the content may hold in their boxes.
#include <cctype>
#include <string>

#include "Screens.h"
#include "engine/anim/Armature.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkProbe.h"
#include "game/characters/Boss.h"
#include "game/core/AppData.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"
#include "game/core/GameSubjectType.h"
#include "game/scene/ContentValidator.h"
#include "game/scene/QuizScene.h"
#include "game/ui/UIController.h"
#include "tools/Transliterate.h"

namespace pelko {
namespace {

// An unset handle counts as not active, so the waiting conditions can ask about a panel without
// checking it first.
bool Active(const eng::Handle<eng::GameObject>& o) {
    return o && o->activeInHierarchy();
}

std::string Lang(const ScreenContext& ctx) {
    return ScreenLanguage(ctx);
}

bool Menu(ScreenContext& ctx) {
    return OpenMenu(ctx);
}

// Starts a game of one subject from the menu. `subject` is the number of a GameSubjectType value.
// The controller is looked up only after the menu has opened, and a game that did not start is
// reported as false so that the caller can give up.
bool Play(ScreenContext& ctx, int subject) {
    if (!Menu(ctx)) return false;
    UIController* ui = FindUIController();
    ui->GameSelect();
    ui->GamePlayStart(subject);
    return FindGameManager()->gameActive();
}

// Runs the game until `done` holds or `seconds` have passed. `done` is asked again and again and
// may act as well as look: several callers answer questions inside it. A timeout is logged here,
// so callers just pass the false on.
bool Until(ScreenContext& ctx, const std::function<bool()>& done, float seconds) {
    bool ok = ctx.runtime.engine().RunUntil(done, seconds);
    if (!ok) eng::Log::Error("screens: the screen's state was not reached");
    return ok;
}

bool UntilQuestion(ScreenContext& ctx) {
    UIController* ui = FindUIController();
    return Until(
        ctx, [ui] { return Active(ui->QuestionDisplayPanel); }, 60.0f);
}

// Answers every statement rightly until the boss asks.
bool ToBossQuestion(ScreenContext& ctx, int subject) {
    // Plays a whole level inside the waiting condition: each time it is asked, it answers the
    // statement on show and then looks for the boss's panel.
    if (!Play(ctx, subject)) return false;
    GameManager* gm = FindGameManager();
    UIController* ui = FindUIController();
    return Until(
        ctx,
        [gm, ui] {
            // No answer is given while a truth is being revealed, as the statement on show has
            // been settled by then.
            if (Active(ui->QuestionDisplayPanel) && gm->currentQuestion() && !gm->revealingTruth())
                ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
            return Active(ui->BossQuestionDisplayPanel);
        },
        400.0f);
}

// An order value of 0 marks the button that holds the right answer. With the order 2, 0, 3, 1 a
// right click goes to button 1 and a wrong one to button 0; with 0, 3, 1, 2 the wrong click goes
// to button 1. Three buttons match when `right` is false, so the return keeps it to a single
// click.
void ClickBossAnswer(UIController* ui, bool right) {
    for (std::size_t i = 0; i < 4; ++i)
        if ((ui->answerOrder()[i] == 0) == right) {
            ui->BossQuestionAnswers[i].AnswerButton->Click();
            return;
        }
}

// With `answerWrongly` false it only waits, for a game already bound to end by the clock or by a
// lost boss fight. With true it misses each statement shown until the panel appears.
bool UntilGameOver(ScreenContext& ctx, bool answerWrongly) {
    GameManager* gm = FindGameManager();
    UIController* ui = FindUIController();
    return Until(
        ctx,
        [gm, ui, answerWrongly] {
            if (answerWrongly && Active(ui->QuestionDisplayPanel) && gm->currentQuestion())
                ui->AnswerQuestionGM(!gm->currentQuestion()->Answer);
            return Active(ui->gameOverPanel);
        },
        300.0f);
}

// The limits come from the content rules themselves, so the long-text screens follow when a limit
// changes.
const ContentRules& Rules() {
    return ShippedContentRules();
}

// `codePoints` characters of the words, repeated as needed; Latin is the transliteration, as
// the documents are.
std::string Longest(const std::string& georgian, int codePoints, bool latin) {
    std::string out;
    int n = 0;
    for (std::size_t i = 0; i < georgian.size() && n < codePoints;) {
        unsigned char c = static_cast<unsigned char>(georgian[i]);
        // The length of a UTF-8 character from its first byte: below 0x80 it is one byte, 110xxxxx
        // starts two, 1110xxxx three, and the rest are taken as four. Georgian letters begin with
        // 0xE1, and 0xE1 >> 4 is 14, so they are copied three bytes at a time. Cutting by bytes
        // could split a letter.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        out += georgian.substr(i, len);
        i += len;
        ++n;
        // Starts the words over when they run out too early: three characters asked to fill seven
        // give two full rounds and one more character. Empty words never enter the loop and give
        // an empty text.
        if (i >= georgian.size() && n < codePoints) i = 0;
    }
    // Transliterated after the cut, so `codePoints` counts Georgian characters, and the Latin text
    // is longer wherever one letter becomes several.
    return latin ? tools::TransliterateGeorgian(out) : out;
}

// The space at the end keeps the last word apart from the first when Longest repeats the text;
// kAnswerWords ends in one for the same reason.
constexpr const char* kStatementWords =
    "საქართველოს ეროვნული ბიბლიოთეკის უძველესი ხელნაწერები ციფრულ ფორმატში ყველასთვის "
    "ხელმისაწვდომია და მათი ნახვა ნებისმიერ ადამიანს შეუძლია. ";
constexpr const char* kAnswerWords = "ევროპის რეკონსტრუქციისა და განვითარების ბანკი ";

}  // namespace

// Each setup drives the real game into its state and returns false if it did not get there. The
// setups run later, when a screen is asked for, so they capture nothing that ends with this
// function. `boss-wins` and `boss-victory` pick their exact moment themselves and finish with
// 0.0f.
void AddFeelScreens(std::vector<ScreenDef>& screens) {
    screens.push_back({"wrong-answer", "a missed statement with its truth shown",
                       [](ScreenContext& ctx) {
                           if (!Play(ctx, 0) || !UntilQuestion(ctx)) return false;
                           GameManager* gm = FindGameManager();
                           // The opposite of the stored answer is a miss whether the statement is
                           // true or false. The next line checks at once, without running the
                           // game, that the miss led to the reveal.
                           FindUIController()->AnswerQuestionGM(!gm->currentQuestion()->Answer);
                           return gm->revealingTruth();
                       },
                       0.6f});
    screens.push_back({"timeout", "the time ran out: the truth before the game ends",
                       [](ScreenContext& ctx) {
                           // The question is left unanswered on purpose: the clock has to run out
                           // by itself, and the wait below allows it 30 seconds.
                           if (!Play(ctx, 1) || !UntilQuestion(ctx)) return false;
                           GameManager* gm = FindGameManager();
                           return Until(
                               ctx, [gm] { return gm->revealingTruth(); }, 30.0f);
                       },
                       0.6f});
    screens.push_back({"gameover-timeout", "the game-over screen after a time-out",
                       [](ScreenContext& ctx) {
                           return Play(ctx, 2) && UntilQuestion(ctx) && UntilGameOver(ctx, false);
                       },
                       0.8f});
    // Needs no UntilQuestion first, because the condition inside UntilGameOver does nothing until
    // a statement is up.
    screens.push_back({"gameover-health", "the game-over screen with no health left",
                       [](ScreenContext& ctx) { return Play(ctx, 6) && UntilGameOver(ctx, true); },
                       0.8f});
    screens.push_back({"gameover-boss", "the game-over screen after a lost boss fight",
                       [](ScreenContext& ctx) {
                           if (!ToBossQuestion(ctx, 1)) return false;
                           ClickBossAnswer(FindUIController(), false);
                           return UntilGameOver(ctx, false);
                       },
                       0.8f});
    screens.push_back({"boss-wins",
                       "a lost boss fight ending (absurd: Smegol knocks the hero down)",
                       [](ScreenContext& ctx) {
                           if (!ToBossQuestion(ctx, 5)) return false;
                           ClickBossAnswer(FindUIController(), false);
                           // Stops in the middle of the boss's winning sequence. If the ending
                           // became shorter than 2.6 seconds, the game-over panel would already be
                           // up, and the check below would fail the screen instead of saving the
                           // wrong picture.
                           ctx.runtime.engine().RunSeconds(2.6f);
                           return !Active(FindUIController()->gameOverPanel);
                       },
                       0.0f});
    screens.push_back({"pause", "a running game paused",
                       [](ScreenContext& ctx) {
                           if (!Play(ctx, 0) || !UntilQuestion(ctx)) return false;
                           // Lets the question run for two seconds, so the pause falls in a game
                           // under way and not on its first frame.
                           ctx.runtime.engine().RunSeconds(2.0f);
                           FindGameManager()->Pause();
                           return FindGameManager()->paused();
                       },
                       0.5f});
    screens.push_back({"quit", "Escape on the start screen asks before quitting",
                       [](ScreenContext& ctx) {
                           if (!Menu(ctx)) return false;
                           FindUIController()->AskQuit();
                           return Active(FindUIController()->QuitPanel);
                       },
                       0.5f});
    screens.push_back({"boss-victory", "a won boss fight a second before its victory panel",
                       [](ScreenContext& ctx) {
                           if (!ToBossQuestion(ctx, 1)) return false;
                           ClickBossAnswer(FindUIController(), true);
                           GameManager* gm = FindGameManager();
                           // The cast gives null when there is no current boss or it is not a
                           // Boss; the test two lines down then fails the screen.
                           auto* boss = dynamic_cast<Boss*>(gm->currentBoss.Get());
                           // Counted from the start of the death animation, which is why that is
                           // waited for first: a deathDuration of 4 seconds runs 3 more from
                           // there. Counting from the click would add the time between the answer
                           // and the death.
                           const float wait = boss ? boss->deathDuration - 1.0f : 0.0f;
                           if (!boss || !Until(
                                            ctx,
                                            [boss] {
                                                return boss->animator &&
                                                       boss->animator->LastAnimationName() ==
                                                           Constants::BossDeathAnim;
                                            },
                                            10.0f))
                               return false;
                           ctx.runtime.engine().RunSeconds(wait);
                           // Fails the screen if the panel came early, since the picture is meant
                           // to show the moment before it.
                           return !Active(FindUIController()->victoryPanel);
                       },
                       0.0f});
    screens.push_back({"level-start", "a beaten boss: the next level announces its subject",
                       [](ScreenContext& ctx) {
                           if (!ToBossQuestion(ctx, 1)) return false;
                           ClickBossAnswer(FindUIController(), true);
                           GameManager* gm = FindGameManager();
                           // The count reaches 2 once the first level's boss is beaten and the
                           // next level has begun.
                           return Until(
                               ctx, [gm] { return gm->levelNumber() == 2; }, 60.0f);
                       },
                       0.5f});
    // Each subject's first level: its badge under the top bar and its announcement.
    for (GameSubjectType subject : kAllGameSubjectTypes) {
        std::string name = ToString(subject);
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char may hold.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // `subject` is captured by value: the loop variable is gone by the time the setup runs.
        screens.push_back(
            {"level-start-" + name, "a game of " + ToString(subject) + " begins",
             [subject](ScreenContext& ctx) { return Play(ctx, static_cast<int>(subject)); }, 0.6f});
    }
    screens.push_back({"long-text", "the longest boss question and answers the content allows",
                       [](ScreenContext& ctx) {
                           // A real boss question is brought up first, so the panel is open and
                           // laid out before its texts are replaced.
                           if (!ToBossQuestion(ctx, 5)) return false;
                           bool latin = Lang(ctx) == "Latin";
                           FourAnswersQuestion q;
                           q.text = Longest(kStatementWords, Rules().maxBossTextChars, latin);
                           // Each answer is six characters shorter than the one before: a limit of
                           // 40 would give 40, 34, 28 and 22. The first fills its box to the
                           // limit, and no two are alike.
                           for (int i = 0; i < 4; ++i)
                               q.answers.push_back(
                                   Longest(kAnswerWords, Rules().maxAnswerChars - i * 6, latin));
                           FindUIController()->RefreshBossQuestionPanel(q);
                           return true;
                       },
                       0.3f});
    screens.push_back({"long-statement", "the longest statement the content allows",
                       [](ScreenContext& ctx) {
                           if (!Play(ctx, 0) || !UntilQuestion(ctx)) return false;
                           // Only the text is filled in, as this question is just drawn and never
                           // answered.
                           Question q;
                           q.QuestionDescription = Longest(
                               kStatementWords, Rules().maxStatementChars, Lang(ctx) == "Latin");
                           FindUIController()->RefreshQuestionPanel(q);
                           return true;
                       },
                       0.3f});
    screens.push_back({"long-truth", "the truth card with the longest statement",
                       [](ScreenContext& ctx) {
                           if (!Play(ctx, 0) || !UntilQuestion(ctx)) return false;
                           Question q;
                           q.QuestionDescription = Longest(
                               kStatementWords, Rules().maxStatementChars, Lang(ctx) == "Latin");
                           // The question panel is put away before the card is shown, so that the
                           // two are not on screen together.
                           FindUIController()->HideQuestionPanel();
                           FindUIController()->ShowTruth(q, false);
                           return true;
                       },
                       0.3f});
}

}  // namespace pelko
