// The shop on the real quiz scene: buying characters and extra health with coins, selecting and
// playing as a character, and what a purchase stores.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/anim/Armature.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiText.h"
#include "game/characters/PelkoController.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/AchievementManager.h"
#include "game/meta/ShopItemInfo.h"
#include "game/meta/ShopManager.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::AppData;
using pelko::shopItemStatus;
using pelko::ShopManager;
using pelko::shopTabsTypes;
using pelko::test::Active;

class ShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        quiz = pelko::test::OpenQuiz();
        ASSERT_TRUE(quiz.WaitForContent());
        gm = quiz.gm;
        ui = quiz.ui;
        shop = gm->shopManager.As<pelko::ShopManager>();
        ASSERT_TRUE(shop);
        OpenShop();
    }
    void OpenShop() {
        auto* b = ui->StartTheGamePanel->FindChild("ShopButton")->GetComponent<eng::UiButton>();
        b->Click();
        quiz.engine().RunSeconds(0.2f);
    }
    pelko::ShopItemInfo* Card(int i) {
        return shop->FindTab(shopTabsTypes::Character)->ItemUIs[static_cast<std::size_t>(i)].Get();
    }
    // A tap on a card; a purchase it asks about is confirmed.
    void Click(int i) {
        Card(i)->button->Click();
        if (shop->asking()) shop->ConfirmPurchase();
    }
    // The look the hero in the scene wears ("" Pelko's own).
    std::string HeroSkin() { return gm->pelko ? gm->pelko->animator->skinName() : "(none)"; }
    std::string FigureSkin() { return ui->startButtonAnimation->skinName(); }
    int Selected() { return eng::Prefs::GetInt("lastSelectedItemIndex0", 0); }

    pelko::test::Quiz quiz;
    pelko::GameManager* gm = nullptr;
    pelko::UIController* ui = nullptr;
    ShopManager* shop = nullptr;
};

TEST_F(ShopTest, AFreshInstallWearsPelkoAndOwnsHimOnly) {
    // The key ends in the tab number and then the item number: "ItemUnlockStatus01" is item 1 of
    // tab 0.
    EXPECT_EQ(eng::Prefs::GetInt("ItemUnlockStatus00", 0), 1);  // owned by its record
    EXPECT_FALSE(ShopManager::GetShopItemUnlockStatus(0, 1));
    EXPECT_EQ(shop->getItemUnlockStatus(*Card(0)), shopItemStatus::selected);
    EXPECT_EQ(shop->getItemUnlockStatus(*Card(1)), shopItemStatus::locked);
    EXPECT_EQ(HeroSkin(), "");
    EXPECT_EQ(Card(1)->priceText->text(), "150");
    // Seven cards in three columns: rows are counted for one card more, 3 of 232 px.
    auto* cards = shop->FindTab(shopTabsTypes::Character)->scrollerRectTransform.Get();
    // The sum is 12 + 32 + 696 = 740: three rows with two gaps of 16 between them, plus 6 twice.
    EXPECT_FLOAT_EQ(cards->GetComponent<eng::RectTransform>()->SizeDelta().y,
                    6 + 6 + 2 * 16 + 3 * 232);
}

TEST_F(ShopTest, ExactlyEnoughCoinsBuysAndWearsTheCharacter) {
    // Exactly the price on the card, so the purchase must go through and leave 0.
    AppData::SetcurrentMoney(150);
    Click(1);
    EXPECT_EQ(AppData::currentMoney(), 0);
    EXPECT_EQ(eng::Prefs::GetInt("ItemUnlockStatus01", 0), 1);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(shop->getItemUnlockStatus(*Card(1)), shopItemStatus::selected);
    // The former character stays owned and only stops being the selected one.
    EXPECT_EQ(shop->getItemUnlockStatus(*Card(0)), shopItemStatus::bought);
    EXPECT_EQ(HeroSkin(), "nino");
    EXPECT_EQ(FigureSkin(), "nino");
    // The balance is shown in the shop and in the menu, and both labels must follow the purchase.
    EXPECT_EQ(shop->currentMoneyText->text(), "0");
    EXPECT_EQ(ui->menuCoinTexts[0]->text(), "0");
}

TEST_F(ShopTest, OneCoinShortChangesNothingAndSaysSo) {
    AppData::SetcurrentMoney(149);
    eng::LogCapture log;
    Click(1);
    EXPECT_FALSE(log.Contains("TODO"));  // the notice says it; no stale note in the log
    EXPECT_EQ(AppData::currentMoney(), 149);
    EXPECT_FALSE(eng::Prefs::HasKey("ItemUnlockStatus01"));
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(shop->getItemUnlockStatus(*Card(0)), shopItemStatus::selected);
    EXPECT_EQ(shop->getItemUnlockStatus(*Card(1)), shopItemStatus::locked);
    ASSERT_TRUE(Active(shop->refusalNotice));
    EXPECT_EQ(shop->refusalNoticeText->text(), "მონეტები არ გყოფნის!");
    quiz.engine().RunSeconds(2.5f);
    EXPECT_FALSE(Active(shop->refusalNotice));
}

TEST_F(ShopTest, AnOwnedCharacterIsSelectedAndPlayed) {
    // Ownership is written straight to the store, past the cards, so Refill is needed before they
    // show it.
    ShopManager::SetShopItemUnlockStatus(0, 3, true);
    shop->Refill();
    Click(3);
    EXPECT_EQ(Selected(), 3);
    // The balance was 0 from the start, so selecting an owned character must neither cost anything
    // nor be refused for lack of coins.
    EXPECT_EQ(AppData::currentMoney(), 0);
    EXPECT_EQ(HeroSkin(), "babua");
    // Back to the menu and into a game: the walking hero is the chosen one.
    shop->refusalNotice->transform().Parent()->gameObject().SetActive(false);
    ui->GameSelect();
    ui->GamePlayStart(0);
    ASSERT_TRUE(gm->gameActive());
    EXPECT_EQ(HeroSkin(), "babua");
    EXPECT_EQ(gm->pelko->animator->LastAnimationName(), "walk");
    // A later home button respawns the same character.
    ui->HomeButton();
    // Gives the respawn after the home button a frame before the hero is looked at.
    quiz.engine().Step();
    EXPECT_EQ(HeroSkin(), "babua");
}

TEST_F(ShopTest, ARefreshDuringAGameLeavesTheWalkingHero) {
    ui->GameSelect();
    ui->GamePlayStart(0);
    ASSERT_TRUE(gm->gameActive());
    pelko::PelkoController* walking = gm->pelko.As<pelko::PelkoController>();
    shop->Refresh_UI();
    quiz.engine().Step();
    EXPECT_EQ(gm->pelko.Get(), walking);
}

TEST_F(ShopTest, AStoredSelectionBeyondTheTabFallsBackToTheFirst) {
    // Far beyond the seven cards. The shop, the hero and the menu figure each read the selection,
    // so each of them has to fall back to the first character.
    eng::Prefs::SetInt("lastSelectedItemIndex0", 42);
    shop->Refill();
    EXPECT_EQ(shop->getItemUnlockStatus(*Card(0)), shopItemStatus::selected);
    EXPECT_EQ(HeroSkin(), "");
    ui->refreshStartButtonAnimation();
    EXPECT_EQ(FigureSkin(), "");
}

TEST_F(ShopTest, ExtraHealthIsBoughtOnceHeldAndSpentFirst) {
    // One extra health costs 100, so 250 leaves 150. That would pay for a second one, which shows
    // that the later refusal is about holding one already.
    AppData::SetcurrentMoney(250);
    shop->TryBuyHealth();
    EXPECT_EQ(AppData::extraHealthCount(), 1);
    EXPECT_EQ(AppData::currentMoney(), 150);
    // Shows the health the next game starts with: the usual 3 and the extra one.
    EXPECT_EQ(shop->extraHealthCountText->text(), "4");
    // A second one is refused while the first is held.
    shop->TryBuyHealth();
    EXPECT_EQ(AppData::extraHealthCount(), 1);
    EXPECT_EQ(AppData::currentMoney(), 150);
    EXPECT_EQ(shop->refusalNoticeText->text(), "დამატებითი სიცოცხლე უკვე გაქვს!");
    // The next game starts with it, and the first wrong answer spends it.
    shop->refusalNotice->transform().Parent()->gameObject().SetActive(false);
    ui->GameSelect();
    ui->GamePlayStart(0);
    EXPECT_EQ(gm->healthCount(), 4);
    // The question must be up before it can be answered, as currentQuestion() is dereferenced on
    // the next line.
    ASSERT_TRUE(quiz.engine().RunUntil([this] { return Active(ui->QuestionDisplayPanel); }, 60));
    // Sends the opposite of the right answer. Health falls from 4 to 3 and the stored extra one is
    // used up with it.
    ui->AnswerQuestionGM(!gm->currentQuestion()->Answer);
    EXPECT_EQ(gm->healthCount(), 3);
    EXPECT_EQ(AppData::extraHealthCount(), 0);
}

TEST_F(ShopTest, ExtraHealthWithoutTheCoinsIsRefused) {
    // One coin below the price of 100, so neither the coins nor the count may change.
    AppData::SetcurrentMoney(99);
    shop->TryBuyHealth();
    EXPECT_EQ(AppData::extraHealthCount(), 0);
    EXPECT_EQ(AppData::currentMoney(), 99);
    EXPECT_EQ(shop->refusalNoticeText->text(), "მონეტები არ გყოფნის!");
}

// Coins are spent only after one question, answered by tap or by key; a refusal needs none.
TEST_F(ShopTest, APurchaseIsAskedOnceBeforeTheCoinsAreSpent) {
    auto* input = eng::UiEventSystem::Current();
    auto tap = [&](eng::GameObject* o) { pelko::test::TapCentre(quiz, o, 0.3f); };
    AppData::SetcurrentMoney(400);
    eng::GameObject& shopPanel = shop->confirmPanel->transform().Parent()->gameObject();
    tap(&Card(1)->gameObject());
    ASSERT_TRUE(shop->asking());
    EXPECT_EQ(shop->confirmText->text(), "„" + Card(1)->name + "“ ღირს 150 მონეტა. იყიდი?");
    EXPECT_EQ(AppData::currentMoney(), 400) << "nothing spent before the answer";
    struct Answer {
        const char* how;
        std::function<void()> no;
    };
    const Answer noes[] = {
        {"Escape",
         [&] {
             input->SimulateKey(SDLK_ESCAPE);
             quiz.engine().RunSeconds(0.3f);
         }},
        {"the cancel button", [&] { tap(shop->confirmPanel->FindChild("Card/CancelButton")); }},
    };
    for (const Answer& a : noes) {
        SCOPED_TRACE(a.how);
        if (!shop->asking()) tap(&Card(1)->gameObject());
        ASSERT_TRUE(shop->asking());
        a.no();
        EXPECT_FALSE(shop->asking());
        EXPECT_TRUE(shopPanel.activeSelf()) << "the shop stays open";
        EXPECT_EQ(AppData::currentMoney(), 400);
        EXPECT_EQ(shop->getItemUnlockStatus(*Card(1)), shopItemStatus::locked);
    }
    // Yes by tap.
    tap(&Card(1)->gameObject());
    tap(shop->confirmPanel->FindChild("Card/BuyButton"));
    EXPECT_FALSE(shop->asking());
    EXPECT_EQ(AppData::currentMoney(), 250);
    EXPECT_EQ(shop->getItemUnlockStatus(*Card(1)), shopItemStatus::selected);
    // An owned card is only selected: no question.
    tap(&Card(0)->gameObject());
    EXPECT_FALSE(shop->asking());
    EXPECT_EQ(Selected(), 0);
    // The extra health: asked, bought by Enter; then its button is no longer offered.
    shop->OpenShopTab(static_cast<int>(shopTabsTypes::Consumable));
    eng::UiButton* health = shop->extraHealthBuyButton.Get();
    ASSERT_TRUE(health && health->interactable());
    EXPECT_EQ(shop->extraHealthCountText->text(), "3");
    health->Click();
    ASSERT_TRUE(shop->asking());
    EXPECT_NE(shop->confirmText->text().find("დამატებითი სიცოცხლე"), std::string::npos);
    input->SimulateKey(SDLK_RETURN);
    quiz.engine().RunSeconds(0.3f);
    EXPECT_EQ(AppData::extraHealthCount(), 1);
    EXPECT_EQ(AppData::currentMoney(), 150);
    EXPECT_EQ(shop->extraHealthCountText->text(), "4");
    EXPECT_FALSE(health->interactable());
    // Too few coins: the refusal at once, no question.
    shop->OpenShopTab(static_cast<int>(shopTabsTypes::Character));
    AppData::SetcurrentMoney(10);
    tap(&Card(2)->gameObject());
    EXPECT_FALSE(shop->asking());
    EXPECT_TRUE(Active(shop->refusalNotice));
    EXPECT_EQ(AppData::currentMoney(), 10);
}

TEST_F(ShopTest, EscapeClosesTheShopAndTabReachesEveryCard) {
    eng::UiEventSystem* input = eng::UiEventSystem::Current();
    ASSERT_TRUE(input);
    // A set, because Tab may come round to the same card more than once.
    std::set<pelko::ShopItemInfo*> reached;
    // More presses than there are cards, since the focus also stops at buttons that are not cards;
    // those are skipped below.
    for (int i = 0; i < 20; ++i) {
        input->SimulateKey(SDLK_TAB);
        quiz.engine().Step();
        if (eng::UiButton* f = input->focused())
            if (auto* card = f->gameObject().GetComponent<pelko::ShopItemInfo>())
                reached.insert(card);
    }
    EXPECT_EQ(reached.size(), shop->FindTab(shopTabsTypes::Character)->ItemUIs.size());
    input->SimulateKey(SDLK_ESCAPE);
    quiz.engine().RunSeconds(0.2f);
    // The parent of the notice is the shop panel, which Escape has to switch off.
    EXPECT_FALSE(shop->refusalNotice->transform().Parent()->gameObject().activeSelf());
}

}  // namespace

namespace {

// A newcomer's whole way through the input layer alone: coins earned by playing, a boss beaten
// (its achievement message), a character bought in the shop (another message), a game as it.
class ShopByInputTest : public ::testing::Test {
protected:
    // Nothing is stored yet here, so the test has to choose a language and wait for the content
    // itself.
    void SetUp() override {
        quiz = pelko::test::OpenFreshInstall();
        gm = quiz.gm;
        ui = quiz.ui;
        input = eng::UiEventSystem::Current();
        ASSERT_TRUE(gm && ui && input);
    }
    void Tap(eng::GameObject* button) { pelko::test::TapCentre(quiz, button, 0.3f); }
    bool Until(const std::function<bool()>& f, float s) { return quiz.engine().RunUntil(f, s); }
    // Answers every statement rightly by tapping, and the boss question too.
    void PlayRightly() {
        if (Active(ui->QuestionDisplayPanel)) {
            // Reads the answer of the question on screen before tapping, since the tap may move
            // the game on.
            bool t = gm->currentQuestion()->Answer;
            Tap(ui->QuestionDisplayPanel->FindChild(t ? "TrueButton" : "FalseButton"));
        }
        if (Active(ui->BossQuestionDisplayPanel)) {
            // The four answers are shuffled over the buttons. answerOrder() says which answer a
            // button shows, and answer 0 is the right one, so the button is found by content and
            // not by place.
            for (std::size_t i = 0; i < 4; ++i)
                if (ui->answerOrder()[i] == 0)
                    Tap(&ui->BossQuestionAnswers[i].AnswerButton->gameObject());
        }
    }

    pelko::test::Quiz quiz;
    pelko::GameManager* gm = nullptr;
    pelko::UIController* ui = nullptr;
    eng::UiEventSystem* input = nullptr;
};

TEST_F(ShopByInputTest, EarnBuyAndPlayAsTheNewCharacter) {
    Tap(ui->LanguageChangePanel->FindChild("GeorgianButton"));
    ASSERT_TRUE(Until([this] { return !gm->downloading() && !gm->isInLaunchState(); }, 30));
    Tap(ui->StartTheGamePanel->FindChild("StartButton"));
    Tap(ui->SelectSubjectPanel->FindChild("Grid/Subject_ISTORIA"));
    ASSERT_TRUE(gm->gameActive());
    auto* achievements = pelko::AchievementManager::Instance();
    // A boss beaten: its tier unlocks that frame and the message shows.
    ASSERT_TRUE(Until(
        [&] {
            PlayRightly();
            return AppData::bossesDefeated() == 1;
        },
        400));
    EXPECT_EQ(eng::Prefs::GetInt("Warrior", -1), 0);
    EXPECT_TRUE(Active(achievements->achievementMessageDisplay));
    EXPECT_EQ(achievements->achievementMessageDisplayDescription->text(),
              "მეომარი 3: დაამარცხე პირველი ბოსი.");
    // On until Nino is affordable, then home through the pause panel.
    ASSERT_TRUE(Until(
        [&] {
            PlayRightly();
            return AppData::currentMoney() >= 150 && !gm->goToMainMenuLocked() &&
                   !Active(ui->QuestionDisplayPanel) && !Active(ui->BossQuestionDisplayPanel);
        },
        400));
    const std::int64_t earned = AppData::currentMoney();
    input->SimulateKey(SDLK_ESCAPE);
    quiz.engine().RunSeconds(0.3f);
    ASSERT_TRUE(gm->paused());
    Tap(&ui->PauseHomeButton->gameObject());
    ASSERT_TRUE(Active(ui->StartTheGamePanel));
    // The shop: a tap on Nino's card asks first; Enter buys and wears her.
    Tap(ui->StartTheGamePanel->FindChild("ShopButton"));
    ShopManager* shop = gm->shopManager.As<pelko::ShopManager>();
    auto& cards = shop->FindTab(shopTabsTypes::Character)->ItemUIs;
    Tap(&cards[1]->gameObject());
    ASSERT_TRUE(shop->asking());
    EXPECT_EQ(AppData::currentMoney(), earned);
    input->SimulateKey(SDLK_RETURN);
    quiz.engine().RunSeconds(0.3f);
    EXPECT_EQ(AppData::currentMoney(), earned - 150);
    EXPECT_TRUE(ShopManager::GetShopItemUnlockStatus(0, 1));
    EXPECT_EQ(shop->getItemUnlockStatus(*cards[1]), shopItemStatus::selected);
    EXPECT_TRUE(Active(achievements->achievementMessageDisplay));
    EXPECT_EQ(achievements->achievementMessageDisplayDescription->text(),
              "ქამელეონი 3: იყიდე პირველი პერსონაჟი.");
    EXPECT_EQ(ui->startButtonAnimation->skinName(), "nino");
    // Escape closes the shop; the next game is played as Nino.
    input->SimulateKey(SDLK_ESCAPE);
    quiz.engine().RunSeconds(0.3f);
    Tap(ui->StartTheGamePanel->FindChild("StartButton"));
    Tap(ui->SelectSubjectPanel->FindChild("Grid/Subject_POLITIKA"));
    ASSERT_TRUE(gm->gameActive());
    EXPECT_EQ(gm->pelko->animator->skinName(), "nino");
    EXPECT_TRUE(gm->pelko->gameObject().activeSelf());
    ASSERT_TRUE(Until([&] { return Active(ui->QuestionDisplayPanel); }, 60));
}

}  // namespace
