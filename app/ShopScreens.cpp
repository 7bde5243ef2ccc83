// The shop, achievements and settings screens for `--screenshot`, reached as a player would:
// the start screen's buttons, a purchase, a beaten boss.
#include <string>

#include "Screens.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkProbe.h"
#include "engine/ui/UiButton.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/AchievementManager.h"
#include "game/meta/ShopItemInfo.h"
#include "game/meta/ShopManager.h"
#include "game/scene/QuizScene.h"
#include "game/ui/ScrollRectSnap.h"
#include "game/ui/Settings.h"
#include "game/ui/UIController.h"

namespace pelko {
namespace {

// The start screen with `coins` in the purse.
bool OpenMenuWith(ScreenContext& ctx, std::int64_t coins) {
    // Stored before the scene is opened, so the purse holds this amount from the first step on.
    AppData::SetcurrentMoney(coins);
    return OpenMenu(ctx);
}

// The path is looked up below the start screen's panel, so only its own buttons can be pressed. A
// missing controller, panel, object or button all end in the same logged error, and true means
// only that the click was made.
bool Press(const char* path) {
    UIController* ui = FindUIController();
    eng::GameObject* start = ui ? ui->StartTheGamePanel.Get() : nullptr;
    eng::GameObject* o = start ? start->FindChild(path) : nullptr;
    auto* b = o ? o->GetComponent<eng::UiButton>() : nullptr;
    if (!b) {
        eng::Log::Error(std::string("screens: no button ") + path);
        return false;
    }
    b->Click();
    return true;
}

// The shop's tab pager, found by its place on the canvas.
ScrollRectSnap* Pager() {
    // The shop is not under the start panel but beside it, so the way goes up to the parent and
    // down again. Any missing link gives null, which the caller has to test.
    UIController* ui = FindUIController();
    eng::GameObject* start = ui ? ui->StartTheGamePanel.Get() : nullptr;
    eng::Transform* canvas = start ? start->transform().Parent() : nullptr;
    eng::GameObject* pager = canvas ? canvas->gameObject().FindChild("ShopPanel/Pager") : nullptr;
    return pager ? pager->GetComponent<ScrollRectSnap>() : nullptr;
}

ShopManager* Shop() {
    GameManager* gm = FindGameManager();
    return gm ? gm->shopManager.As<ShopManager>() : nullptr;
}

// Clicks the card of a character, as a tap would, and answers yes when the shop asks.
bool ClickCard(int index, bool confirm = true) {
    // The index counts from 0 within the characters' tab and must not be negative. True means that
    // the card was clicked, not that anything was bought.
    ShopManager* shop = Shop();
    ShopManager::ShopTab* tab = shop ? shop->FindTab(shopTabsTypes::Character) : nullptr;
    if (!tab || index >= static_cast<int>(tab->ItemUIs.size())) return false;
    ShopItemInfo* card = tab->ItemUIs[static_cast<std::size_t>(index)].Get();
    if (!card || !card->button) return false;
    card->button->Click();
    // The shop does not ask after every click, for example when the coins do not suffice, so the
    // answer is given only to an open question.
    if (confirm && shop->asking()) shop->ConfirmPurchase();
    return true;
}

// The shop's characters with a few coins to spend: Nino bought and worn.
bool ShopWithPurchase(ScreenContext& ctx) {
    // The menu has to be open before the button can be found, which the order of the two tests
    // ensures. The short run after it gives the shop time to open before a card is clicked.
    if (!OpenMenuWith(ctx, 480) || !Press("ShopButton")) return false;
    ctx.runtime.engine().RunSeconds(0.3f);
    return ClickCard(1);
}

}  // namespace

void AddShopScreens(std::vector<ScreenDef>& screens) {
    screens.push_back({"shop", "the shop's characters, one bought and worn",
                       [](ScreenContext& ctx) { return ShopWithPurchase(ctx); }, 0.8f});
    screens.push_back({"shop-consumable", "the shop's second page: an extra health",
                       [](ScreenContext& ctx) {
                           if (!OpenMenuWith(ctx, 260) || !Press("ShopButton")) return false;
                           ctx.runtime.engine().RunSeconds(0.3f);
                           ScrollRectSnap* pager = Pager();
                           if (!pager) return false;
                           // Pages count from 0, so 1 is the second one. The longer settling time
                           // of this screen lets the pager finish its slide.
                           pager->ManualHSnap(1);
                           return true;
                       },
                       1.2f});
    screens.push_back({"shop-confirm", "the question before coins are spent on a character",
                       [](ScreenContext& ctx) {
                           if (!OpenMenuWith(ctx, 480) || !Press("ShopButton")) return false;
                           ctx.runtime.engine().RunSeconds(0.3f);
                           // The question is left open on purpose, and the check proves that it is
                           // there. Shop() cannot be null here, since ClickCard returned true only
                           // after finding it.
                           return ClickCard(1, false) && Shop()->asking();
                       },
                       0.5f});
    screens.push_back({"shop-refused", "a character refused for want of coins",
                       [](ScreenContext& ctx) {
                           if (!OpenMenuWith(ctx, 40) || !Press("ShopButton")) return false;
                           ctx.runtime.engine().RunSeconds(0.3f);
                           // ClickCard gives true for a refusal as well, so this counts as reached
                           // although 40 coins buy nothing.
                           return ClickCard(6);
                       },
                       0.5f});
    screens.push_back({"achievements", "the achievements list with a tier unlocked",
                       [](ScreenContext& ctx) {
                           if (!OpenMenuWith(ctx, 0)) return false;
                           // The counts are changed with the menu already open, so the list is
                           // refreshed by hand afterwards; otherwise it could still show the old
                           // ones.
                           AppData::SetbossesDefeated(3);
                           AppData::SetComboCount("შესანიშნავია!", 2);
                           if (AchievementManager* a = AchievementManager::Instance()) {
                               a->RefreshAchievementsUI();
                               a->ChangeSelection(0);
                           }
                           return Press("AchievementsButton");
                       },
                       4.5f});
    screens.push_back({"achievement-message", "the message of a tier just unlocked",
                       [](ScreenContext& ctx) {
                           if (!OpenMenuWith(ctx, 0)) return false;
                           // Only the stored count changes. The running scene has to notice it and
                           // raise the message within the 0.6 seconds of settling, so the count
                           // must not be set before the menu is open.
                           AppData::SetbossesDefeated(1);
                           return true;
                       },
                       0.6f});
    screens.push_back({"settings", "the settings: switches, levels, text size, motion and contrast",
                       [](ScreenContext& ctx) {
                           if (!OpenMenuWith(ctx, 0)) return false;
                           // One switch is turned off so that the picture shows both positions.
                           AppData::SetVibration(false);
                           return Press("SettingsButton");
                       },
                       0.5f});
    screens.push_back({"settings-large", "the settings with text at 150 % and less motion",
                       [](ScreenContext& ctx) {
                           if (!OpenMenuWith(ctx, 0)) return false;
                           AppData::SetTextSize(150);
                           AppData::SetReducedMotion(true);
                           AppData::SetMusicVolume(70);
                           // Applied after all three values are stored and before the panel opens,
                           // so the settings appear at their new size at once.
                           Settings::ApplyStored();
                           return Press("SettingsButton");
                       },
                       0.5f});
}

}  // namespace pelko
