/*
 * Shows one shop card and carries out the purchase of its item. getData settles ownership between
 * the item's record and the store, TryBuy changes coins, ownership and selection in one
 * transaction, and the owning shop then redraws the cards. The tab type and index form the storage
 * key, so both must be set before getData or TryBuy runs.
 */
#include "game/meta/ShopItemInfo.h"

#include "engine/core/Log.h"
#include "engine/loc/Localization.h"
#include "engine/prefs/Prefs.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/ShopManager.h"

namespace pelko {

void ShopItemInfo::Refresh_UI() {
    if (priceText) priceText->SetText(std::to_string(price));
    if (!nameText) return;
    nameText->SetText(name);
    eng::Localization* loc = eng::Localization::Current();
    GameManager* gm = GameManager::Instance();
    std::string font = loc ? loc->Font(gm ? gm->GeoSwappedLatinTTF : "GeoSwappedLatinTTF") : "";
    // An empty font name leaves the text with the font it has.
    if (!font.empty()) nameText->SetFont(font);
}

bool ShopItemInfo::TryBuy() {
    ShopManager* manager = shop.Get();
    const std::int64_t money = AppData::currentMoney();
    // A balance equal to the price is enough: 50 coins buy an item for 50 and leave 0.
    if (money < static_cast<std::int64_t>(price)) {
        if (manager) {
            manager->ShowRefusal(ShopManager::NotEnoughCoinsPhrase);
            manager->Refresh_UI();
        }
        return false;
    }
    ShopManager::ShopTab* tab = manager ? manager->FindTab(tabType) : nullptr;
    {
        // The coins, the ownership and the selection are one write of the store: a crash
        // cannot take the coins and keep the item locked.
        eng::PrefsTransaction tx;
        AppData::SetcurrentMoney(money - price);
        // Going through the tab also refreshes the start button's animation; without a tab the
        // same key is written directly.
        if (tab)
            tab->SetlastSelectedItemIndex(index);
        else
            eng::Prefs::SetInt(ShopManager::LastSelectedItemIndexKey(static_cast<int>(tabType)),
                               index);
        ShopManager::SetShopItemUnlockStatus(static_cast<int>(tabType), index, true);
        if (!tx.Commit()) {
            eng::Log::Error("ShopItemInfo: the purchase of \"" + name +
                            "\" could not be stored; nothing was bought");
            if (manager) manager->Refresh_UI();
            return false;
        }
    }
    // Set after the commit, so a purchase that was not stored leaves the card locked.
    unlocked = true;
    if (manager) manager->Refresh_UI();
    if (IAchievementChecker* checker = AppData::AchievementChecker())
        checker->CheckIfUnlockedAnyAchievement();
    return true;
}

void ShopItemInfo::getData() {
    // An item already marked as unlocked is written to the store; otherwise the store decides.
    if (unlocked) {
        SetData();
        return;
    }
    unlocked = ShopManager::GetShopItemUnlockStatus(static_cast<int>(tabType), index);
}

void ShopItemInfo::SetData() {
    ShopManager::SetShopItemUnlockStatus(static_cast<int>(tabType), index, unlocked);
}

}  // namespace pelko
