// The online screens for `--screenshot`: login (with a device code), the greeting, the login
// problem, the leaderboard, the share confirmation, the daily rewards and the friends panel
// (link share and invitations, in each of its states). Each runs the real
// scene over scripted services, so no network is touched.
#include <filesystem>
#include <memory>
#include <string>

#include "Screens.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkProbe.h"
#include "engine/services/Doubles.h"
#include "engine/services/Leaderboards.h"
#include "engine/services/ServiceRegistry.h"
#include "engine/ui/UiButton.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/DailyRewards.h"
#include "game/meta/FacebookManager.h"
#include "game/meta/FriendsPanel.h"
#include "game/meta/ShareConfirmation.h"
#include "game/scene/QuizScene.h"
#include "game/ui/UIController.h"

namespace pelko {
namespace {

namespace svc = eng::services;

// The scripted services of one run. They are shared pointers because the registry holds the same
// objects, so a screen can still change a double after the scene has opened and the game sees the
// change.
struct Doubles {
    std::shared_ptr<svc::FakeSocialNetwork> social = std::make_shared<svc::FakeSocialNetwork>();
    std::shared_ptr<svc::FakeAppleSignIn> apple = std::make_shared<svc::FakeAppleSignIn>();
    std::shared_ptr<svc::FakeGameServices> games = std::make_shared<svc::FakeGameServices>();
    std::shared_ptr<svc::RecordingShareSheet> share = std::make_shared<svc::RecordingShareSheet>();
    std::shared_ptr<svc::MemoryDailyRewardsStore> daily =
        std::make_shared<svc::MemoryDailyRewardsStore>();
};

// False for an empty handle, and also for a panel that is switched on itself while one of its
// parents is hidden, since such a panel cannot be seen.
bool Active(const eng::Handle<eng::GameObject>& o) {
    return o && o->activeInHierarchy();
}

// The quiz scene with the services scripted by `script`, the language stored and the login
// panel at start, run until its questions are in.
bool OpenOnline(ScreenContext& ctx, Doubles& d) {
    // Only asks whether the language exists, before anything is registered, so a wrong name leaves
    // the engine as it was.
    if (!ctx.runtime.localization().HasLanguage(ScreenLanguage(ctx))) {
        eng::Log::Error("screens: unknown language '" + ScreenLanguage(ctx) + "'");
        return false;
    }
    eng::Engine& engine = ctx.runtime.engine();
    // The services go in before the menu is opened, so the scene finds the scripted ones from its
    // first frame. Whatever a screen wants to be true at start has to be scripted before it calls
    // this function.
    auto& reg = engine.EmplaceSystem<svc::ServiceRegistry>();
    d.apple->supported = false;  // as on a desktop
    reg.social = d.social;
    reg.apple = d.apple;
    reg.games = d.games;
    reg.share = d.share;
    reg.dailyRewards = d.daily;
    reg.settings.social.pageAddress = "https://www.facebook.com/pelkogame";
    QuizSceneOptions options;
    options.loginAtStart = true;
    return OpenMenu(ctx, options);
}

// Runs frames until the panel can be seen and gives up after 10 seconds. A panel that is already
// visible passes at once, so this shows that it is open, not that it has just opened. The handle
// is copied into the condition, which keeps it valid for every check.
bool UntilActive(ScreenContext& ctx, const eng::Handle<eng::GameObject>& panel) {
    return ctx.runtime.engine().RunUntil([panel] { return Active(panel); }, 10.0f);
}

// After the login panel: the greeting closed, as a player who chose to play as a guest.
bool PastLogin(ScreenContext& ctx) {
    // Requires OpenOnline to have succeeded with the login panel set to appear. The guest login
    // goes through the controller, as the game's own does, and the frame at the end lets the
    // closed greeting settle before a caller presses anything.
    UIController* ui = FindUIController();
    if (!UntilActive(ctx, ui->LoginPanel)) return false;
    ui->GuestLogIn();
    ui->IntroPanel->SetActive(false);
    ctx.runtime.engine().Step();
    return true;
}

// Built at the first call and kept until the program ends, so each screen function and each helper
// that asks for it works on the same set of services.
Doubles& Shared() {
    static Doubles d;
    return d;
}

// The profile the social network gives the screens' player.
void ScriptProfile(Doubles& d) {
    svc::GraphResult g;
    g.fields = {{"email", "nino@example.org"},
                {"name", "ნინო ბერიძე"},
                {"first_name", "ნინო"},
                {"last_name", "ბერიძე"}};
    // The raw text is made from the fields, so the parsed and unparsed forms of the reply cannot
    // disagree.
    g.raw = g.fields.dump();
    // The reply is filed under the full text of the request, query included. If the game asks for
    // other fields, or lists them in another order, this key has to change with it.
    d.social->graph["/me?fields=email,name,first_name,last_name"] = g;
}

// The game opened past the login, the board opened from the start screen's button.
bool UntilBoardShown(ScreenContext& ctx, Doubles& d) {
    // The board must already be in the doubles when this is called. OpenOnline is tested first,
    // since PastLogin needs the menu it opens.
    if (!OpenOnline(ctx, d) || !PastLogin(ctx)) return false;
    UIController* ui = FindUIController();
    auto* button = ui->StartTheGamePanel->FindChild("LeaderboardButton");
    if (!button) return false;
    // Clicks the real button, so the screen also fails when the button no longer leads to the
    // board.
    button->GetComponent<eng::UiButton>()->Click();
    return UntilActive(ctx, ui->LeaderboardPanel);
}

// The game opened, the social login pressed on its card, the greeting shown.
bool UntilGreeted(ScreenContext& ctx, Doubles& d) {
    // A caller that wants the player's name in the greeting calls ScriptProfile first; this
    // function only opens the game and logs in.
    if (!OpenOnline(ctx, d)) return false;
    UIController* ui = FindUIController();
    if (!UntilActive(ctx, ui->LoginPanel)) return false;
    // The login is started on the manager directly and its answer may take some frames, so the
    // greeting is waited for and not checked at once.
    FacebookManager::Instance()->TryToLoginWithFacebook();
    return UntilActive(ctx, ui->IntroPanel);
}

// Logged in through the social network (with `permissions` granted), the greeting closed.
bool SocialLogin(ScreenContext& ctx, Doubles& d, std::vector<std::string> permissions) {
    // The profile and the permissions are set before the game opens, because the login takes the
    // token as it finds it. Permissions added later would not have been part of that login.
    ScriptProfile(d);
    d.social->token.permissions = std::move(permissions);
    if (!UntilGreeted(ctx, d)) return false;
    UIController* ui = FindUIController();
    ui->IntroPanel->SetActive(false);
    ctx.runtime.engine().Step();
    return true;
}

// Scripts one reply with eight friends, with ids from AVm1000 to AVm1007. The names mix Georgian
// and Latin letters, so both scripts appear in the rows. Call it before the panel is opened, which
// is when the list is wanted.
void ScriptFriends(Doubles& d) {
    svc::GraphResult g;
    const char* names[] = {"ნინო", "Giorgi", "ლუკა", "Mariam", "თამარი", "Saba", "ანა", "Dato"};
    g.fields = {{"data", nlohmann::json::array()}};
    for (int i = 0; i < 8; ++i)
        g.fields["data"].push_back({{"id", "AVm" + std::to_string(1000 + i)}, {"name", names[i]}});
    g.raw = g.fields.dump();
    d.social->graph["/me/invitable_friends?limit=25"] = g;
}

// The start screen's friends button, clicked; the panel open.
FriendsPanel* OpenFriends(ScreenContext& ctx) {
    // Needs the start screen in front, so the login and the greeting have to be closed first.
    // Returns null when the button or the panel is missing or the panel does not open in time, and
    // callers turn that into a failed screen.
    UIController* ui = FindUIController();
    auto* button = ui->StartTheGamePanel->FindChild("FriendsButton");
    if (!button) return nullptr;
    button->GetComponent<eng::UiButton>()->Click();
    auto* panel = ctx.runtime.engine().GetScene().FindObjectOfType<FriendsPanel>(true);
    if (!panel || !UntilActive(ctx, panel->panel)) return nullptr;
    return panel;
}

// Logged in with the friends list granted, the panel open and its first page listed.
FriendsPanel* FriendsListed(ScreenContext& ctx) {
    Doubles& d = Shared();
    ScriptFriends(d);
    if (!SocialLogin(ctx, d, {"public_profile", "email", "user_friends"})) return nullptr;
    FriendsPanel* p = OpenFriends(ctx);
    if (!p) return nullptr;
    // The panel can be open before its list has arrived, so there is a second wait, for the first
    // row to become visible. Only after it may a caller click the rows.
    if (!ctx.runtime.engine().RunUntil([p] { return Active(&p->rows[0].button->gameObject()); },
                                       5.0f))
        return nullptr;
    return p;
}

}  // namespace

// Adds the screens without running any of them; each function runs when its screen is asked for.
// They follow one pattern: script the doubles, open the game, bring it to the state, and return
// false if that state was not reached.
void AddOnlineScreens(std::vector<ScreenDef>& screens) {
    screens.push_back({"login", "the login panel after the language is set",
                       [](ScreenContext& ctx) {
                           if (!OpenOnline(ctx, Shared())) return false;
                           return UntilActive(ctx, FindUIController()->LoginPanel);
                       },
                       0.5f});
    screens.push_back({"login-code", "the social login waiting for its device code",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           // Holding the login keeps it unanswered, so the code stays on screen
                           // for the picture. Both this and the prompt are set before the login is
                           // tried.
                           d.social->holdLogin = true;
                           d.social->prompt = svc::DeviceCodePrompt{
                               "BQXK-7HMP", "https://www.facebook.com/device"};
                           if (!OpenOnline(ctx, d)) return false;
                           UIController* ui = FindUIController();
                           if (!UntilActive(ctx, ui->LoginPanel)) return false;
                           FacebookManager::Instance()->TryToLoginWithFacebook();
                           // The manager is looked up anew at each check and may be absent, which
                           // counts as not yet shown.
                           return ctx.runtime.engine().RunUntil(
                               [] {
                                   auto* fb = FacebookManager::Instance();
                                   return fb && Active(fb->deviceCodePanel);
                               },
                               5.0f);
                       },
                       0.5f});
    screens.push_back({"intro", "the greeting after a social login",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           ScriptProfile(d);
                           return UntilGreeted(ctx, d);
                       },
                       0.6f});
    screens.push_back({"intro-worn", "the greeting of a player who wears a bought character",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           ScriptProfile(d);
                           // The character is put on first, and if that fails the game is not
                           // opened at all.
                           return WearCharacter("Pelko_Nino") && UntilGreeted(ctx, d);
                       },
                       0.6f});
    screens.push_back({"account", "the login card from the start screen: who plays, the sign-out",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           ScriptProfile(d);
                           if (!UntilGreeted(ctx, d)) return false;
                           UIController* ui = FindUIController();
                           // The greeting is closed by hand to reach the start screen, where the
                           // account button is. The frame after it runs before the button is
                           // looked for.
                           ui->IntroPanel->SetActive(false);
                           ctx.runtime.engine().Step();
                           // A missing child and a child without a button component both end as a
                           // null button, so one test covers the two cases.
                           eng::GameObject* account =
                               ui->StartTheGamePanel->FindChild("AccountButton");
                           auto* button =
                               account ? account->GetComponent<eng::UiButton>() : nullptr;
                           if (!button) return false;
                           button->Click();
                           return UntilActive(ctx, ui->LoginPanel);
                       },
                       0.5f});
    screens.push_back({"login-problem", "the pop-up after a failed login",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           // A result with an error text makes the login fail, and the game's own
                           // handling of that failure then has to bring up the pop-up.
                           d.social->loginResult = {std::string("access denied"), ""};
                           if (!OpenOnline(ctx, d)) return false;
                           UIController* ui = FindUIController();
                           if (!UntilActive(ctx, ui->LoginPanel)) return false;
                           FacebookManager::Instance()->TryToLoginWithFacebook();
                           return UntilActive(ctx, ui->AuthentificationProblemPopUp);
                       },
                       0.5f});
    screens.push_back({"leaderboard",
                       "the PelkoLD board with the player's own row and verified marks",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           svc::ScoreBoard b;
                           b.name = "PelkoLD";
                           const char* names[] = {"ნინო", "Giorgi", "ლუკა", "Mariam", "სტუმარი",
                                                  "Saba", "ანა",    "Dato", "თამარი", "Levan"};
                           // The gaps widen down the board: 4820, then 180 less is 4640, then 215
                           // less is 4425, and so on to 1940 in the tenth row. The scores
                           // therefore fall strictly and agree with the ranks.
                           long long score = 4820;
                           for (int i = 0; i < 10; ++i) {
                               // Most scores came with their game's record, replayed.
                               b.entries.push_back({i + 1, names[i], score, i == 4, i % 3 != 2});
                               score -= 180 + i * 35;
                           }
                           d.games->boards["PelkoLD"] = b;
                           return UntilBoardShown(ctx, d);
                       },
                       0.5f});
    screens.push_back(
        {"leaderboard-namesakes", "the shared board with two players of one name told apart",
         [](ScreenContext& ctx) {
             // The answer is given as text and goes through the real parser, so this screen also
             // depends on how the tags are read. Ranks 1 and 3 carry the same name with the tags
             // 31fd and c2e9, and only the latter is the player's own.
             Doubles& d = Shared();
             // As pelko-scores answers: the same name under two ids, each with its tag.
             d.games->boards["PelkoLD"] = svc::ParseBoardAnswer(R"({"board":"PelkoLD","entries":[
                 {"rank":1,"player":"ნინო","tag":"31fd","score":5120,"mine":false},
                 {"rank":2,"player":"Giorgi","tag":"0a7c","score":4410,"mine":false},
                 {"rank":3,"player":"ნინო","tag":"c2e9","score":3980,"mine":true},
                 {"rank":4,"player":"ლუკა","tag":"77b1","score":2105,"mine":false}]})");
             return UntilBoardShown(ctx, d);
         },
         0.5f});
    screens.push_back(
        {"leaderboard-offline",
         "the service out of reach: the scores this device kept, with the service's word on each",
         [](ScreenContext& ctx) {
             Doubles& d = Shared();
             // The board carries an error text and rows at the same time, which is what tells kept
             // scores from a plain failure with nothing to list.
             svc::ScoreBoard b{"PelkoLD", {}, "the service did not answer"};
             // One verified row and one unverified row, so that both marks can be compared in a
             // single picture.
             b.entries.push_back({1, "სტუმარი", 14934, true, true});
             b.entries.push_back({2, "ნინო", 3120, false, false});
             d.games->boards["PelkoLD"] = b;
             return UntilBoardShown(ctx, d);
         },
         0.5f});
    screens.push_back({"share", "the share confirmation with its card (the coin balance)",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           if (!OpenOnline(ctx, d) || !PastLogin(ctx)) return false;
                           // The balance is set after the game has opened and before the share is
                           // accepted, so the card shows 1250 whatever was stored before.
                           AppData::SetcurrentMoney(1250);
                           UIController* ui = FindUIController();
                           // The card is an image file. Its folder is moved to the system's
                           // temporary directory before AcceptShare runs, so taking a screenshot
                           // leaves nothing among the game's own files.
                           ui->shareConfirmation->cardFolder =
                               std::filesystem::temp_directory_path() / "pelko-share-cards";
                           ui->AcceptShare();
                           return UntilActive(ctx, ui->shareConfirmation->panel);
                       },
                       0.6f});
    screens.push_back({"share-worn", "the share card of a player who wears a bought character",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           // The steps run from left to right and stop at the first failure: the
                           // character must be worn before the game opens, and the game must be
                           // open before the login can be passed.
                           if (!WearCharacter("Pelko_Astronavti") || !OpenOnline(ctx, d) ||
                               !PastLogin(ctx))
                               return false;
                           AppData::SetcurrentMoney(1250);
                           UIController* ui = FindUIController();
                           ui->shareConfirmation->cardFolder =
                               std::filesystem::temp_directory_path() / "pelko-share-cards";
                           ui->AcceptShare();
                           return UntilActive(ctx, ui->shareConfirmation->panel);
                       },
                       0.6f});
    screens.push_back({"friends", "the friends panel: the invitable friends, two of them chosen",
                       [](ScreenContext& ctx) {
                           FriendsPanel* p = FriendsListed(ctx);
                           if (!p) return false;
                           // Rows 0 and 2 are chosen with a free one between them, so the chosen
                           // and unchosen looks stand side by side.
                           p->rows[0].button->Click();
                           p->rows[2].button->Click();
                           return true;
                       },
                       0.4f});
    screens.push_back({"friends-sent", "the friends panel after an invitation and a link share",
                       [](ScreenContext& ctx) {
                           FriendsPanel* p = FriendsListed(ctx);
                           if (!p) return false;
                           // Turns to the next page before choosing, so the invitation is made
                           // from a page other than the first.
                           p->TurnPage(1);
                           p->rows[1].button->Click();
                           p->inviteButton->Click();
                           // The answer to the invitation may come some frames after the click, so
                           // the screen waits for the result text and fails if there is none
                           // within five seconds.
                           return ctx.runtime.engine().RunUntil(
                               [p] { return Active(&p->resultText->gameObject()); }, 5.0f);
                       },
                       0.4f});
    screens.push_back({"friends-guest", "the friends panel of a guest: log in first",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           if (!OpenOnline(ctx, d) || !PastLogin(ctx)) return false;
                           // No reply for a friends list is scripted here, so only the panel
                           // itself is waited for and not its rows.
                           return OpenFriends(ctx) != nullptr;
                       },
                       0.4f});
    screens.push_back({"friends-unavailable",
                       "the friends panel where the social login is not configured",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           // Switched off before the game opens, so the panel finds the login
                           // unavailable from the start. The player gets in as a guest, which does
                           // not need the social network.
                           d.social->available = false;
                           if (!OpenOnline(ctx, d) || !PastLogin(ctx)) return false;
                           return OpenFriends(ctx) != nullptr;
                       },
                       0.4f});
    screens.push_back({"friends-limited",
                       "the friends panel without link shares and without the friends list",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           // Two separate limits: the network does not support link shares, and
                           // the login below leaves out "user_friends", which FriendsListed
                           // grants. The player is still logged in, unlike in the guest screen.
                           d.social->unsupported = {svc::SocialFeature::LinkShare};
                           if (!SocialLogin(ctx, d, {"public_profile", "email"})) return false;
                           // Uses OpenFriends and not FriendsListed, which would grant the
                           // permission and then wait for rows.
                           return OpenFriends(ctx) != nullptr;
                       },
                       0.4f});
    screens.push_back({"dailyrewards", "the daily rewards: day 4 of the week to claim",
                       [](ScreenContext& ctx) {
                           Doubles& d = Shared();
                           if (!OpenOnline(ctx, d) || !PastLogin(ctx)) return false;
                           GameManager* gm = FindGameManager();
                           auto now = gm->now();
                           // The day is worked out from the game's own clock and the local offset
                           // at that moment, so the scripted state and the game count days alike,
                           // also close to midnight.
                           long offset = svc::DailyRewardCalendar::LocalUtcOffset(now);
                           // The last claim was yesterday and the streak is 3, so today's claim is
                           // the fourth in a row. Storing today's number instead would leave
                           // nothing to claim. The state is written before Open, which shows the
                           // panel from it.
                           d.daily->state.lastClaimDay =
                               svc::DailyRewardCalendar::DayNumber(now, offset) - 1;
                           d.daily->state.streak = 3;
                           gm->dailyRewards.As<DailyRewards>()->Open();
                           // There is no waiting here: Open has to show the panel within the same
                           // call.
                           return Active(gm->dailyRewards.As<DailyRewards>()->panel);
                       },
                       0.5f});
    screens.push_back(
        {"dailyrewards-claimed", "the daily rewards after today's claim: the countdown",
         [](ScreenContext& ctx) {
             Doubles& d = Shared();
             if (!OpenOnline(ctx, d) || !PastLogin(ctx)) return false;
             GameManager* gm = FindGameManager();
             auto now = gm->now();
             long offset = svc::DailyRewardCalendar::LocalUtcOffset(now);
             // Starts from the same state as the screen before, with day 4 still to claim, because
             // the claim itself is made below and not scripted as already done.
             d.daily->state.lastClaimDay = svc::DailyRewardCalendar::DayNumber(now, offset) - 1;
             d.daily->state.streak = 3;
             gm->dailyRewards.As<DailyRewards>()->Open();
             // A refused claim fails the screen, so the countdown is never photographed without a
             // claim behind it. The panel also has to stay open after claiming.
             return gm->dailyRewards.As<DailyRewards>()->Claim() &&
                    Active(gm->dailyRewards.As<DailyRewards>()->panel);
         },
         0.5f});
}

}  // namespace pelko
