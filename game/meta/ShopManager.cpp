/*
 * Builds the shop's cards from the game data, shows their state and handles buying and selecting.
 * Refill creates a card for each record of a tab, and Refresh_UI derives the visible status from
 * the cards' unlocked flags and the stored selection. A click passes through RequestCard, which
 * asks for confirmation when an affordable locked item would be bought, and then reaches
 * onButtonClick; the extra health takes a similar path through RequestHealth and TryBuyHealth. The
 * frames shown on a card also serve as its status when a click is handled, so a refresh must
 * follow any change to the stored state.
 */
#include "game/meta/ShopManager.h"

#include <cmath>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/loc/Localization.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UiCanvas.h"
#include "game/audio/SoundController.h"
#include "game/core/AppData.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"
#include "game/core/SceneRoles.h"
#include "game/core/UiKit.h"
#include "game/meta/ShopItemInfo.h"

namespace pelko {
namespace {

// The map is created on first use, so icons can be registered whatever the order in which static
// objects are initialized.
std::map<std::string, eng::UiSprite>& Icons() {
    static std::map<std::string, eng::UiSprite> icons;
    return icons;
}

std::string CurrentLanguage() {
    eng::Localization* loc = eng::Localization::Current();
    return loc ? loc->CurrentLanguage() : std::string();
}

// Null covers both a missing game manager and one without data, so callers test a single pointer.
const GameData* Data() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->gameData ? gm->gameData.get() : nullptr;
}

void SetText(const eng::Handle<eng::UiText>& t, const std::string& text) {
    if (t) t->SetText(text);
}

// The content height of a tab holding n cards, by the grid's constraint.
float ContentHeight(const eng::UiGridLayout& layout, float width, std::size_t n) {
    // The casts drop fractions, so a padding of 10.5 counts as 10.
    const int top = static_cast<int>(layout.padding.top);
    const int bottom = static_cast<int>(layout.padding.bottom);
    const int left = static_cast<int>(layout.padding.left);
    const int right = static_cast<int>(layout.padding.right);
    // Spacing lies between rows, hence one gap fewer than rows: 3 rows of 100 with spacing 10 and
    // padding 5 + 5 give 10 + 20 + 300 = 330.
    auto height = [&](int rows) {
        return static_cast<float>(top + bottom) + static_cast<float>(rows - 1) * layout.spacing.y +
               static_cast<float>(rows) * layout.cellSize.y;
    };
    // Rows are counted for one card more than there are, leaving room under the last row.
    const float cards = static_cast<float>(n + 1);
    switch (layout.constraint) {
        case eng::UiGridLayout::Constraint::Flexible: {
            float columnsF = std::ceil(
                (width + layout.spacing.x - static_cast<float>(left) - static_cast<float>(right)) /
                (layout.cellSize.x + layout.spacing.x));
            int columns = static_cast<int>(columnsF);
            // A grid narrower than one card still gets one column.
            if (!(columnsF >= 1.0f)) {
                eng::Log::Error("ShopManager: the grid is too narrow for one card");
                columns = 1;
            }
            return height(static_cast<int>(std::ceil(cards / static_cast<float>(columns))));
        }
        case eng::UiGridLayout::Constraint::FixedColumnCount: {
            int count = layout.constraintCount > 0 ? layout.constraintCount : 1;
            // With 3 columns, 6 cards count as 7 and take 3 rows, one more than they fill; 7 cards
            // count as 8 and take 3 as well.
            return height(static_cast<int>(std::ceil(cards / static_cast<float>(count))));
        }
        // A fixed number of rows sets the height by itself; the number of cards has no effect
        // here.
        case eng::UiGridLayout::Constraint::FixedRowCount:
            return static_cast<float>(top + bottom) +
                   layout.spacing.y * static_cast<float>(layout.constraintCount - 1) +
                   layout.cellSize.y * static_cast<float>(layout.constraintCount);
    }
    return layout.cellSize.y;
}

}  // namespace

std::string ToString(shopItemStatus status) {
    switch (status) {
        case shopItemStatus::bought:
            return "bought";
        case shopItemStatus::selected:
            return "selected";
        case shopItemStatus::locked:
            return "locked";
    }
    // A value outside the enum is shown as its number.
    return std::to_string(static_cast<int>(status));
}

// Registering a name a second time replaces the earlier sprite; the sprite's own name is
// overwritten to match its key.
void RegisterShopIcon(const std::string& name, eng::UiSprite sprite) {
    sprite.name = name;
    Icons()[name] = std::move(sprite);
}

eng::UiSprite ShopIcon(const SpriteRef& icon) {
    // A registered sprite wins over the icon file. Otherwise a sprite is made from the name, and
    // an empty name gives one without a file.
    if (auto it = Icons().find(icon.name); it != Icons().end()) return it->second;
    eng::UiSprite s;
    s.name = icon.name;
    if (!icon.name.empty()) s.file = kit::IconPath(icon.name);
    return s;
}

// ---------------------------------------------------------------- keys

std::string ShopManager::ItemUnlockStatusKey(int tabType, int index) {
    // The tab number and the item index follow the tag directly: tab 1, item 12 ends in 112. Saved
    // purchases are found by this key, so changing its form or reordering the items changes what a
    // player owns.
    return std::string(Constants::ItemUnlockStatusPrefsTag) + std::to_string(tabType) +
           std::to_string(index);
}

std::string ShopManager::LastSelectedItemIndexKey(int tabType) {
    return std::string(Constants::lastSelectedItemIndexPrefsTag) + std::to_string(tabType);
}

bool ShopManager::GetShopItemUnlockStatus(int tabType, int index) {
    // An absent key reads as 0, which means locked; just the value 1 counts as owned.
    return eng::Prefs::GetInt(ItemUnlockStatusKey(tabType, index), 0) == 1;
}

void ShopManager::SetShopItemUnlockStatus(int tabType, int index, bool unlocked) {
    eng::Prefs::SetInt(ItemUnlockStatusKey(tabType, index), unlocked ? 1 : 0);
}

int ShopManager::SelectedIndex(shopTabsTypes tab, const GameData::ShopItemDataTab* tabData) {
    int index = eng::Prefs::GetInt(LastSelectedItemIndexKey(static_cast<int>(tab)), 0);
    int n = tabData ? static_cast<int>(tabData->TabData.size()) : 0;
    // A stored index outside the tab's data, or a tab without data, gives 0: with 5 items, a
    // stored 7 or -1 selects the first.
    return index >= 0 && index < n ? index : 0;
}

// Returns the stored number unchecked, so callers test it against the number of cards before using
// it as an index.
int ShopManager::ShopTab::lastSelectedItemIndex() const {
    return eng::Prefs::GetInt(LastSelectedItemIndexKey(static_cast<int>(tabType)), 0);
}

// The selection lives in the store and not in the tab, which is why this method can be const.
void ShopManager::ShopTab::SetlastSelectedItemIndex(int value) const {
    eng::Prefs::SetInt(LastSelectedItemIndexKey(static_cast<int>(tabType)), value);
    GameManager* gm = GameManager::Instance();
    if (gm && gm->ui_Manager) gm->ui_Manager->refreshStartButtonAnimation();
}

// ---------------------------------------------------------------- statuses

shopItemStatus ShopManager::getItemUnlockStatus(const ShopItemInfo& item) const {
    // The status is read back from the active images. The lock is tested first, so it wins over
    // the selection frame, and a card showing neither counts as bought.
    if (item.lockedImage && item.lockedImage->gameObject().activeSelf())
        return shopItemStatus::locked;
    if (item.selectFramme && item.selectFramme->gameObject().activeSelf())
        return shopItemStatus::selected;
    return shopItemStatus::bought;
}

void ShopManager::setItemUnlockStatus(ShopItemInfo& item, shopItemStatus status) const {
    // One of the three flags becomes true, so showing one image hides the other two.
    bool locked = false, selected = false, normal = false;
    switch (status) {
        case shopItemStatus::bought:
            normal = true;
            break;
        case shopItemStatus::selected:
            selected = true;
            break;
        case shopItemStatus::locked:
            locked = true;
            break;
        // A value outside the enum leaves the card's images as they were.
        default:
            return;
    }
    if (item.lockedImage) item.lockedImage->gameObject().SetActive(locked);
    if (item.selectFramme) item.selectFramme->gameObject().SetActive(selected);
    if (item.normalFramme) item.normalFramme->gameObject().SetActive(normal);
}

// ---------------------------------------------------------------- building

void ShopManager::Refill() {
    const GameData* data = Data();
    eng::Engine* engine = eng::Engine::Current();
    const eng::Template* prefab = engine ? engine->Templates().Find(ItemUIPrefab) : nullptr;
    // A missing template does not stop the loop: old cards are still removed and the content
    // heights still set, but no new cards appear.
    if (!prefab) eng::Log::Error("ShopManager: no card template \"" + ItemUIPrefab + "\"");
    const std::string language = CurrentLanguage();
    bool laidOut = false;
    for (auto& [type, tab] : shopTabs) {
        // Old cards go before the data is checked, so a tab whose entry has vanished ends up empty
        // instead of showing outdated items.
        for (auto& card : tab.ItemUIs)
            if (card) scene().Destroy(&card->gameObject());
        tab.ItemUIs.clear();
        const GameData::ShopItemDataTab* entry = data ? data->shopItems.Find(type) : nullptr;
        if (!entry || !tab.scrollerRectTransform) continue;
        const std::size_t n = entry->TabData.size();
        auto* rt = tab.scrollerRectTransform->GetComponent<eng::RectTransform>();
        if (tab.layout && rt) {
            // The flexible grid derives its columns from the content width, so the canvases are
            // laid out before that width is read. The other constraints do not use it, and one
            // layout serves the whole refill.
            if (tab.layout->constraint == eng::UiGridLayout::Constraint::Flexible && !laidOut) {
                for (eng::UiCanvas* c : eng::UiCanvas::All()) c->LayoutNow();
                laidOut = true;
            }
            rt->SetSizeDelta({0.0f, ContentHeight(*tab.layout, rt->RectSize().x, n)});
        }
        if (!prefab) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const GameData::ShopItemData& d = entry->TabData[i];
            eng::GameObject* obj = scene().Instantiate(
                *prefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), tab.scrollerRectTransform.Get());
            if (!obj) continue;
            // Reset after parenting, so the card starts at its parent's origin.
            obj->transform().SetLocalPosition(glm::vec3(0.0f));
            ShopItemInfo* card = obj->GetComponent<ShopItemInfo>();
            if (!card) {
                eng::Log::Error("ShopManager: the card template \"" + ItemUIPrefab +
                                "\" has no ShopItemInfo");
                scene().Destroy(obj);
                continue;
            }
            tab.ItemUIs.emplace_back(card);
            // A record without a name in this language shows its own name; the shop still
            // fills.
            const std::string* display = d.displayNames.Find(language);
            std::string shown = display ? *display : d.name;
            if (!display)
                eng::Log::Error("ShopManager: \"" + d.name + "\" has no name in " + language);
            obj->SetName(shown);
            if (card->Icon) card->Icon->SetSprite(ShopIcon(d.UI_Icon));
            // The record's own flag comes first; getData below combines it with the store.
            card->unlocked = d.unlocked;
            card->price = d.price;
            card->name = shown;
            card->index = static_cast<int>(i);
            card->tabType = type;
            card->shop = this;
            if (card->button) {
                // The listener holds handles to both the shop and the card and does nothing once
                // either is gone.
                eng::Handle<ShopManager> self = this;
                eng::Handle<ShopItemInfo> c = card;
                card->button->onClick.AddListener([self, c] {
                    if (self && c) self->RequestCard(c.Get());
                });
                // The sound has its own listener and does not depend on whether the request leads
                // to a purchase.
                card->button->onClick.AddListener([] {
                    if (SoundController* s = SoundController::Instance()) s->PlayOnClickSound();
                });
            }
            // Has to follow the index and tab type set above, since the storage key is made from
            // them. An item unlocked by its record is written as owned; for others the stored
            // state is read.
            card->getData();
        }
    }
    // The new cards have no status yet; this sets their frames, prices and names.
    Refresh_UI();
}

void ShopManager::Refresh_UI() {
    const GameData* data = Data();
    SetText(currentMoneyText, std::to_string(AppData::currentMoney()));
    GameManager* gm = GameManager::Instance();
    if (gm && gm->ui_Manager) gm->ui_Manager->RefreshCoinsUI();
    if (data) {
        SetText(extraHealthPriceText, std::to_string(data->extraHealthPrice));
        SetText(extraHealthCountText,
                std::to_string(AppData::extraHealthCount() + data->startHealthAmount));
        // A held health cannot be bought again: the button says so by its look.
        if (extraHealthBuyButton)
            extraHealthBuyButton->SetInteractable(AppData::extraHealthCount() == 0);
    }
    // Each card is first set to bought or locked from its flag, and the selection is laid over
    // that afterwards. The reverse order would wipe out the selected frame.
    for (auto& [type, tab] : shopTabs) {
        for (auto& card : tab.ItemUIs) {
            if (!card) continue;
            setItemUnlockStatus(*card,
                                card->unlocked ? shopItemStatus::bought : shopItemStatus::locked);
            card->Refresh_UI();
        }
        if (tab.ItemUIs.empty()) continue;
        int selected = tab.lastSelectedItemIndex();
        // A stored selection outside the tab (the content shrank) marks item 0.
        if (selected < 0 || selected >= static_cast<int>(tab.ItemUIs.size())) selected = 0;
        if (auto& card = tab.ItemUIs[static_cast<std::size_t>(selected)])
            setItemUnlockStatus(*card, shopItemStatus::selected);
    }
    // A refresh during a game leaves the walking hero alone; the new character is spawned at
    // the next reset.
    if (gm && !gm->gameActive()) gm->RespawnCharacter();
}

// Shows the tab whose type matches and hides the others.
void ShopManager::OpenShopTab(int tabType) {
    for (auto& [type, tab] : shopTabs)
        if (tab.TabObject) tab.TabObject->SetActive(static_cast<int>(type) == tabType);
    // The range test comes before the cast, so openTab_ keeps its last value when the number names
    // no tab.
    if (tabType >= 0 && tabType <= static_cast<int>(shopTabsTypes::Consumable))
        openTab_ = static_cast<shopTabsTypes>(tabType);
    Refresh_UI();
}

// Handles a click on a card: a locked one is bought, an owned one is selected, and the other owned
// cards lose their selected frame.
void ShopManager::onButtonClick(ShopItemInfo* info) {
    if (!info) return;
    ShopTab* tab = shopTabs.Find(info->tabType);
    if (!tab) return;
    bool failed = false;
    // The list is copied: a purchase refreshes the cards while this walks them.
    std::vector<eng::Handle<ShopItemInfo>> cards = tab->ItemUIs;
    for (auto& handle : cards) {
        ShopItemInfo* c = handle.Get();
        if (!c) continue;
        // Read at the card's own turn and not in advance, because a purchase earlier in the walk
        // has already refreshed the frames.
        shopItemStatus s = getItemUnlockStatus(*c);
        if (c == info) {
            if (s == shopItemStatus::locked) {
                if (c->TryBuy()) {
                    // TryBuy has stored the selection along with the purchase, so just the frame
                    // is left to set.
                    setItemUnlockStatus(*c, shopItemStatus::selected);
                } else {
                    // The purchase failed, so the previous selection still stands and gets its
                    // frame back, even if the walk has already passed that card.
                    int last = tab->lastSelectedItemIndex();
                    if (last >= 0 && last < static_cast<int>(tab->ItemUIs.size()) &&
                        tab->ItemUIs[static_cast<std::size_t>(last)])
                        setItemUnlockStatus(*tab->ItemUIs[static_cast<std::size_t>(last)],
                                            shopItemStatus::selected);
                    failed = true;
                }
            } else {
                // The index must be stored before the closing Refresh_UI, which reads it back to
                // decide which card is selected.
                tab->SetlastSelectedItemIndex(c->index);
                setItemUnlockStatus(*c, shopItemStatus::selected);
            }
        } else if (s != shopItemStatus::locked) {
            // Keeps the frame just restored. With card 3 selected and a failed purchase of card 1,
            // card 3 gets its frame back at card 1's turn and is skipped here when its own turn
            // comes.
            if (!(failed && c->index == tab->lastSelectedItemIndex()))
                setItemUnlockStatus(*c, shopItemStatus::bought);
        }
    }
    Refresh_UI();
}

void ShopManager::RequestCard(ShopItemInfo* info) {
    if (!info) return;
    const bool locked = getItemUnlockStatus(*info) == shopItemStatus::locked;
    // The question is asked when the purchase can go through. An owned card is selected at once,
    // and a locked one that costs too much goes straight on to be refused by TryBuy.
    if (locked && AppData::currentMoney() >= static_cast<std::int64_t>(info->price)) {
        eng::Handle<ShopManager> self = this;
        eng::Handle<ShopItemInfo> card = info;
        Ask(info->name, info->price, [self, card] {
            if (self && card) self->onButtonClick(card.Get());
        });
        return;
    }
    onButtonClick(info);
}

void ShopManager::RequestHealth() {
    const GameData* data = Data();
    // Enough coins and no held health are both needed for the question; otherwise TryBuyHealth is
    // called directly and gives the reason for refusing.
    if (data && AppData::currentMoney() >= data->extraHealthPrice &&
        AppData::extraHealthCount() == 0) {
        eng::Localization* loc = eng::Localization::Current();
        std::string what = loc && loc->HasPhrase("ExtraHealth") ? loc->Translation("ExtraHealth")
                                                                : std::string("+1");
        eng::Handle<ShopManager> self = this;
        Ask(what, data->extraHealthPrice, [self] {
            if (self) self->TryBuyHealth();
        });
        return;
    }
    TryBuyHealth();
}

void ShopManager::Ask(const std::string& what, std::int64_t price, std::function<void()> buy) {
    // Without a confirmation panel there is nowhere to ask, so the purchase runs immediately.
    if (!confirmPanel) {
        buy();
        return;
    }
    // There is one pending purchase; a new question replaces the one before it.
    pendingPurchase_ = std::move(buy);
    if (confirmText) {
        auto* lt = confirmText->gameObject().GetComponent<eng::LocalizedText>();
        // The component is added with the first question if the text lacks one, and later
        // questions find it and just change its phrase and arguments.
        if (!lt) lt = confirmText->gameObject().AddComponent<eng::LocalizedText>();
        lt->SetPhrase("BuyQuestion");
        lt->SetArgs({what, std::to_string(price)});
        lt->Refresh();
    }
    confirmPanel->SetActive(true);
}

bool ShopManager::asking() const {
    return confirmPanel && confirmPanel->activeSelf();
}

void ShopManager::ConfirmPurchase() {
    if (confirmPanel) confirmPanel->SetActive(false);
    // The action is taken out and the member cleared before it runs, so a second confirmation
    // finds nothing to buy and a question raised by the action itself is not erased. A moved-from
    // std::function has no specified content, hence the explicit null.
    auto buy = std::move(pendingPurchase_);
    pendingPurchase_ = nullptr;
    if (buy) buy();
}

void ShopManager::CancelPurchase() {
    // Dropping the action makes a later confirmation do nothing until another question is asked.
    pendingPurchase_ = nullptr;
    if (confirmPanel) confirmPanel->SetActive(false);
}

void ShopManager::TryBuyHealth() {
    const GameData* data = Data();
    if (!data) return;
    // Coins and held health are read again here, because time may have passed between the question
    // and its confirmation.
    const std::int64_t money = AppData::currentMoney();
    const int held = AppData::extraHealthCount();
    if (money < data->extraHealthPrice || held > 0) {
        // When the player both holds a health and lacks the coins, the held health is the reason
        // shown.
        ShowRefusal(held > 0 ? ExtraHealthHeldPhrase : NotEnoughCoinsPhrase);
        return;
    }
    {
        // The coins and the health are one write: a crash cannot take the coins alone.
        eng::PrefsTransaction tx;
        AppData::SetcurrentMoney(money - data->extraHealthPrice);
        AppData::SetextraHealthCount(held + 1);
        if (!tx.Commit()) {
            eng::Log::Error("ShopManager: the extra health was not stored; nothing was bought");
            Refresh_UI();
            return;
        }
    }
    // Shows the new balance and count, and disables the buy button now that a health is held.
    Refresh_UI();
    eng::Log::Info("Extra Health:" + std::to_string(AppData::extraHealthCount()));
}

// ---------------------------------------------------------------- refusal notice

void ShopManager::ShowRefusal(const std::string& phrase) {
    if (!refusalNotice) return;
    if (refusalNoticeText) {
        eng::Localization* loc = eng::Localization::Current();
        // Without a localization the phrase key itself is shown.
        refusalNoticeText->SetText(loc ? loc->Translation(phrase) : phrase);
    }
    // The earlier notice's routine is stopped first; its timer would otherwise hide the new notice
    // too soon.
    if (refusalRoutine_) StopRoutine(refusalRoutine_);
    refusalRoutine_ = StartRoutine(RefusalRoutine(), "RefusalNotice");
}

eng::Routine ShopManager::RefusalRoutine() {
    eng::GameObject* notice = refusalNotice.Get();
    if (!notice) co_return;
    // A tween left from an earlier notice would keep changing the scale set below.
    eng::Tweens::KillAll(notice);
    notice->SetActive(true);
    if (AppData::ReducedMotion()) {
        notice->transform().SetLocalScale(glm::vec3(1.0f));  // no spring with less motion
    } else {
        // Starts at 60% and springs to full size in 0.18 seconds, slightly overshooting because of
        // the OutBack ease.
        notice->transform().SetLocalScale(glm::vec3(0.6f));
        eng::Tweens::Scale(notice, 1.0f, 0.18f).SetEase(eng::Ease::OutBack);
    }
    co_await eng::WaitForSecondsRealtime{refusalNoticeDuration};
    // The handle is tested again instead of using the pointer from before the wait, since the
    // notice may have been destroyed meanwhile.
    if (refusalNotice) refusalNotice->SetActive(false);
    // Clears the reference to this finished run, so the next refusal does not try to stop it.
    refusalRoutine_.Reset();
}

}  // namespace pelko
