/*
 * Builds the panels for login, intro, login trouble, leaderboard, daily gift, sharing and friends,
 * and the buttons that open them. A builder makes a cover under `root` with a card on it, hands
 * its widgets to a component or to the UIController, lists the cover in `out.covers` and leaves it
 * inactive. Most of those components sit on objects of their own under `managers`, apart from the
 * covers that get switched off. BuildOnlinePanels runs the builders first, since the start-screen
 * buttons need the components they return. Clicks reach components through a checked handle or
 * Instance(), but hold `ui` as a bare reference, so the UIController must outlive the buttons.
 */
#include "game/scene/OnlinePanels.h"

#include <string>

#include <SDL_keycode.h>

#include "engine/anim/Armature.h"
#include "engine/core/Scene.h"
#include "engine/services/ServiceRegistry.h"
#include "engine/text/AssetsDir.h"
#include "game/characters/PlayableCharacters.h"
#include "game/core/GameManager.h"
#include "game/core/UiKit.h"
#include "game/meta/AccountCard.h"
#include "game/meta/AppleManager.h"
#include "game/meta/DailyRewards.h"
#include "game/meta/FacebookManager.h"
#include "game/meta/FriendsPanel.h"
#include "game/meta/LeaderBoard.h"
#include "game/meta/LoginManager.h"
#include "game/meta/ShareConfirmation.h"
#include "game/ui/UIController.h"

namespace pelko {
namespace {

using kit::Place;
namespace pal = kit::palette;
// With an alpha of 0.86 the screen behind stays faintly visible; the login cover has a colour of
// its own instead.
constexpr eng::Color kDim{0.04f, 0.06f, 0.1f, 0.86f};

// Makes an armature drawn in screen space and starts `anim` on it. If the rig file cannot be
// loaded, nothing is played but the armature is still returned, so callers can chain on the result
// without a check.
eng::Armature* Figure(eng::GameObject& parent, const std::string& name, glm::vec2 at, float scale,
                      const char* anim) {
    eng::GameObject* o = parent.scene().CreateObject(name, &parent);
    o->transform().SetLocalPosition({at.x, at.y, 0});
    o->transform().SetLocalScale({scale, scale, 1});
    auto* arm = o->AddComponent<eng::Armature>();
    arm->renderSpace = eng::RenderSpace::Screen;
    arm->sortingLayer = 101;
    if (arm->LoadRig(eng::FindAssetsDir() / "rigs" / "pelko.json")) arm->Play(anim, 0);
    return arm;
}

// The button sits on the card but switches off the whole cover, so the dimmed background goes with
// it. The cover is held by handle: a click after it has been destroyed does nothing.
eng::UiButton* CloseButton(eng::GameObject& card, eng::GameObject& cover, float fromBottom = 22) {
    eng::UiButton* close = kit::Button(card, "CloseButton", Place::Bottom(fromBottom, {220, 70}),
                                       pal::Blue, "Close", "close", 26);
    close->isBackButton = true;
    eng::Handle<eng::GameObject> self = &cover;
    close->onClick.AddListener([self] {
        if (self) self->SetActive(false);
    });
    return close;
}

// Builds the login card with its three ways in (Facebook, Apple, guest), the sign-out and the
// device-code overlay. The Facebook and Apple managers are created along the way and joined at the
// end by the LoginManager, which needs both. The AccountCard is the exception among the components
// here: it sits on the cover itself, not under `managers`.
void BuildLogin(eng::GameObject& root, eng::GameObject& managers, UIController& ui,
                OnlinePanels& out) {
    eng::UiPanel* cover = kit::Cover(root, "LoginPanel", eng::Hex(0x14213d));
    ui.LoginPanel = &cover->gameObject();
    eng::GameObject& c = cover->gameObject();
    kit::Text(c, "Title", Place::Top(90, {500, 100}), "პელკო", 84, pal::White, "GameTitle")
        ->SetOutline(5, pal::Ink);
    eng::UiPanel* card =
        kit::Panel(c, "Card", Place::Centered({0, -40}, {470, 520}), pal::Card, 30);
    eng::GameObject& k = card->gameObject();
    kit::Text(k, "Heading", Place::TopStretch(28, 50, 20), "შესვლა", 36, pal::Ink, "LoginTitle");
    eng::UiText* body =
        kit::Text(k, "Body", Place::TopStretch(84, 70, 30),
                  "შედი, რომ შენი სახელი ლიდერბორდზე გამოჩნდეს.", 22, pal::Muted, "LoginText");
    body->SetBestFit(true, 14);
    // Who plays, in the invitation's place, once a way to play is chosen.
    eng::UiText* signedIn =
        kit::Text(k, "SignedInText", Place::TopStretch(84, 70, 30), "", 24, pal::Ink, {});
    // A player's name is shown as it is written, so markup is off; a long one shrinks down to size
    // 14.
    signedIn->SetRich(false);
    signedIn->SetBestFit(true, 14);

    eng::GameObject* fbObj = managers.scene().CreateObject("FacebookManager", &managers);
    auto* fb = fbObj->AddComponent<FacebookManager>();
    eng::UiButton* fbButton = kit::Button(k, "FacebookButton", Place::Top(176, {400, 84}),
                                          eng::Hex(0x1877f2), "LoginFacebook", {}, 26);
    // The manager is looked up at the click, so nothing is captured and the button does nothing
    // when there is no manager.
    fbButton->onClick.AddListener([] {
        if (FacebookManager* f = FacebookManager::Instance()) f->TryToLoginWithFacebook();
    });
    fb->loginButton = fbButton;
    // The label is whatever text the button has among its children, and may be absent, hence the
    // check before it is used.
    fb->loginButtonText = fbButton->gameObject().GetComponentInChildren<eng::UiText>();
    if (fb->loginButtonText) fb->loginButtonText->SetBestFit(true, 14);

    eng::GameObject* appleObj = managers.scene().CreateObject("AppleManager", &managers);
    auto* apple = appleObj->AddComponent<AppleManager>();
    eng::UiButton* appleButton =
        kit::Button(k, "AppleButton", Place::Top(272, {400, 84}), pal::Ink, "LoginApple", {}, 26);
    eng::Handle<AppleManager> appleHandle = apple;
    appleButton->onClick.AddListener([appleHandle] {
        if (appleHandle) appleHandle->OnLoginClick();
    });
    apple->AppleLoginVisual = &appleButton->gameObject();

    // Where Apple's button is hidden (every desktop), an "or" between the two ways in fills its
    // place, so the card does not look as if a button were missing.
    auto* registry = eng::services::ServiceRegistry::Current();
    // Needs a registry, an Apple service in it and a platform that service supports; if one is
    // missing, the divider shows. This is decided once, while the card is built, and not looked at
    // again here.
    const bool appleShown =
        registry && registry->apple && registry->apple->IsCurrentPlatformSupported();
    // Centred in the gap that Apple's button leaves. Facebook's button ends at 176 + 84 = 260 and
    // the guest button starts at 520 - 40 - 84 = 396, so the middle is 328, which is 310 plus half
    // of the divider's 36. Moving either button or changing the card's height means working this
    // out again.
    eng::GameObject* divider = kit::Node(k, "OrDivider", Place::Top(310, {400, 36}));
    kit::Panel(*divider, "LeftRule", Place::Centered({-122, 0}, {150, 2}), eng::Hex(0xd9d2c3), 1,
               false);
    kit::Panel(*divider, "RightRule", Place::Centered({122, 0}, {150, 2}), eng::Hex(0xd9d2c3), 1,
               false);
    kit::Text(*divider, "Or", Place::Centered({0, 0}, {90, 36}), "ან", 24, pal::Muted, "LoginOr");
    divider->SetActive(!appleShown);

    // Stands in the same slot as the sign-out button below, 40 from the foot of the card. Both are
    // handed to the AccountCard, as they would overlap if left there together.
    eng::UiButton* guest = kit::Button(k, "GuestButton", Place::Bottom(40, {400, 84}), pal::True,
                                       "LoginGuest", {}, 26);
    guest->AddShortcut(SDLK_g);
    guest->onClick.AddListener([&ui] { ui.GuestLogIn(); });

    // The sign-out, under the ways in, while a choice is kept on this device.
    auto* account = c.AddComponent<AccountCard>();
    eng::UiButton* signOut = kit::Button(k, "SignOutButton", Place::Bottom(40, {400, 76}),
                                         pal::Muted, "SignOut", "power", 26);
    if (eng::UiText* label = signOut->gameObject().GetComponentInChildren<eng::UiText>())
        label->SetBestFit(true, 14);
    eng::Handle<AccountCard> accountHandle = account;
    signOut->onClick.AddListener([accountHandle] {
        if (accountHandle) accountHandle->SignOut();
    });
    account->card = &k;
    account->body = &body->gameObject();
    account->signedInText = signedIn;
    account->guestButton = &guest->gameObject();
    account->signOutButton = signOut;
    // The step from one way in to the next: Facebook's button is at 176 and Apple's at 272, 96
    // apart. Keep the two in agreement when the buttons move.
    account->rowHeight = 96.0f;

    // The device code, over the buttons while the login waits for the player.
    eng::UiPanel* code = kit::Panel(k, "DeviceCodePanel", Place::Fill(), pal::Card, 30, false);
    // This panel fills the whole card, so while it is up the ways in are covered and Cancel is the
    // button left to press.
    eng::GameObject& d = code->gameObject();
    kit::Text(d, "Heading", Place::TopStretch(28, 50, 20), "შეიყვანე ეს კოდი", 30, pal::Ink,
              "LoginCodeTitle");
    fb->deviceCodeText = kit::Text(d, "UserCode", Place::TopStretch(96, 96, 20), "", 64, pal::Blue);
    // The code has to be copied exactly, so it is shown without markup, and so is the address
    // below.
    fb->deviceCodeText->SetRich(false);
    kit::Text(d, "AddressLabel", Place::TopStretch(204, 34, 20), "მისამართზე:", 22, pal::Muted,
              "LoginCodeAddress");
    fb->deviceAddressText =
        kit::Text(d, "Address", Place::TopStretch(240, 40, 20), "", 26, pal::Ink);
    fb->deviceAddressText->SetRich(false);
    fb->deviceAddressText->SetBestFit(true, 12);
    kit::Text(d, "Waiting", Place::TopStretch(296, 60, 30), "ველოდებით დადასტურებას...", 22,
              pal::Muted, "LoginCodeWaiting")
        ->SetBestFit(true, 12);
    eng::UiButton* cancel = kit::Button(d, "CancelButton", Place::Bottom(40, {300, 80}), pal::Muted,
                                        "Cancel", "close", 26);
    cancel->isBackButton = true;
    // The click only tells the manager to cancel. The code panel is not hidden here; the manager
    // holds it through `deviceCodePanel`.
    cancel->onClick.AddListener([] {
        if (FacebookManager* f = FacebookManager::Instance()) f->CancelLogin();
    });
    fb->deviceCodePanel = &d;
    d.SetActive(false);

    eng::GameObject* loginObj = managers.scene().CreateObject("LoginManager", &managers);
    auto* login = loginObj->AddComponent<LoginManager>();
    login->FB_Manager = fb;
    login->appleManager = apple;
    // BuildOnlinePanels uses this pointer without a check once the builders are done, so it has to
    // be set here.
    out.login = login;
    out.covers.push_back(&c);
    c.SetActive(false);
}

// The intro has no manager of its own. Its text starts empty and is reached through `ui`, and the
// continue button, Return or the back action just puts the cover away.
void BuildIntro(eng::GameObject& root, UIController& ui, OnlinePanels& out) {
    eng::UiPanel* cover = kit::Cover(root, "IntroPanel", kDim);
    ui.IntroPanel = &cover->gameObject();
    eng::UiPanel* card =
        kit::Panel(cover->gameObject(), "Card", Place::Centered({0, 0}, {470, 560}), pal::Card, 30);
    eng::GameObject& k = card->gameObject();
    // The player's own figure: the character they wear.
    Figure(k, "IntroFigure", {0, 90}, 70, "walk")->gameObject().AddComponent<WornCharacterFigure>();
    ui.IntroPanelText =
        kit::Text(k, "IntroPanelText", Place::TopStretch(260, 150, 30), "", 32, pal::Ink);
    // Markup is wanted here, unlike in the texts that show player names.
    ui.IntroPanelText->SetRich(true);
    ui.IntroPanelText->SetBestFit(true, 16);
    eng::UiButton* go = kit::Button(k, "ContinueButton", Place::Bottom(40, {320, 90}), pal::True,
                                    "IntroContinue", "play", 32);
    go->AddShortcut(SDLK_RETURN);
    go->isBackButton = true;
    eng::Handle<eng::GameObject> self = &cover->gameObject();
    go->onClick.AddListener([self] {
        if (self) self->SetActive(false);
    });
    out.covers.push_back(&cover->gameObject());
    cover->gameObject().SetActive(false);
}

// Shown when a login fails, with two ways on: try again or play as a guest. Neither click hides
// the cover itself; that is left to the calls they make.
void BuildProblem(eng::GameObject& root, UIController& ui, OnlinePanels& out) {
    eng::UiPanel* cover = kit::Cover(root, "AuthentificationProblemPopUp", kDim);
    ui.AuthentificationProblemPopUp = &cover->gameObject();
    eng::UiPanel* card =
        kit::Panel(cover->gameObject(), "Card", Place::Centered({0, 0}, {460, 500}), pal::Card, 30);
    eng::GameObject& k = card->gameObject();
    kit::Icon(k, "Icon", Place::Top(26, {96, 96}), "no_connection");
    kit::Text(k, "Title", Place::TopStretch(134, 50, 20), "შესვლა ვერ მოხერხდა", 30, pal::False,
              "LoginProblemTitle")
        ->SetBestFit(true, 14);
    kit::Text(k, "Body", Place::TopStretch(190, 90, 30), "სცადე ხელახლა ან ითამაშე სტუმრად.", 22,
              pal::Ink, "LoginProblemText")
        ->SetBestFit(true, 12);
    eng::UiButton* retry = kit::Button(k, "RetryButton", Place::Bottom(124, {360, 84}), pal::Blue,
                                       "Retry", "restart", 28);
    retry->AddShortcut(SDLK_RETURN);
    retry->onClick.AddListener([] {
        GameManager* gm = GameManager::Instance();
        // Both are checked at the click, so without a game manager or its login manager the button
        // does nothing.
        if (gm && gm->loginManager) gm->loginManager->RetryLogin();
    });
    eng::UiButton* guest = kit::Button(k, "GuestButton", Place::Bottom(28, {360, 80}), pal::True,
                                       "LoginGuest", {}, 26);
    // There is no close button on this card, so the back action takes the guest's way out.
    guest->isBackButton = true;
    guest->onClick.AddListener([&ui] { ui.GuestLogIn(); });
    out.covers.push_back(&cover->gameObject());
    cover->gameObject().SetActive(false);
}

// Builds a fixed set of rows once and hands them to the LeaderboardPanel, together with a status
// text in the middle of the card. The rows start hidden and empty.
void BuildLeaderboard(eng::GameObject& root, eng::GameObject& managers, UIController& ui,
                      OnlinePanels& out) {
    eng::UiPanel* cover = kit::Cover(root, "LeaderboardPanel", kDim);
    ui.LeaderboardPanel = &cover->gameObject();
    eng::UiPanel* card =
        kit::Panel(cover->gameObject(), "Card", Place::Centered({0, 0}, {480, 820}), pal::Card, 30);
    eng::GameObject& k = card->gameObject();
    // The icon's centre lies on the card's top edge, so half of its 84 units, 42, stands out above
    // the card. The daily gift and friends cards do the same.
    kit::Icon(k, "Trophy", {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {84, 84}}, "trophy");
    kit::Text(k, "Title", Place::TopStretch(46, 54, 20), "ლიდერბორდი", 36, pal::Ink, "Leaderboard");
    auto* view = managers.scene()
                     .CreateObject("LeaderboardPanelView", &managers)
                     ->AddComponent<LeaderboardPanel>();
    view->panel = &cover->gameObject();
    // Rows are 52 high and 58 apart. The card has room for ten: the tenth ends at 112 + 9 * 58 +
    // 52 = 686, above the close button, which starts at 820 - 22 - 70 = 728. An eleventh would end
    // at 744 and run into it, so a larger `rowCount` needs a taller card or tighter rows.
    for (int i = 0; i < view->rowCount; ++i) {
        eng::UiPanel* row =
            kit::Panel(k, "Row" + std::to_string(i), Place::TopStretch(112 + i * 58.0f, 52, 24),
                       eng::Hex(0xf1ece0), 14, false);
        eng::GameObject& r = row->gameObject();
        LeaderboardRow lr;
        lr.background = row;
        lr.rank = kit::Text(r, "Rank", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12, 0}, {48, 44}}, "", 26,
                            pal::Muted, {}, false);
        // The anchors span the row, so the -200 is taken off the row's width and the name's box
        // grows with the row. Rank and score keep fixed widths at the two ends.
        lr.player = kit::Text(r, "Player", {{0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {64, 0}, {-200, 44}},
                              "", 26, pal::Ink, {}, false);
        // A long name shrinks on its one line, down to size 14, where wrapping would spill out of
        // the row.
        lr.player->SetWrap(false);
        lr.player->SetBestFit(true, 14);
        lr.score = kit::Text(r, "Score", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {130, 44}}, "",
                             26, pal::Ink, {}, false);
        lr.score->SetAlignment(eng::TextHAlign::Right, eng::TextVAlign::Middle);
        r.SetActive(false);
        // Rows are added from top to bottom, so the index in `rows` is also the place on the card.
        view->rows.push_back(lr);
    }
    view->statusText =
        kit::Text(k, "Status", Place::Centered({0, 40}, {420, 120}), "", 26, pal::Muted);
    view->statusText->SetBestFit(true, 14);
    CloseButton(k, cover->gameObject());
    out.covers.push_back(&cover->gameObject());
    cover->gameObject().SetActive(false);
}

// Returns the component so that the start screen's button can open it. The UIController is not
// involved, which is why it is not a parameter here.
DailyRewards* BuildDailyRewards(eng::GameObject& root, eng::GameObject& managers,
                                OnlinePanels& out) {
    eng::UiPanel* cover = kit::Cover(root, "DailyRewardsPanel", kDim);
    eng::UiPanel* card =
        kit::Panel(cover->gameObject(), "Card", Place::Centered({0, 0}, {500, 760}), pal::Card, 30);
    eng::GameObject& k = card->gameObject();
    kit::Icon(k, "Coin", {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {84, 84}}, "coin");
    kit::Text(k, "Title", Place::TopStretch(46, 54, 20), "ყოველდღიური საჩუქარი", 32, pal::Ink,
              "DailyRewards")
        ->SetBestFit(true, 16);
    auto* dr =
        managers.scene().CreateObject("DailyRewards", &managers)->AddComponent<DailyRewards>();
    dr->panel = &cover->gameObject();
    for (int i = 0; i < 7; ++i) {
        // Four days on the first row, three wider ones on the second: day 7 is the big one.
        bool top = i < 4;
        // The top row's centres fall at -171, -57, 57 and 171, the second row's at -150, 0 and
        // 150; both leave gaps of 10 between cells. The widest reach is 171 + 52 = 223, inside the
        // card's half width of 250. Downwards, the rows cover 120 to 276 and 290 to 446, ending
        // above the line for today at 466.
        float w = top ? 104.0f : 140.0f;
        float x = top ? (i - 1.5f) * 114.0f : (i - 5) * 150.0f;
        float y = top ? 120.0f : 290.0f;
        eng::UiPanel* cell =
            kit::Panel(k, "Day" + std::to_string(i + 1),
                       {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {x, -y}, {w, 156}}, pal::Card, 18, true);
        eng::GameObject& c = cell->gameObject();
        DailyRewardCell cellRefs;
        cellRefs.background = cell;
        cellRefs.dayText = kit::Text(c, "Day", Place::TopStretch(8, 30, 4), "", 20, pal::Muted);
        cellRefs.dayText->SetBestFit(true, 10);
        kit::Icon(c, "Coin", Place::Centered({0, 4}, {54, 54}), "coin");
        cellRefs.amountText =
            kit::Text(c, "Amount", Place::BottomStretch(8, 36, 4), "", 28, pal::Ink);
        // Its centre is 6 in from the cell's top right corner, so the 40-unit mark hangs over the
        // edge by 14. It is handed over still visible.
        eng::UiImage* mark =
            kit::Icon(c, "Claimed", {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-6, -6}, {40, 40}}, "check");
        cellRefs.claimedMark = &mark->gameObject();
        // Index 0 is day 1. The loop's 7 has to agree with the size of `cells`, as the index is
        // not checked here.
        dr->cells[static_cast<std::size_t>(i)] = cellRefs;
    }
    dr->todayText = kit::Text(k, "Today", Place::TopStretch(466, 44, 20), "", 28, pal::Ink);
    dr->todayText->SetBestFit(true, 14);
    // The countdown line sits between the day cells and the claim button, clear of both.
    dr->nextText = kit::Text(k, "Next", Place::TopStretch(512, 34, 20), "", 22, pal::Muted);
    eng::UiButton* claim = kit::Button(k, "ClaimButton", Place::Bottom(110, {300, 84}), pal::True,
                                       "DailyRewardClaim", "coin", 30);
    claim->AddShortcut(SDLK_RETURN);
    eng::Handle<DailyRewards> h = dr;
    claim->onClick.AddListener([h] {
        if (h) h->Claim();
    });
    dr->claimButton = claim;
    // At 20 from the foot the 70-high button ends at 90, clear of the claim button that begins at
    // 110. The default of 22 would leave 18 between them.
    CloseButton(k, cover->gameObject(), 20);
    out.covers.push_back(&cover->gameObject());
    cover->gameObject().SetActive(false);
    return dr;
}

// Builds the share panel: a message on top, the picture card in the middle, the path line and the
// close button below. The component is given to `ui`, since the share buttons call the
// UIController and not this panel.
void BuildShareConfirmation(eng::GameObject& root, eng::GameObject& managers, UIController& ui,
                            OnlinePanels& out) {
    eng::UiPanel* cover = kit::Cover(root, "ShareConfirmationPanel", kDim);
    eng::UiPanel* card =
        kit::Panel(cover->gameObject(), "Card", Place::Centered({0, 0}, {480, 780}), pal::Card, 30);
    eng::GameObject& k = card->gameObject();
    auto* sc = managers.scene()
                   .CreateObject("ShareConfirmation", &managers)
                   ->AddComponent<ShareConfirmation>();
    sc->panel = &cover->gameObject();
    kit::Icon(k, "ShareIcon", Place::Top(22, {64, 64}), "share");
    sc->messageText = kit::Text(k, "Message", Place::TopStretch(92, 64, 24), "", 24, pal::Ink);
    sc->messageText->SetBestFit(true, 12);
    // The card itself: what the PNG holds.
    eng::UiPanel* shareCard =
        kit::Panel(k, "ShareCard", Place::Top(170, {400, 440}), eng::Hex(0x3a86ff), 26, false);
    // What belongs in the picture has to be a child of `s`. The message, the path and the close
    // button hang on `k`, outside it.
    eng::GameObject& s = shareCard->gameObject();
    kit::Text(s, "Title", Place::TopStretch(18, 70, 10), "პელკო", 56, pal::White, "GameTitle")
        ->SetOutline(4, pal::Ink);
    Figure(s, "CardFigure", {-100, -310}, 80, "walk")
        ->gameObject()
        .AddComponent<WornCharacterFigure>();
    // The box starts 10 left of the card's middle and is 190 wide, so on the 400-wide card it runs
    // from 190 to 380 and leaves the left side to the figure.
    sc->cardNumberText =
        kit::Text(s, "Number", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {-10, 10}, {190, 90}}, "0",
                  64, pal::Accent, {}, false);
    sc->cardNumberText->SetOutline(4, pal::Ink);
    // A number with many digits shrinks from 64 down to 24 to stay in its box.
    sc->cardNumberText->SetBestFit(true, 24);
    sc->cardCaptionText =
        kit::Text(s, "Caption", Place::BottomStretch(20, 80, 20), "", 24, pal::White);
    sc->cardCaptionText->SetBestFit(true, 12);
    sc->card = shareCard;
    sc->pathText = kit::Text(k, "CardPath", Place::TopStretch(620, 40, 24), "", 18, pal::Muted);
    // A file path is shown literally, without markup, and shrinks down to size 10 when it is long.
    sc->pathText->SetRich(false);
    sc->pathText->SetBestFit(true, 10);
    CloseButton(k, cover->gameObject(), 20);
    ui.shareConfirmation = sc;
    out.covers.push_back(&cover->gameObject());
    cover->gameObject().SetActive(false);
}

// Builds the friends card: a login button or result line, the link to share, a paged list to
// choose friends from, and the invite button. The widgets only report clicks; FriendsPanel holds
// what is chosen and which page is up.
FriendsPanel* BuildFriends(eng::GameObject& root, eng::GameObject& managers, UIController& ui,
                           OnlinePanels& out) {
    eng::UiPanel* cover = kit::Cover(root, "FriendsPanel", kDim);
    eng::GameObject& c = cover->gameObject();
    eng::UiPanel* card = kit::Panel(c, "Card", Place::Centered({0, 0}, {480, 880}), pal::Card, 30);
    eng::GameObject& k = card->gameObject();
    kit::Icon(k, "FriendsIcon", {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {84, 84}}, "friends");
    kit::Text(k, "Title", Place::TopStretch(46, 54, 20), "მეგობრები", 36, pal::Ink, "FriendsTitle");
    auto* fp =
        managers.scene().CreateObject("FriendsPanelView", &managers)->AddComponent<FriendsPanel>();
    fp->panel = &c;
    // The one handle is copied into the clicks below, so they do nothing once the component is
    // gone.
    eng::Handle<FriendsPanel> h = fp;

    // While the player is not logged in through the network: the way to do it.
    eng::UiButton* login = kit::Button(k, "LoginButton", Place::Top(100, {300, 58}), pal::Blue,
                                       "LoginFacebook", {}, 22);
    if (auto* t = login->gameObject().GetComponentInChildren<eng::UiText>())
        t->SetBestFit(true, 12);
    eng::Handle<eng::GameObject> self = &c;
    // The friends cover is put away first, so that the two covers do not stack. `ui.LoginPanel` is
    // read at the click and not captured by value, because BuildFriends runs before BuildLogin has
    // set it.
    login->onClick.AddListener([self, &ui] {
        if (self) self->SetActive(false);
        if (ui.LoginPanel) ui.LoginPanel->SetActive(true);
    });
    fp->loginButton = login;
    fp->resultText = kit::Text(k, "Result", Place::TopStretch(100, 58, 24), "", 22, pal::True);
    fp->resultText->SetBestFit(true, 12);
    // The result line has the same strip as the login button, 58 high at 100, so it starts hidden
    // to keep them from overlapping.
    fp->resultText->gameObject().SetActive(false);

    eng::UiButton* link = kit::Button(k, "ShareLinkButton", Place::Top(170, {400, 72}),
                                      eng::Hex(0x1877f2), "ShareLink", "share", 26);
    link->onClick.AddListener([h] {
        if (h) h->ShareLink();
    });
    fp->shareLinkButton = link;
    fp->shareLinkNote =
        kit::Text(k, "ShareLinkNote", Place::TopStretch(246, 28, 24), "", 18, pal::Muted);
    fp->shareLinkNote->SetBestFit(true, 10);

    kit::Text(k, "InviteTitle", Place::TopStretch(282, 40, 20), "მეგობრების მოწვევა", 28, pal::Ink,
              "InviteTitle")
        ->SetBestFit(true, 14);
    // Lies across the list's own area, 350 to 510, where the rows are when there are any. Both
    // start out showing nothing: the text is empty and the rows are inactive.
    fp->listStatus =
        kit::Text(k, "ListStatus", Place::TopStretch(350, 160, 40), "", 22, pal::Muted);
    fp->listStatus->SetBestFit(true, 12);
    // Five rows make a page. The last one ends at 330 + 4 * 56 + 50 = 604, just above the page
    // buttons at 612, so a sixth does not fit without moving them.
    for (int i = 0; i < 5; ++i) {
        eng::UiButton* row =
            kit::Button(k, "Friend" + std::to_string(i), Place::TopStretch(330 + i * 56.0f, 50, 24),
                        eng::Hex(0xf1ece0), {});
        eng::GameObject& r = row->gameObject();
        FriendRow fr;
        fr.button = row;
        // The panel is looked up on the button's own object, so the row's background and its click
        // area are the same thing.
        fr.background = r.GetComponent<eng::UiPanel>();
        fr.name = kit::Text(r, "Name", {{0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {18, 0}, {-80, 44}}, "",
                            24, pal::Ink, {}, false);
        // Friends' names come from outside the game, so they are shown without markup, on one
        // line.
        fr.name->SetRich(false);
        fr.name->SetWrap(false);
        fr.name->SetBestFit(true, 12);
        eng::UiImage* check =
            kit::Icon(r, "Chosen", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-12, 0}, {38, 38}}, "check");
        fr.check = &check->gameObject();
        // `i` is the row on the card, 0 to 4, fixed when the button is built. On a later page the
        // same row stands for another friend, so Toggle has to count from the page that is
        // showing.
        row->onClick.AddListener([h, i] {
            if (h) h->Toggle(i);
        });
        r.SetActive(false);
        fp->rows.push_back(fr);
    }
    eng::UiButton* prev =
        kit::Button(k, "PreviousPage", Place::Top(612, {64, 44}, -110), pal::Muted, {}, "back", 20);
    // The argument is a step, -1 back and 1 forward. Nothing here stops at the first or last page;
    // that is up to TurnPage.
    prev->onClick.AddListener([h] {
        if (h) h->TurnPage(-1);
    });
    eng::UiButton* next =
        kit::Button(k, "NextPage", Place::Top(612, {64, 44}, 110), pal::Muted, {}, "play", 20);
    next->onClick.AddListener([h] {
        if (h) h->TurnPage(1);
    });
    fp->previousPage = prev;
    fp->nextPage = next;
    fp->pageText = kit::Text(k, "Page", Place::Top(612, {140, 44}), "", 22, pal::Muted);
    fp->pageText->SetRich(false);

    // Counted from the foot, the close button takes 20 to 90, the invite button 100 to 176 and
    // this note 184 to 214. On the 880-high card the note's top is therefore at 666, 10 below the
    // page buttons, which end at 612 + 44 = 656.
    fp->inviteNote =
        kit::Text(k, "InviteNote", Place::BottomStretch(184, 30, 24), "", 18, pal::Muted);
    fp->inviteNote->SetBestFit(true, 10);
    eng::UiButton* invite = kit::Button(k, "InviteButton", Place::Bottom(100, {360, 76}), pal::True,
                                        "InviteSend", "friends", 26);
    invite->onClick.AddListener([h] {
        if (h) h->Invite();
    });
    fp->inviteButton = invite;
    CloseButton(k, c, 20);
    out.covers.push_back(&c);
    c.SetActive(false);
    return fp;
}

}  // namespace

// Builds the panels, then the buttons that open them. The result holds the covers in the order
// they were built, with the login, daily gift and friends components.
OnlinePanels BuildOnlinePanels(eng::GameObject& root, eng::GameObject& managers, UIController& ui,
                               bool loginAtStart) {
    OnlinePanels out;
    BuildLeaderboard(root, managers, ui, out);
    out.dailyRewards = BuildDailyRewards(root, managers, out);
    BuildShareConfirmation(root, managers, ui, out);
    out.friends = BuildFriends(root, managers, ui, out);
    BuildIntro(root, ui, out);
    BuildLogin(root, managers, ui, out);
    BuildProblem(root, ui, out);
    // The login cover has been left inactive like the others; here only the wish to show it is
    // noted on the LoginManager. This must come after BuildLogin, which fills `out.login`.
    out.login->showLoginPanelAtStart = loginAtStart;

    // The start screen's online buttons: a column on the left, under the title, mirroring the
    // shop's column on the right.
    auto corner = [](int i) {
        // Anchored to the top left corner, 14 in from the side. Slots are 72 square and 84 apart,
        // leaving 12 between them: slot 0 starts 252 below the top, slot 4 at 588.
        return Place{{0, 1}, {0, 1}, {0, 1}, {14, -(252 + i * 84.0f)}, {72, 72}};
    };
    // Without a start panel the online panels are still built, just without these buttons.
    if (ui.StartTheGamePanel) {
        eng::GameObject& start = *ui.StartTheGamePanel;
        eng::UiButton* board =
            kit::Button(start, "LeaderboardButton", corner(0), pal::Violet, {}, "leaderboard");
        board->AddShortcut(SDLK_l);
        // LeaderBoard is the component behind this button and a different class from
        // LeaderboardPanel, which holds the rows. The click goes through the former.
        auto* lb = board->gameObject().AddComponent<LeaderBoard>();
        lb->button = board;
        eng::Handle<LeaderBoard> lbh = lb;
        board->onClick.AddListener([lbh] {
            if (lbh) lbh->OnClick();
        });
        eng::UiButton* daily =
            kit::Button(start, "DailyRewardsButton", corner(1), pal::Accent, {}, "coin");
        daily->AddShortcut(SDLK_d);
        eng::Handle<DailyRewards> dh = out.dailyRewards;
        daily->onClick.AddListener([dh] {
            if (dh) dh->Open();
        });
        eng::UiButton* share =
            kit::Button(start, "ShareBalanceButton", corner(2), pal::True, {}, "share");
        share->onClick.AddListener([&ui] { ui.AcceptShare(); });
        eng::UiButton* friends =
            kit::Button(start, "FriendsButton", corner(3), pal::Blue, {}, "friends");
        friends->AddShortcut(SDLK_i);
        // Taken from `out`, so BuildFriends has to have run before this button is made.
        eng::Handle<FriendsPanel> fh = out.friends;
        friends->onClick.AddListener([fh] {
            if (fh) fh->Open();
        });
        // The way to change how one plays: the login card, which a returning player no longer
        // meets at launch.
        eng::UiButton* account =
            kit::Button(start, "AccountButton", corner(4), pal::Ink, {}, "account");
        // `LoginPanel` is checked at each click, so the button does nothing if there is no such
        // panel by then.
        account->onClick.AddListener([&ui] {
            if (ui.LoginPanel) ui.LoginPanel->SetActive(true);
        });
    }
    // Sharing the score from the game-over card.
    if (ui.gameOverPanel) {
        // The card is found by its name. If the game-over panel has no child called "Card", the
        // share button is simply left out.
        if (eng::GameObject* child = ui.gameOverPanel->FindChild("Card")) {
            eng::UiButton* share =
                kit::Button(*child, "ShareScoreButton",
                            {{1, 1}, {1, 1}, {1, 1}, {-16, -16}, {64, 64}}, pal::True, {}, "share");
            share->AddShortcut(SDLK_s);
            share->onClick.AddListener([&ui] { ui.ShareScores(); });
        }
    }
    return out;
}

}  // namespace pelko
