#pragma once
// The shop: one tab per category (characters to play as, consumables), each a grid of cards
// built from the configuration's shop records. Ownership and each tab's selection live in the
// preferences store; the selected character is the hero the game manager spawns.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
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

    // Rebuilds every tab's cards from the configuration, then Refresh_UI().
    void Refill();
    // The manager initialises: the cards are filled.
    void OnGameInitialise() override { Refill(); }
    // Texts, statuses, and the hero respawned as the selected character (not during a game).
    void Refresh_UI();
    void OpenShopTab(int tabType);
    void TryBuyHealth();
    void onButtonClick(ShopItemInfo* info);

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
    eng::Routine RefusalRoutine();
    eng::RoutineHandle refusalRoutine_;
    shopTabsTypes openTab_ = shopTabsTypes::Character;
};

std::string ToString(shopItemStatus status);

// What a card's icon name shows: a registered picture (a character's portrait), else the
// interface icon of that name.
void RegisterShopIcon(const std::string& name, eng::UiSprite sprite);
eng::UiSprite ShopIcon(const SpriteRef& icon);

}  // namespace pelko
