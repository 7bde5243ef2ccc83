// The online side in the real quiz scene over scripted services: the login panel after the
// language, the greeting of each login, the problem pop-up and its retry, the leaderboard
// button and the final score, the share texts and the share card, the friends panel.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Doubles.h"
#include "engine/services/ServiceRegistry.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/AppleManager.h"
#include "game/meta/ConnectionChecker.h"
#include "game/meta/FacebookManager.h"
#include "game/meta/FriendsPanel.h"
#include "game/meta/LeaderBoard.h"
#include "game/meta/LoginManager.h"
#include "game/meta/ShareConfirmation.h"
#include "game/meta/ShopManager.h"
#include "game/scene/QuizScene.h"
#include "game/ui/UIController.h"
#include "support/QuizHarness.h"
#include "support/TempDir.h"

namespace {

namespace svc = eng::services;
using pelko::test::Active;

// The fakes are shared with the running game: a test scripts its answers through these pointers
// and afterwards reads what they recorded. They are declared before `quiz`, so the quiz is
// destroyed first, while the services it was given still exist.
struct Online {
    std::shared_ptr<svc::FakeSocialNetwork> social = std::make_shared<svc::FakeSocialNetwork>();
    std::shared_ptr<svc::FakeAppleSignIn> apple = std::make_shared<svc::FakeAppleSignIn>();
    std::shared_ptr<svc::FakeGameServices> games = std::make_shared<svc::FakeGameServices>();
    std::shared_ptr<svc::RecordingShareSheet> share = std::make_shared<svc::RecordingShareSheet>();
    pelko::test::Quiz quiz;

    // Anything that matters at start-up, such as a kept login or a failing initialization, has to
    // be scripted before this call. Pass `loginAtStart` false to begin without the login panel,
    // and a `dataDir` when two launches must share their stored data.
    void Open(bool loginAtStart = true, const std::filesystem::path& dataDir = {}) {
        pelko::test::QuizOptions o;
        o.loginAtStart = loginAtStart;
        o.dataDir = dataDir;
        // The registry is filled in this hook so that the scene already finds the fakes when it
        // starts. The hook captures `this`, so the fixture has to stay where it is while the quiz
        // is being opened.
        o.beforeScene = [this](eng::Engine& engine) {
            auto& reg = engine.EmplaceSystem<svc::ServiceRegistry>();
            reg.social = social;
            reg.apple = apple;
            reg.games = games;
            reg.share = share;
            // Both addresses come back in the share tests: the page address as the first line of
            // the score text, the play link in the link field of the shared item.
            reg.settings.social.pageAddress = "https://www.facebook.com/pelkogame";
            reg.settings.social.instantPlayLink = "https://fb.gg/play/pelko";
        };
        quiz = pelko::test::OpenQuiz(o);
    }
    // The callable is polled while the engine runs, so it may also act on the game, as the
    // leaderboard tests do when they answer questions in it. The result tells whether the
    // condition was met in time, which is why callers normally assert it.
    bool Until(const std::function<bool()>& f, float seconds = 5.0f) {
        return quiz.engine().RunUntil(f, seconds);
    }
    // For moments without a condition to wait for: a few engine steps let start-up work and
    // pending answers come through before the test goes on.
    void Steps(int n = 3) {
        for (int i = 0; i < n; ++i) quiz.engine().Step();
    }
    // The instance is dereferenced without a check, so this may be called only once `Open` has
    // built the scene.
    pelko::FacebookManager& fb() { return *pelko::FacebookManager::Instance(); }
    std::string Greeting() { return quiz.ui->IntroPanelText->text(); }
};

// The same data is given both as parsed fields and as raw text, so code reading either form sees
// one consistent answer. `raw` is dumped from `g.fields` because the parameter has already been
// moved from. The friends list uses it as well, not only the profile.
svc::GraphResult Profile(nlohmann::json fields) {
    svc::GraphResult g;
    g.fields = std::move(fields);
    g.raw = g.fields.dump();
    return g;
}

// Answers are scripted by the exact request text, so field names and their order count. This is
// the request made when both `email` and `public_profile` are granted; with fewer permissions the
// text is shorter and an answer stored here is not found.
const char* kAllFields = "/me?fields=email,name,first_name,last_name";

TEST(OnlineLogin, ThePanelComesAfterTheLanguageAndNeverGatesTheContent) {
    Online o;
    o.Open();
    ASSERT_TRUE(o.Until([&] { return Active(o.quiz.ui->LoginPanel); }));
    // The download ran behind it all the same.
    ASSERT_TRUE(o.quiz.WaitForContent());
    // The content is complete although nobody has chosen a login yet: the panel stays open and
    // waits without holding the download back.
    EXPECT_TRUE(Active(o.quiz.ui->LoginPanel));
    o.quiz.ui->GuestLogIn();
    EXPECT_FALSE(Active(o.quiz.ui->LoginPanel));
    EXPECT_TRUE(Active(o.quiz.ui->IntroPanel));
    EXPECT_NE(o.Greeting().find("სტუმარი"), std::string::npos);
}

TEST(OnlineLogin, EachPathGreetsWhomItShould) {
    // The granted permissions decide which fields are asked for: `email` adds the address,
    // `public_profile` the three names. The profile is what the network then answers, which may
    // hold less than was asked, so the second and third rows reach the guest name by different
    // ways.
    struct Case {
        const char* name;
        std::vector<std::string> permissions;
        nlohmann::json profile;
        // Serves twice: the answer is scripted under this path, and the last request must equal
        // it. A wrongly built query would therefore miss its answer as well as fail the
        // comparison.
        const char* path;
        std::string expectIn;     // part of the greeting
        std::string expectNotIn;  // never in it
    };
    const Case cases[] = {
        {"first name",
         {"public_profile", "email"},
         {{"email", "n@x.test"}, {"name", "ნინო ბ"}, {"first_name", "ნინო"}, {"last_name", "ბ"}},
         kAllFields,
         "გამარჯობა, ნინო!",
         ""},
        // The names were not granted, the answer has none: the guest name greets.
        {"no names granted",
         {"email"},
         {{"email", "n@x.test"}},
         "/me?fields=email",
         "გამარჯობა, სტუმარი!",
         ""},
        {"names missing from the answer",
         {"public_profile", "email"},
         {{"email", "n@x.test"}},
         kAllFields,
         "გამარჯობა, სტუმარი!",
         ""},
        // Markup in a name is shown as text, never read as a tag.
        {"markup in the name",
         {"public_profile"},
         {{"first_name", "<color=#ff0000>Evil</color>\x01"}, {"name", "x"}, {"last_name", "y"}},
         "/me?fields=name,first_name,last_name",
         "Evil",
         "<color=#"},
    };
    for (const Case& c : cases) {
        // Each row gets a scene and fakes of its own, so no login, name or recorded request
        // carries over to the next.
        Online o;
        o.social->token.permissions = c.permissions;
        o.social->graph[c.path] = Profile(c.profile);
        o.Open();
        ASSERT_TRUE(o.Until([&] { return Active(o.quiz.ui->LoginPanel); })) << c.name;
        o.fb().TryToLoginWithFacebook();
        ASSERT_TRUE(o.Until([&] { return Active(o.quiz.ui->IntroPanel); })) << c.name;
        EXPECT_FALSE(Active(o.quiz.ui->LoginPanel)) << c.name;
        EXPECT_NE(o.Greeting().find(c.expectIn), std::string::npos)
            << c.name << ": " << o.Greeting();
        // An empty string is found at position 0 of every text, so without this guard the rows
        // that forbid nothing would fail.
        if (!c.expectNotIn.empty()) {
            EXPECT_EQ(o.Greeting().find(c.expectNotIn), std::string::npos) << c.name;
        }
        EXPECT_EQ(o.social->graphRequests.back(), c.path) << c.name;
    }
}

TEST(OnlineLogin, AKeptLoginSkipsTheDialog) {
    Online o;
    o.social->loggedInAtStart = true;
    // The answer has only a first name, which is enough for the greeting. The fake's token is left
    // at its default permissions, which must lead to this full request.
    o.social->graph[kAllFields] = Profile({{"first_name", "Giorgi"}});
    o.Open();
    // The network must have finished initializing before the login is tried; a login attempted
    // earlier counts as a failed one and opens the problem pop-up.
    o.Steps();
    o.fb().TryToLoginWithFacebook();
    ASSERT_TRUE(o.Until([&] { return Active(o.quiz.ui->IntroPanel); }));
    // No login request was recorded, yet the name is there: the existing session was used and only
    // the profile was asked for.
    EXPECT_TRUE(o.social->loginRequests.empty());
    EXPECT_NE(o.Greeting().find("Giorgi"), std::string::npos);
}

TEST(OnlineLogin, AppleGreetsNobodyAndKeepsTheUserId) {
    Online a;
    a.Open();
    a.Steps();
    a.quiz.gm->loginManager->appleManager->OnLoginClick();
    ASSERT_TRUE(a.Until([&] { return Active(a.quiz.ui->IntroPanel); }));
    // The greeting keeps its form with an empty place for the name, so the comma and space stand
    // directly before the exclamation mark. The guest name is not put in here.
    EXPECT_NE(a.Greeting().find("გამარჯობა, !"), std::string::npos) << a.Greeting();
    // The user id is kept in the preferences, where it outlives the scene; signing out has to
    // clear it again.
    EXPECT_EQ(eng::Prefs::GetString("AppleUserId"), a.apple->user);
    // A successful login takes the loading cover away, whereas a failed one leaves it up beneath
    // the pop-up.
    EXPECT_FALSE(Active(a.quiz.ui->LoadingScreen));
}

TEST(OnlineLogin, FailuresOpenTheProblemPopUpAndRetryRepeatsTheMethod) {
    // A login error, a cancel, a graph failure: the pop-up each time; the retry asks again.
    struct Case {
        const char* name;
        svc::SocialLoginResult result;
        // Tells the fake whether the attempt leaves the player logged in, separately from the
        // result it reports. The last row needs true: the login itself works and only the profile
        // request after it fails.
        bool logsIn;
        // Whether a profile answer is scripted. Without one the fake reports an error for the
        // request, and its text is what the last row looks for in the log.
        bool graph;
        const char* log;
    };
    const Case cases[] = {
        {"error", {std::string("denied"), ""}, false, true, "<facebook> Failed To LOG IN"},
        {"cancel", {std::nullopt, "cancelled"}, false, true, "<facebook> User Cancelled"},
        {"graph", {std::nullopt, "Success"}, true, false, "no answer scripted"},
    };
    for (const Case& c : cases) {
        Online o;
        o.social->loginResult = c.result;
        o.social->loginLogsIn = c.logsIn;
        if (c.graph) o.social->graph[kAllFields] = Profile({{"first_name", "Nino"}});
        o.Open();
        o.Steps();
        // Capturing begins after the start-up steps, so the expected message has to come from the
        // login attempt.
        eng::LogCapture log;
        o.fb().TryToLoginWithFacebook();
        ASSERT_TRUE(o.Until([&] { return Active(o.quiz.ui->AuthentificationProblemPopUp); }))
            << c.name;
        EXPECT_TRUE(log.Contains(c.log)) << c.name;
        // The method is remembered although the login failed; `RetryLogin` needs it to know what
        // to repeat, and without one it reloads the scene instead.
        EXPECT_EQ(o.quiz.gm->loginManager->lastLogin, pelko::LoginManager::LoginMethods::Facebook);
        const auto asked = o.social->loginRequests.size();
        o.quiz.gm->loginManager->RetryLogin();
        o.Steps();
        EXPECT_GE(o.social->loginRequests.size() + o.social->graphRequests.size(), asked + 1)
            << c.name;
    }
}

TEST(OnlineLogin, AFailedAppleLoginLeavesTheLoadingCoverUnderThePopUp) {
    Online a;
    // The code and the text both end up in the warning: `Canceled` and "no" give "failed Canceled
    // no".
    a.apple->fails = svc::AppleError{svc::AuthorizationErrorCode::Canceled, "no"};
    a.Open();
    a.Steps();
    eng::LogCapture log;
    a.quiz.gm->loginManager->appleManager->OnLoginClick();
    ASSERT_TRUE(a.Until([&] { return Active(a.quiz.ui->AuthentificationProblemPopUp); }));
    EXPECT_TRUE(log.Contains("Sign in with Apple failed Canceled no", eng::LogLevel::Warning));
    // Checked while the pop-up is open: the pop-up lies over the loading cover and does not
    // replace it.
    EXPECT_TRUE(Active(a.quiz.ui->LoadingScreen));
    a.quiz.gm->loginManager->RetryLogin();
    // One call from the click and one from the retry. No step runs in between, so the retry has to
    // reach the service at once.
    EXPECT_EQ(a.apple->calls, 2);
}

TEST(OnlineLogin, ARetryWithoutAMethodReloadsTheSceneAndTheLoginPanelComesBack) {
    Online o;
    o.Open();
    ASSERT_TRUE(o.Until([&] { return Active(o.quiz.ui->LoginPanel); }));
    o.quiz.ui->GuestLogIn();  // a guest login is not a method
    // A handle to the manager of the first scene. It turns empty when that manager is destroyed,
    // which is how the test can tell a real reload from a panel simply being shown again.
    eng::Handle<pelko::GameManager> before = o.quiz.gm;
    o.quiz.gm->loginManager->RetryLogin();
    o.Steps(3);
    EXPECT_FALSE(before);
    // The controller has to be looked up afresh: the one in `o.quiz` belonged to the scene that
    // the reload tore down.
    pelko::UIController* ui = pelko::FindUIController();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(o.Until([&] { return Active(ui->LoginPanel); }));
}

TEST(OnlineLogin, ASocialNetworkThatIsNotReadyIsAFailedLoginNotAnOutage) {
    // The login before the SDK is ready opens the pop-up; a start-up failure with the
    // network up disables the button instead of showing the no-network panel.
    Online o;
    o.social->initSucceeds = false;
    // Opened before the scene this time, because the message about the failed initialization is
    // written during start-up.
    eng::LogCapture log;
    o.Open();
    o.Steps(10);
    EXPECT_FALSE(o.fb().IsSDKReady);
    EXPECT_TRUE(log.Contains("<facebook> Failed To Initialize"));
    EXPECT_FALSE(o.fb().loginButton->interactable());
    // The condition can never become true, so this simply runs the game for the whole 4 seconds,
    // and the result is ignored on purpose. Checking the panel earlier could pass merely because
    // the connectivity check had not finished.
    o.Until([] { return false; }, 4.0f);  // the connectivity check has had its time
    EXPECT_FALSE(
        o.quiz.gm->connectionChecker.As<pelko::ConnectionChecker>()->NoNetworkPanel->activeSelf());
    // The manager is called directly since its button is disabled. The pop-up is expected without
    // a further step, and no login request may be recorded: the attempt ends before it reaches the
    // network.
    o.fb().TryToLoginWithFacebook();
    EXPECT_TRUE(Active(o.quiz.ui->AuthentificationProblemPopUp));
    EXPECT_TRUE(log.Contains("<facebook> Failed To LOG IN"));
    EXPECT_TRUE(o.social->loginRequests.empty());
}

TEST(OnlineLogin, WithoutEndpointsTheButtonSaysSoAndAnUnsupportedAppleHides) {
    Online n;
    // Unavailable differs from failing to initialize: here the button also carries a text saying
    // that this login does not exist here. Both flags are set before `Open` because the visuals
    // are settled during start-up.
    n.social->available = false;
    n.apple->supported = false;
    n.Open();
    n.Steps(5);
    EXPECT_FALSE(n.fb().loginButton->interactable());
    EXPECT_NE(n.fb().loginButtonText->text().find("აქ არ არის"), std::string::npos);
    EXPECT_FALSE(n.quiz.gm->loginManager->appleManager->AppleLoginVisual->activeSelf());
}

TEST(OnlineLogin, TheOrDividerStandsInTheHiddenAppleButtonsPlace) {
    // Both values are run because the divider has to be the exact opposite of the Apple button:
    // one of the two is shown, never both and never neither.
    for (bool appleSupported : {false, true}) {
        SCOPED_TRACE(appleSupported ? "Apple supported" : "Apple unsupported");
        Online n;
        n.apple->supported = appleSupported;
        n.Open();
        n.Steps(5);
        eng::GameObject* apple = n.quiz.gm->loginManager->appleManager->AppleLoginVisual.Get();
        // Reached through the parent of the Apple visual, so the divider must remain its sibling;
        // moving either one in the hierarchy breaks this lookup.
        eng::GameObject* divider = apple->Parent()->FindChild("OrDivider");
        ASSERT_TRUE(divider);
        EXPECT_EQ(apple->activeSelf(), appleSupported);
        EXPECT_EQ(divider->activeSelf(), !appleSupported);
    }
}

TEST(OnlineLeaderboard, OpensOnceHoweverManyClicksWaitForTheSignIn) {
    Online o;
    // Keeps the sign-in unanswered, so that all three clicks below fall into the same waiting
    // time.
    o.games->holdSignIn = true;
    o.Open(false);
    o.Steps();
    auto* button = o.quiz.ui->StartTheGamePanel->FindChild("LeaderboardButton");
    ASSERT_TRUE(button);
    auto* lb = button->GetComponent<pelko::LeaderBoard>();
    for (int i = 0; i < 3; ++i) lb->OnClick();
    EXPECT_TRUE(lb->signInPending());
    // The button stays usable while the sign-in is pending, so it is the pending state and not a
    // disabled button that absorbs the extra clicks.
    EXPECT_TRUE(button->GetComponent<eng::UiButton>()->interactable());
    o.games->holdSignIn = false;
    o.Steps();
    // Comparing the whole list checks the number as well as the name: three clicks lead to exactly
    // one opening of the board.
    EXPECT_EQ(o.games->shown, std::vector<std::string>{"PelkoLD"});
    EXPECT_TRUE(Active(o.quiz.ui->LeaderboardPanel));
    EXPECT_FALSE(lb->signInPending());
}

TEST(OnlineLeaderboard, ALostGameReportsTheScoreItsGameOverScreenShowsOnlyWhenSignedIn) {
    // Decides what happens after the first right answer: either every further question is answered
    // wrongly, or no answer is given and the time runs out.
    enum class Lose { WrongAnswers, TimeOut };
    struct Case {
        const char* name;
        bool signedIn;
        Lose lose;
    };
    const Case cases[] = {
        // The last wrong answer's penalty lands after the last heart goes.
        {"wrong answers", true, Lose::WrongAnswers},
        {"time-out", true, Lose::TimeOut},
        {"signed out", false, Lose::WrongAnswers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Online o;
        o.games->signInSucceeds = c.signedIn;
        // Captured from before the start, so the failed sign-in is seen at whatever point of the
        // run it is reported.
        eng::LogCapture log;
        o.Open(false);
        ASSERT_TRUE(o.quiz.WaitForContent());
        o.quiz.ui->GamePlayStart(0);
        // One right answer first for a score, then wrong ones (or none) until the game is lost.
        bool first = true;
        ASSERT_TRUE(o.Until(
            [&] {
                // The polled condition also plays the game. It answers only while a question is on
                // screen and exists. The right answer comes first so that the score rises above 0;
                // after that the time-out row only watches, while the others give the opposite of
                // `Answer`.
                if (Active(o.quiz.ui->QuestionDisplayPanel) && o.quiz.gm->currentQuestion() &&
                    (first || c.lose == Lose::WrongAnswers)) {
                    bool answer = o.quiz.gm->currentQuestion()->Answer;
                    o.quiz.ui->AnswerQuestionGM(first ? answer : !answer);
                    first = false;
                }
                return Active(o.quiz.ui->gameOverPanel);
            },
            300.0f));
        o.Steps(5);
        // A signed-out player's game is played to the same end, but nothing may be reported. The
        // checks below need a report, so the row stops here.
        if (!c.signedIn) {
            EXPECT_TRUE(o.games->reports.empty());
            EXPECT_TRUE(log.Contains("User login failed."));
            continue;
        }
        ASSERT_EQ(o.games->reports.size(), 1u);
        const std::int64_t reported = o.games->reports[0].first;
        EXPECT_EQ(o.games->reports[0].second, "PelkoLD");
        EXPECT_GT(reported, 0);
        // The reported number has to be the score after the last penalty. Reporting as soon as the
        // last heart goes would send the value from before it, and this comparison and the one
        // with the shown texts would fail.
        EXPECT_EQ(reported, o.quiz.gm->score());
        for (const auto& text : o.quiz.ui->ScoreTexts) {
            // Entries of the list may be empty, so they are skipped before their text is read.
            if (!text) continue;
            EXPECT_EQ(text->text(), std::to_string(reported));
        }
        // Back to the menu: nothing more is reported.
        o.quiz.gm->ResetManager();
        o.Steps();
        // Leaving a lost game reports the score only if that has not been done yet; here the
        // game-over screen came first, so the count stays at 1.
        EXPECT_EQ(o.games->reports.size(), 1u);
    }
}

TEST(OnlineLeaderboard, AGameLeftBeforeItsGameOverScreenStillReportsItsFinalScore) {
    Online o;
    o.Open(false);
    ASSERT_TRUE(o.quiz.WaitForContent());
    o.quiz.ui->GamePlayStart(0);
    bool first = true;
    ASSERT_TRUE(o.Until(
        [&] {
            // Plays one right answer and then wrong ones, but polling ends as soon as the hearts
            // are gone and does not wait for the game-over screen. That stops the test in the
            // short gap between losing and seeing the result.
            if (Active(o.quiz.ui->QuestionDisplayPanel) && o.quiz.gm->currentQuestion()) {
                bool answer = o.quiz.gm->currentQuestion()->Answer;
                o.quiz.ui->AnswerQuestionGM(first ? answer : !answer);
                first = false;
            }
            return o.quiz.gm->healthCount() <= 0;
        },
        300.0f));
    // The hero is still falling: the player leaves for the menu.
    ASSERT_FALSE(Active(o.quiz.ui->gameOverPanel));
    // The score is read before the reset, so that it is still the lost game's. The report is
    // checked straight after `ResetManager` with no step in between: leaving has to send it
    // itself.
    const int final = o.quiz.gm->score();
    o.quiz.gm->ResetManager();
    ASSERT_EQ(o.games->reports.size(), 1u);
    EXPECT_EQ(o.games->reports[0].first, final);
}

TEST(OnlineShare, TheTextsGoToTheClipboardWithAConfirmationAndACard) {
    // Declared before the fixture, so the folder outlives the scene that writes its card there.
    pelko::test::TempDir cards;
    Online o;
    o.Open(false);
    o.Steps();
    // The score in the share texts comes from this value, so it is fixed at 0 to make the expected
    // sentences exact.
    pelko::AppData::SetcurrentMoney(0);
    o.quiz.ui->shareConfirmation->cardFolder = cards.Path();
    o.quiz.ui->AcceptShare();
    o.Steps(4);
    ASSERT_EQ(o.share->items.size(), 1u);
    EXPECT_EQ(o.share->items[0].subject, "მე მაქვს 0 ქულა პელკოში! მოდი და შემეჯიბრე!");
    // Accepting a share puts the play link in a field of its own, whereas the score share further
    // down writes the page address into the text.
    EXPECT_EQ(o.share->items[0].link, "https://fb.gg/play/pelko");
    EXPECT_TRUE(Active(o.quiz.ui->shareConfirmation->panel));
    EXPECT_NE(o.quiz.ui->shareConfirmation->messageText->text().find("დაკოპირდა"),
              std::string::npos);
    const auto card = o.quiz.ui->shareConfirmation->lastCard();
    ASSERT_FALSE(card.empty());
    EXPECT_EQ(card.parent_path(), cards.Path());
    // A size above 1000 bytes shows that a picture was really written, without tying the test to
    // its exact contents.
    EXPECT_GT(std::filesystem::file_size(card), 1000u);

    // A clipboard that fails does not stop the share: a second item is still handed over, and only
    // the confirmation changes, from saying the text was copied to saying it could not be done.
    o.share->clipboardWorks = false;
    o.quiz.ui->ShareScores();
    o.Steps(4);
    ASSERT_EQ(o.share->items.size(), 2u);
    EXPECT_EQ(o.share->items[1].text,
              "https://www.facebook.com/pelkogame\nმე ავაგროვე 0 ქულა პელკოში! მოდი და შემეჯიბრე!");
    // The score share uses one string for both, address line included, so a target that reads only
    // the subject still gets the whole message.
    EXPECT_EQ(o.share->items[1].subject, o.share->items[1].text);
    EXPECT_NE(o.quiz.ui->shareConfirmation->messageText->text().find("ვერ მოხერხდა"),
              std::string::npos);
}

TEST(OnlineShare, LinkSharesAndRequestsNeedALoginAndFriendsNeedTheirPermission) {
    Online o;
    o.Open(false);
    o.Steps();
    eng::LogCapture log;
    // Three calls without a login or the friends permission: each is turned away with its own log
    // line, and neither a link nor an app request reaches the network.
    o.fb().Share();
    o.fb().SendAppRequest("come");
    o.fb().ReqInvitableFriends(25);
    EXPECT_TRUE(log.Contains("<facebook> LOGIN Required For LINK Sharing"));
    EXPECT_TRUE(log.Contains("<facebook> LOGIN Required For Sending App Requests"));
    EXPECT_TRUE(log.Contains("<facebook> USER FIRENDS : Permission Required"));
    EXPECT_TRUE(o.social->sharedLinks.empty() && o.social->appRequests.empty());
    // The flags are set by hand to test the two conditions by themselves, without going through a
    // login. Sharing needs the first, the list of friends the second.
    o.fb().AmILoggedIn = true;
    o.fb().PERM_USERFRIENDS = true;
    o.fb().Share();
    o.fb().ReqInvitableFriends(25);
    o.Steps();
    EXPECT_EQ(o.social->sharedLinks.size(), 1u);
    // The number passed in becomes the limit of the query, so asking for 25 gives `limit=25`. The
    // answers in the panel tests are scripted under this same text.
    EXPECT_EQ(o.social->graphRequests.back(), "/me/invitable_friends?limit=25");
    EXPECT_TRUE(log.Contains("<facebook> Link Shared"));
}

// ---------------------------------------------------------------- the friends panel

using Why = pelko::FriendsPanel::Why;

struct Friends : Online {
    // Logged in through the network with `permissions`, on the start screen.
    void LogIn(std::vector<std::string> permissions) {
        // The profile below is stored under the full request, so callers have to include
        // `public_profile` and `email`; otherwise the request reads differently and finds no
        // answer.
        social->token.permissions = std::move(permissions);
        social->graph[kAllFields] = Profile({{"first_name", "Nino"}});
        Open(false);
        Steps();
        fb().TryToLoginWithFacebook();
        // A failed assertion here leaves only this helper, not the calling test, which then
        // carries on with a player who is not logged in.
        ASSERT_TRUE(Until([&] { return Active(quiz.ui->IntroPanel); }));
        // The greeting is put away directly so that the start screen, with its friends button, is
        // free for the next click.
        quiz.ui->IntroPanel->SetActive(false);
    }
    void ScriptList(nlohmann::json data) {
        // The list must sit under `data`, and the path has to match the panel's own request, limit
        // included. Script it before the panel is opened, since that is when the friends are asked
        // for.
        social->graph["/me/invitable_friends?limit=25"] = Profile({{"data", std::move(data)}});
    }
    // The start screen's button, as a player clicks it.
    pelko::FriendsPanel& OpenPanel() {
        // The panel is opened through its button so that the wiring is tested too. The returned
        // reference belongs to the scene and is good only as long as that scene.
        auto* button = quiz.ui->StartTheGamePanel->FindChild("FriendsButton");
        EXPECT_NE(button, nullptr);
        if (button) button->GetComponent<eng::UiButton>()->Click();
        Steps();
        return *quiz.engine().GetScene().FindObjectOfType<pelko::FriendsPanel>(true);
    }
    static std::string Shown(const eng::Handle<eng::UiText>& t) {
        // A missing text, a hidden one and an empty one all give an empty string, so a test can
        // ask what the player sees without caring how nothing is shown.
        return t && t->gameObject().activeInHierarchy() ? t->text() : std::string();
    }
};

nlohmann::json Names(int n) {
    // Ids and names are numbered alike from 0: `Names(3)` gives `AVm0` to `AVm2` with "Friend 0"
    // to "Friend 2". An id among the recipients can thus be traced to the row that was clicked.
    nlohmann::json data = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        data.push_back(
            {{"id", "AVm" + std::to_string(i)}, {"name", "Friend " + std::to_string(i)}});
    return data;
}

TEST(OnlineFriends, EachControlWorksOnlyWhenLoggedInAndOfferedAndSaysWhyNot) {
    struct Case {
        const char* name;
        bool logIn;
        std::vector<std::string> permissions;
        std::vector<svc::SocialFeature> unsupported;
        // The three answers are independent. Sharing a link needs a login and its feature;
        // inviting needs a login and app requests; the list also needs the friends permission.
        // Refusing that permission therefore blocks only the list, and inviting goes on through
        // the network's own dialog.
        Why link, invites, list;
        const char* linkNote;    // under the share button ("" none)
        const char* listStatus;  // where the friends would be
        const char* inviteNote;  // under the invite button
    };
    const std::vector<std::string> all = {"public_profile", "email", "user_friends"};
    const Case cases[] = {
        {"a guest",
         false,
         {},
         {},
         Why::NeedsLogin,
         Why::NeedsLogin,
         Why::NeedsLogin,
         "",
         "შედი Facebook-ით",
         ""},
        {"everything offered",
         true,
         all,
         {},
         Why::Ready,
         Why::Ready,
         Why::Ready,
         "",
         "",
         "Facebook-ის ფანჯარაში"},
        {"no friends permission",
         true,
         {"public_profile", "email"},
         {},
         Why::Ready,
         Why::Ready,
         Why::NotShared,
         "",
         "არ გვიზიარებს",
         "Facebook-ის ფანჯარაში"},
        {"no link shares here",
         true,
         all,
         {svc::SocialFeature::LinkShare},
         Why::NotOffered,
         Why::Ready,
         Why::Ready,
         "ბმულის გაზიარება აქ არ არის",
         "",
         "Facebook-ის ფანჯარაში"},
        {"no invitations here",
         true,
         all,
         {svc::SocialFeature::AppRequests, svc::SocialFeature::InvitableFriends},
         Why::Ready,
         Why::NotOffered,
         Why::NotOffered,
         "",
         "",
         "მეგობრების მოწვევა აქ არ არის"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Friends f;
        f.social->unsupported = c.unsupported;
        // The list is scripted in every row, even where it must not be read, so a missing request
        // can only come from the panel's own decision.
        f.ScriptList(Names(3));
        if (c.logIn) {
            f.LogIn(c.permissions);
        } else {
            f.Open(false);
            f.Steps();
            f.quiz.ui->GuestLogIn();
        }
        pelko::FriendsPanel& p = f.OpenPanel();
        ASSERT_TRUE(Active(p.panel));
        EXPECT_EQ(p.LinkShare(), c.link);
        EXPECT_EQ(p.Invites(), c.invites);
        EXPECT_EQ(p.FriendsList(), c.list);
        // Gives the list time to arrive and the controls time to follow it. The three states above
        // are answered directly and need no waiting.
        f.Steps(4);
        EXPECT_EQ(p.shareLinkButton->interactable(), c.link == Why::Ready);
        EXPECT_EQ(p.inviteButton->interactable(), c.invites == Why::Ready);
        // The login button is offered only to somebody who is not logged in.
        EXPECT_EQ(Active(&p.loginButton->gameObject()), !c.logIn);
        auto has = [](const std::string& shown, const char* want) {
            // An empty expectation means that nothing at all may be shown. A plain search would
            // not check that, since an empty text is found in any string.
            return *want ? shown.find(want) != std::string::npos : shown.empty();
        };
        EXPECT_TRUE(has(Friends::Shown(p.shareLinkNote), c.linkNote))
            << Friends::Shown(p.shareLinkNote);
        EXPECT_TRUE(has(Friends::Shown(p.listStatus), c.listStatus))
            << Friends::Shown(p.listStatus);
        EXPECT_TRUE(has(Friends::Shown(p.inviteNote), c.inviteNote))
            << Friends::Shown(p.inviteNote);
        // The friends are read only when the network lets the game see them.
        const bool asked = !f.social->graphRequests.empty() &&
                           f.social->graphRequests.back() == "/me/invitable_friends?limit=25";
        // The last request is the friends query only if the list was really read; for a logged-in
        // player without it, the last one is still the profile. A guest has no requests at all,
        // which is why emptiness is tested before `back()`.
        EXPECT_EQ(asked, c.list == Why::Ready);
        EXPECT_EQ(Active(&p.rows[0].button->gameObject()), c.list == Why::Ready);
        // A click on a control that cannot work does nothing at all.
        p.shareLinkButton->Click();
        p.inviteButton->Click();
        f.Steps();
        // The counts tell what reached the network, so this also covers a button that looks
        // disabled but would still act.
        EXPECT_EQ(f.social->sharedLinks.size(), c.link == Why::Ready ? 1u : 0u);
        EXPECT_EQ(f.social->appRequests.size(), c.invites == Why::Ready ? 1u : 0u);
    }
}

TEST(OnlineFriends, TheChosenFriendsAreInvitedAndTheAnswerIsConfirmed) {
    Friends f;
    nlohmann::json data = Names(7);
    // Entries the dialog could not take are left out; a name is shown as plain text.
    data.push_back({{"id", "a,b"}, {"name", "Comma"}});
    data.push_back({{"id", "AVmX"}});
    data.push_back({{"id", "AVmM"}, {"name", "<b>Bold</b>"}});
    f.ScriptList(data);
    f.LogIn({"public_profile", "email", "user_friends"});
    pelko::FriendsPanel& p = f.OpenPanel();
    ASSERT_TRUE(f.Until([&] { return Active(&p.rows[0].button->gameObject()); }));
    auto* fb = &f.fb();
    // Ten entries went in: the seven numbered ones and three special ones. The id with a comma and
    // the entry without a name are dropped, which leaves 8.
    ASSERT_EQ(fb->invitableFriends.size(), 8u);
    EXPECT_EQ(fb->invitableFriends.back().name, "<b>Bold</b>");
    // The name is kept unchanged, markup included; it is the row's text that has rich text
    // switched off, so the tags appear as ordinary characters.
    EXPECT_FALSE(p.rows[0].name->rich());
    EXPECT_EQ(p.rows[0].name->text(), "Friend 0");
    // Two pages of five: choose the second friend here and the last one on the next page.
    EXPECT_TRUE(Active(&p.nextPage->gameObject()));
    p.rows[1].button->Click();
    p.nextPage->Click();
    f.Steps();
    EXPECT_EQ(p.page(), 1);
    // With five rows to a page, the second page holds the entries 5, 6 and 7: "Friend 5", "Friend
    // 6" and the bold one. The last entry is therefore in row 2, and row 3 has nothing to show and
    // is hidden.
    EXPECT_EQ(p.rows[2].name->text(), "<b>Bold</b>");
    EXPECT_FALSE(Active(&p.rows[3].button->gameObject()));
    p.rows[2].button->Click();
    p.rows[0].button->Click();
    p.rows[0].button->Click();  // chosen, then not
    f.Steps();
    // The count covers both pages: the second friend of the first page and the bold one here.
    // "Friend 5" was clicked twice and no longer counts.
    EXPECT_NE(Friends::Shown(p.inviteNote).find("არჩეულია: 2"), std::string::npos)
        << Friends::Shown(p.inviteNote);
    EXPECT_TRUE(Active(p.rows[2].check));
    p.inviteButton->Click();
    // Tested with no step after the click: the button has to lock at once, or a second click
    // before the answer would send another invitation.
    EXPECT_FALSE(p.inviteButton->interactable());  // one invitation at a time
    ASSERT_TRUE(f.Until([&] { return !Friends::Shown(p.resultText).empty(); }));
    ASSERT_EQ(f.social->appRequests.size(), 1u);
    EXPECT_EQ(f.social->appRequests[0], "მოდი, ითამაშე პელკო ჩემთან ერთად!");
    // Choices are kept by friend and not by row, so the one made on the first page is still there
    // after paging. `AVm5` is missing because its second click took it back.
    EXPECT_EQ(f.social->appRequestRecipients[0], (std::vector<std::string>{"AVm1", "AVmM"}));
    EXPECT_EQ(Friends::Shown(p.resultText), "მოწვევის ფანჯარა ბრაუზერში გაიხსნა");
    // A successful invitation empties the choice and frees the button for the next one.
    EXPECT_TRUE(p.chosen().empty());
    EXPECT_TRUE(p.inviteButton->interactable());

    // A failed invitation says so and keeps the choice.
    f.social->appRequestFails = "the browser cannot be opened";
    p.rows[0].button->Click();
    p.inviteButton->Click();
    // Waiting for the second request alone is not enough, as it says nothing about the answer; the
    // button coming back shows that the failure has been dealt with.
    ASSERT_TRUE(f.Until(
        [&] { return f.social->appRequests.size() == 2u && p.inviteButton->interactable(); }));
    EXPECT_EQ(Friends::Shown(p.resultText), "მოწვევის გაგზავნა ვერ მოხერხდა");
    // The friend stays chosen, so the player can try again without picking anew.
    EXPECT_EQ(p.chosen().size(), 1u);
}

TEST(OnlineFriends, ALinkShareAndAnUnreadableListAreConfirmedAndTheNetworksDialogStillInvites) {
    for (bool shareFails : {false, true}) {
        SCOPED_TRACE(shareFails);
        Friends f;
        // No list is scripted: the graph answers an error.
        f.LogIn({"public_profile", "email", "user_friends"});
        if (shareFails) f.social->shareFails = "the browser cannot be opened";
        eng::LogCapture log;
        pelko::FriendsPanel& p = f.OpenPanel();
        // Waits until the failed list has been reported, so that what follows really happens
        // without a list.
        ASSERT_TRUE(f.Until([&] {
            return Friends::Shown(p.listStatus).find("ვერ ჩაიტვირთა") != std::string::npos;
        })) << Friends::Shown(p.listStatus);
        p.shareLinkButton->Click();
        ASSERT_TRUE(f.Until([&] { return !Friends::Shown(p.resultText).empty(); }));
        // An attempt is recorded in both passes, so the number alone cannot tell success from
        // failure; the result text and the log line do that.
        ASSERT_EQ(f.social->sharedLinks.size(), 1u);
        EXPECT_EQ(Friends::Shown(p.resultText), shareFails
                                                    ? "ბმულის გაზიარება ვერ მოხერხდა"
                                                    : "გაზიარების ფანჯარა ბრაუზერში გაიხსნა");
        EXPECT_EQ(log.Contains("<facebook> Link Shared"), !shareFails);
        // Without the list the network's own dialog lets the player choose.
        EXPECT_NE(Friends::Shown(p.inviteNote).find("Facebook-ის ფანჯარაში"), std::string::npos);
        p.inviteButton->Click();
        ASSERT_TRUE(f.Until([&] { return f.social->appRequests.size() == 1u; }));
        // No recipients are sent along because the player could choose none here. An invitation
        // with an empty list is the valid way to leave the choice to the network.
        EXPECT_TRUE(f.social->appRequestRecipients[0].empty());
    }
}

TEST(OnlineFriends, AGuestIsLedToTheLoginPanel) {
    Friends f;
    // Opened without the login panel, and the guest login closes it as well, so the panel found at
    // the end must have been opened by the click.
    f.Open(false);
    f.Steps();
    f.quiz.ui->GuestLogIn();
    pelko::FriendsPanel& p = f.OpenPanel();
    ASSERT_TRUE(Active(&p.loginButton->gameObject()));
    p.loginButton->Click();
    f.Steps();
    // The friends panel has to make room: leading the guest on means closing this panel as well as
    // opening the other.
    EXPECT_FALSE(Active(p.panel));
    EXPECT_TRUE(Active(f.quiz.ui->LoginPanel));
}

// ------------------------------------------------------------------ signing out

void Tap(pelko::test::Quiz& quiz, eng::GameObject* o) {
    // A missing or hidden button is reported by name and not tapped. The assertion ends only this
    // helper, so the calling test continues and may fail again further on.
    ASSERT_TRUE(o && o->activeInHierarchy()) << (o ? o->name() : "no such button");
    pelko::test::TapCentre(quiz, o, 0.4f);
}

// The shown controls and texts placed directly on the card keep clear of each other.
void ExpectNothingOverlaps(eng::GameObject& card) {
    // Only direct children that are shown and have a `UiElement` are collected. Deeper ones are
    // left out because a label is meant to lie on its own button.
    std::vector<eng::UiElement*> shown;
    for (eng::Transform* t : card.transform().Children())
        if (t->gameObject().activeInHierarchy())
            if (auto* el = t->gameObject().GetComponent<eng::UiElement>()) shown.push_back(el);
    // Starting the inner loop at `i + 1` compares each pair once and no element with itself: three
    // elements give the pairs 0-1, 0-2 and 1-2.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->rect().Overlaps(shown[j]->rect()))
                << shown[i]->gameObject().name() << " overlaps " << shown[j]->gameObject().name();
}

TEST(OnlineSignOut, TheAccountCardSignsOutKeepingTheCoinsAndPurchasesOfThisDevice) {
    pelko::test::TempDir dir;
    {
        // The inner scope is the first launch. It has to end before the second one starts, so that
        // nothing but the files in `dir` carries over; the folder itself is declared outside and
        // outlives both.
        Online o;
        o.social->graph[kAllFields] = Profile({{"first_name", "Nino"}});
        o.Open(true, dir.Path());
        ASSERT_TRUE(o.Until([&] { return Active(o.quiz.ui->LoginPanel); }));
        // This pointer is used until the end of the launch: signing in and out shows and hides
        // parts of the card but does not rebuild it.
        eng::GameObject* card = o.quiz.ui->LoginPanel->FindChild("Card");
        ASSERT_TRUE(card);
        // Nobody has chosen yet: nothing to sign out of.
        EXPECT_FALSE(Active(card->FindChild("SignOutButton")));
        Tap(o.quiz, card->FindChild("FacebookButton"));
        ASSERT_TRUE(o.Until([&] { return Active(o.quiz.ui->IntroPanel); }));
        Tap(o.quiz, o.quiz.ui->IntroPanel->FindChild("Card/ContinueButton"));
        ASSERT_EQ(pelko::AppData::LoginChoice(), "facebook");
        ASSERT_TRUE(o.social->IsLoggedIn());
        // Values a fresh start would not have by chance, so finding them after the sign-out and
        // after the relaunch shows that they were really kept.
        pelko::AppData::SetcurrentMoney(777);
        pelko::ShopManager::SetShopItemUnlockStatus(0, 2, true);

        // The account button opens the card, which says who plays and offers the sign-out.
        Tap(o.quiz, o.quiz.ui->StartTheGamePanel->FindChild("AccountButton"));
        ASSERT_TRUE(Active(o.quiz.ui->LoginPanel));
        ASSERT_TRUE(Active(card->FindChild("SignOutButton")));
        auto* who = card->FindChild("SignedInText")->GetComponent<eng::UiText>();
        ASSERT_TRUE(who && who->gameObject().activeInHierarchy());
        EXPECT_NE(who->text().find("Nino"), std::string::npos) << who->text();
        // The usual body text gives way to the line that names the player, and the overlap check
        // covers this arrangement. After the sign-out the two change places again and the card is
        // checked a second time.
        EXPECT_FALSE(Active(card->FindChild("Body")));
        ExpectNothingOverlaps(*card);

        // By key as well as by tap: Tab reaches it, Enter presses it.
        eng::UiEventSystem* events = eng::UiEventSystem::Current();
        auto* signOut = card->FindChild("SignOutButton")->GetComponent<eng::UiButton>();
        // At most 8 presses, so a button that the keyboard cannot reach fails the assertion below
        // and does not loop forever. The steps after each press let the focus move before it is
        // read again.
        for (int i = 0; i < 8 && events->focused() != signOut; ++i) {
            events->SimulateKey(SDLK_TAB);
            o.Steps(2);
        }
        ASSERT_EQ(events->focused(), signOut);
        events->SimulateKey(SDLK_RETURN);
        o.Steps(3);

        // Signing out has to clear three places: the stored choice and name, the session at the
        // network, and the first name held by the manager. If one stayed, the next player could be
        // greeted as the previous one or be logged in without being asked.
        EXPECT_EQ(pelko::AppData::LoginChoice(), "");
        EXPECT_EQ(pelko::AppData::LoginName(), "");
        EXPECT_EQ(o.social->logOutCalls, 1);
        EXPECT_FALSE(o.social->IsLoggedIn());
        EXPECT_TRUE(o.fb().myFirstName.empty());
        // Back at the card, as a new player meets it.
        EXPECT_TRUE(Active(o.quiz.ui->LoginPanel));
        EXPECT_FALSE(Active(o.quiz.ui->IntroPanel));
        EXPECT_FALSE(Active(card->FindChild("SignOutButton")));
        EXPECT_TRUE(Active(card->FindChild("Body")));
        ExpectNothingOverlaps(*card);
        // What this device bought stays.
        EXPECT_EQ(pelko::AppData::currentMoney(), 777);
        EXPECT_TRUE(pelko::ShopManager::GetShopItemUnlockStatus(0, 2));
    }
    // The next launch asks again, and the wallet is still there.
    Online again;
    // New fakes with the old folder: the network knows nobody, and only what was stored on disk
    // can influence this launch.
    again.Open(true, dir.Path());
    ASSERT_TRUE(again.Until([&] { return Active(again.quiz.ui->LoginPanel); }));
    EXPECT_EQ(pelko::AppData::currentMoney(), 777);
    EXPECT_TRUE(pelko::ShopManager::GetShopItemUnlockStatus(0, 2));
    EXPECT_EQ(eng::Prefs::GetString("AppleUserId"), "");
}

TEST(OnlineSignOut, AnAppleLoginForgetsItsUserIdAndAGuestCanSignOutToo) {
    // The word picks the way in and is also the exact value expected in `LoginChoice`, so it
    // cannot be renamed in one place only.
    for (const char* way : {"apple", "guest"}) {
        SCOPED_TRACE(way);
        Online o;
        o.Open();
        ASSERT_TRUE(o.Until([&] { return Active(o.quiz.ui->LoginPanel); }));
        if (std::string(way) == "apple")
            o.quiz.gm->loginManager->appleManager->OnLoginClick();
        else
            Tap(o.quiz, o.quiz.ui->LoginPanel->FindChild("Card/GuestButton"));
        ASSERT_TRUE(o.Until([&] { return Active(o.quiz.ui->IntroPanel); }));
        // The greeting has to be closed first: the account button is on the start screen, and the
        // tap helper accepts only buttons that are shown.
        Tap(o.quiz, o.quiz.ui->IntroPanel->FindChild("Card/ContinueButton"));
        ASSERT_EQ(pelko::AppData::LoginChoice(), way);
        Tap(o.quiz, o.quiz.ui->StartTheGamePanel->FindChild("AccountButton"));
        Tap(o.quiz, o.quiz.ui->LoginPanel->FindChild("Card/SignOutButton"));
        EXPECT_EQ(pelko::AppData::LoginChoice(), "");
        // After an Apple login this id had been stored, so an empty value shows that it was
        // removed. A guest never had one, and signing out must not leave one behind.
        EXPECT_EQ(eng::Prefs::GetString("AppleUserId"), "");
        EXPECT_TRUE(Active(o.quiz.ui->LoginPanel));
    }
}

}  // namespace
