#pragma once
// One card of the shop: an item's icon, name, price and frames, and the purchase of it.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/GameData.h"

namespace pelko {

class ShopManager;

class ShopItemInfo : public eng::Component {
public:
    eng::Handle<eng::UiImage> Icon;
    eng::Handle<eng::UiImage> normalFramme;
    eng::Handle<eng::UiImage> selectFramme;
    eng::Handle<eng::UiImage> lockedImage;
    eng::Handle<eng::UiButton> button;
    eng::Handle<eng::UiText> priceText;
    eng::Handle<eng::UiText> nameText;
    shopTabsTypes tabType = shopTabsTypes::Character;
    bool unlocked = false;
    int index = 0;
    int price = 0;
    std::string name;
    // The shop that built the card.
    eng::Handle<ShopManager> shop;

    void Refresh_UI();
    // Buys the item: coins, ownership and selection are stored together or not at all.
    bool TryBuy();
    // Ownership from the store; an item owned by its record is stored as owned.
    void getData();
    void SetData();
};

}  // namespace pelko
