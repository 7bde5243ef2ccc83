#pragma once
// The shop: one tab per category (characters to play as, consumables), each a grid of cards
// built from the configuration's shop records. Ownership and each tab's selection live in the
// preferences store; the selected character is the hero the game manager spawns.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/GameData.h"
#include "game/core/OrderedMap.h"
#include "game/core/SceneRoles.h"

namespace pelko {

class ShopItemInfo;

// The visual status of a card.
enum class shopItemStatus : std::int32_t {
    bought = 0,
    selected = 1,
    locked = 2,
};

class ShopManager : public GameFeature {
public:
    // The scene side of one tab.
    struct ShopTab {
        shopTabsTypes tabType = shopTabsTypes::Character;
        eng::Handle<eng::GameObject> TabObject;
        eng::Handle<eng::UiGridLayout> layout;
        eng::Handle<eng::GameObject> scrollerRectTransform;
        std::vector<eng::Handle<ShopItemInfo>> ItemUIs;

        // Stored under "lastSelectedItemIndex" + tab number; 0 when never set.
        int lastSelectedItemIndex() const;
        // Stores it, then the start screen's figure follows the selection.
        void SetlastSelectedItemIndex(int value) const;
    };
    using ShopTabsDictionary = OrderedMap<shopTabsTypes, ShopTab>;

    std::string ItemUIPrefab = "ShopItemCard";  // a template carrying a ShopItemInfo
    eng::Handle<eng::UiText> currentMoneyText;
    eng::Handle<eng::UiText> extraHealthPriceText;
    eng::Handle<eng::UiText> extraHealthCountText;
    ShopTabsDictionary shopTabs;
    // A short notice when a purchase is refused (not enough coins, a health already held).
    eng::Handle<eng::GameObject> refusalNotice;
    eng::Handle<eng::UiText> refusalNoticeText;
    float refusalNoticeDuration = 2.0f;
    // The question before coins are spent ("… costs 150 coins. Buy it?"): its cover, text and
    // the button that buys. Without a cover a purchase goes ahead at once.
    eng::Handle<eng::GameObject> confirmPanel;
    eng::Handle<eng::UiText> confirmText;
    eng::Handle<eng::UiButton> extraHealthBuyButton;  // not offered while a health is held

    // Rebuilds every tab's cards from the configuration, then Refresh_UI().
    void Refill();
    // The manager initialises: the cards are filled.
    void OnGameInitialise() override { Refill(); }
    // Texts, statuses, and the hero respawned as the selected character (not during a game).
    void Refresh_UI();
    void OpenShopTab(int tabType);
    void TryBuyHealth();
    void onButtonClick(ShopItemInfo* info);
    // The cards' and the health button's taps: a purchase the player can pay for is asked
    // first; everything else (a selection, a refusal) happens at once.
    void RequestCard(ShopItemInfo* info);
    void RequestHealth();
    // The answer to the question.
    void ConfirmPurchase();
    void CancelPurchase();
    bool asking() const;

    shopItemStatus getItemUnlockStatus(const ShopItemInfo& item) const;
    void setItemUnlockStatus(ShopItemInfo& item, shopItemStatus status) const;

    static bool GetShopItemUnlockStatus(int tabType, int index);
    static void SetShopItemUnlockStatus(int tabType, int index, bool unlocked);
    static std::string ItemUnlockStatusKey(int tabType, int index);
    static std::string LastSelectedItemIndexKey(int tabType);
    // The stored selection of a tab, or 0 when it names no item of `tabData` (an older shop).
    static int SelectedIndex(shopTabsTypes tab, const GameData::ShopItemDataTab* tabData);

    // The tab currently shown (the last OpenShopTab), for the pager and the screens.
    shopTabsTypes openTab() const { return openTab_; }
    ShopTab* FindTab(shopTabsTypes tab) { return shopTabs.Find(tab); }

    // Shows the refusal notice with the text of `phrase` for a moment.
    void ShowRefusal(const std::string& phrase);
    // Phrases of the two refusals.
    static constexpr const char* NotEnoughCoinsPhrase = "NotEnoughCoins";
    static constexpr const char* ExtraHealthHeldPhrase = "ExtraHealthHeld";

private:
    void Ask(const std::string& what, std::int64_t price, std::function<void()> buy);
    eng::Routine RefusalRoutine();
    std::function<void()> pendingPurchase_;
    eng::RoutineHandle refusalRoutine_;
    shopTabsTypes openTab_ = shopTabsTypes::Character;
};

std::string ToString(shopItemStatus status);

// What a card's icon name shows: a registered picture (a character's portrait), else the
// interface icon of that name.
void RegisterShopIcon(const std::string& name, eng::UiSprite sprite);
eng::UiSprite ShopIcon(const SpriteRef& icon);

}  // namespace pelko
