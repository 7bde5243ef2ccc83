/*
 * Builds the shop, the achievements and the settings as hidden full-screen covers, together with
 * the managers behind them. Each builder creates its elements, stores pointers to them in its
 * manager or settings component, and connects buttons to that component's methods; the component
 * then works on those elements. Listeners hold handles and test them, since a screen or manager
 * may be gone when a click arrives. Opening buttons are added to the start panel, so that panel
 * must already be set in the UI controller. Cards and page dots are templates, which must be
 * registered before anything asks for them by name.
 */
#include "game/scene/MetaScreens.h"

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/loc/Localization.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiPressEvents.h"
#include "engine/ui/UiScrollView.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/core/UiKit.h"
#include "game/meta/AchievementManager.h"
#include "game/meta/AchievementUI.h"
#include "game/meta/ShopItemInfo.h"
#include "game/meta/ShopManager.h"
#include "game/ui/ChangeUiElementYIfNotch.h"
#include "game/ui/CircleLayout.h"
#include "game/ui/FPSDisplay.h"
#include "game/ui/ImageChangingAnimation.h"
#include "game/ui/ScrollRectSnap.h"
#include "game/ui/Settings.h"
#include "game/ui/UIBlockDetector.h"
#include "game/ui/UIController.h"

namespace pelko {
namespace {

using kit::Place;
namespace pal = kit::palette;

// Three cards fill a page exactly: 3 * 160, two gaps of 12 and 18 of padding at each side make
// 540. Change the width together with the grid in BuildShop.
constexpr glm::vec2 kCardSize{160.0f, 232.0f};

// Keeps an element clear of a cut-out or home bar: moved by `dy` when the safe area ends above
// the bottom edge.
void ShiftIfNotch(eng::GameObject& o, float dy) {
    o.AddComponent<ChangeUiElementYIfNotch>()->Yoffset = dy;
}

// A four-pointed sparkle of the given size in the rectangle's middle.
eng::UiSprite Sparkle(float scale) {
    eng::UiSprite s;
    // The name carries the scale in hundredths, so 0.6 gives sparkle60 and the scales used here
    // get different names.
    s.name = "sparkle" + std::to_string(static_cast<int>(scale * 100));
    s.draw = [scale](eng::DrawList& dl, const eng::Rect& r) {
        glm::vec2 c = r.Center();
        // a is the distance to the tips and b to the notches between them. The eight points
        // alternate tip and notch around the centre; at scale 0 they all fall on it and no star is
        // seen.
        float a = std::min(r.w, r.h) * 0.5f * scale, b = a * 0.28f;
        std::vector<glm::vec2> star = {{c.x, c.y + a},     {c.x + b, c.y + b}, {c.x + a, c.y},
                                       {c.x + b, c.y - b}, {c.x, c.y - a},     {c.x - b, c.y - b},
                                       {c.x - a, c.y},     {c.x - b, c.y + b}};
        dl.FillPolygon(star, eng::Color{1.0f, 0.93f, 0.55f, 0.95f});
    };
    return s;
}

// An opaque full-screen panel hides what it covers while it is open: nothing under it is drawn
// or reachable by Tab, and it all comes back as it was when the panel closes.
class HideWhileOpen : public eng::Component {
public:
    // Filled by the builder after the component has been added, so it is still empty during
    // AddComponent itself.
    std::vector<eng::Handle<eng::GameObject>> covered;
    void OnEnable() override {
        hidden_.clear();
        for (auto& o : covered)
            if (o && o->activeSelf()) {
                o->SetActive(false);
                // Only what was visible is remembered. An object that was already hidden when the
                // panel opened therefore stays hidden when it closes.
                hidden_.push_back(o);
            }
    }
    void OnDisable() override {
        for (auto& o : hidden_)
            if (o) o->SetActive(true);
        // Emptied after restoring, so a second disable cannot switch on something that was hidden
        // in the meantime.
        hidden_.clear();
    }

private:
    std::vector<eng::Handle<eng::GameObject>> hidden_;
};

// The start screen's column at the right edge, under the coins: shop, achievements, settings.
Place RightColumn(int i) {
    // Buttons are 72 high and 84 apart, a gap of 12: index 0 starts 252 below the top, 1 at 336
    // and 2 at 420.
    return {{1, 1}, {1, 1}, {1, 1}, {-14, -252.0f - 84.0f * static_cast<float>(i)}, {72, 72}};
}

// Gives a template's root its rectangle, adding the transform when the object has none. All five
// values are written, so nothing of an earlier placement remains.
void ApplyPlace(eng::GameObject& o, const Place& p) {
    auto* rt = o.GetComponent<eng::RectTransform>();
    if (!rt) rt = o.AddComponent<eng::RectTransform>();
    rt->SetAnchorMin(p.anchorMin);
    rt->SetAnchorMax(p.anchorMax);
    rt->SetPivot(p.pivot);
    rt->SetAnchoredPosition(p.position);
    rt->SetSizeDelta(p.size);
}

// A picture drawn by a function into the element's rectangle.
eng::UiImage* Drawn(eng::GameObject& parent, const std::string& name, const Place& place,
                    std::function<void(eng::DrawList&, const eng::Rect&)> draw) {
    eng::UiImage* img = kit::Icon(parent, name, place, {});
    img->preserveAspect = false;
    // The function is kept and run at drawing time with the current rectangle, so it must not hold
    // references to a builder's local variables.
    img->SetDrawer(std::move(draw));
    return img;
}

// The radius is in layout units and does not follow the rectangle, so a small and a big dot can
// share the same 34 by 34 cell. The name holds the whole part of the radius and no colour: 7 and
// 12 give dot7 and dot12.
eng::UiSprite Dot(float radius, eng::Color color) {
    eng::UiSprite s;
    s.name = "dot" + std::to_string(static_cast<int>(radius));
    s.draw = [radius, color](eng::DrawList& dl, const eng::Rect& r) {
        dl.FillCircle(r.Center(), radius, color);
    };
    return s;
}

// A padlock, in the rectangle it is given.
void DrawLock(eng::DrawList& dl, const eng::Rect& r) {
    // The lock is about 1.16 w high, so w is held to 0.8 of the height to keep it inside. In a box
    // of 60 by 70, w is 56 and the lock about 65 high.
    float w = std::min(r.w, r.h * 0.8f);
    glm::vec2 c = r.Center();
    eng::Rect body = eng::Rect::FromCenter({c.x, c.y - w * 0.22f}, {w, w * 0.78f});
    eng::StrokeStyle shackle{
        .width = w * 0.16f, .join = eng::LineJoin::Round, .cap = eng::LineCap::Round};
    // The upper half circle stands on the body's top edge. The body is painted afterwards and
    // covers the lower ends of the shackle.
    dl.StrokeArc({c.x, body.y + body.h}, w * 0.3f, 0.0f, 180.0f, shackle, eng::Hex(0xd9dde3));
    dl.Line({c.x - w * 0.3f, body.y + body.h}, {c.x - w * 0.3f, body.y + body.h + w * 0.02f},
            w * 0.16f, eng::Hex(0xd9dde3));
    dl.FillRoundedRect(body, w * 0.14f, pal::Accent);
    // The keyhole is a round hole with a slot below it, drawn last so that it lies on the body.
    dl.FillCircle({c.x, body.y + body.h * 0.58f}, w * 0.1f, pal::Ink);
    dl.FillRect(eng::Rect::FromCenter({c.x, body.y + body.h * 0.36f}, {w * 0.07f, w * 0.24f}),
                pal::Ink);
}

// Registers the recipe for one shop card. The build function runs on the root of each new card and
// captures nothing, so cards share no state; what differs between items is set later through the
// pointers stored in ShopItemInfo.
void RegisterShopCard(eng::TemplateLibrary& lib) {
    eng::Template t;
    t.name = "ShopItemCard";
    t.build = [](eng::GameObject& root) {
        ApplyPlace(root, Place::Centered({0, 0}, kCardSize));
        auto* face = root.AddComponent<eng::UiPanel>();
        face->color = pal::Card;
        face->radius = 18.0f;
        face->shadowColor = eng::Color{0, 0, 0, 0.3f};
        face->shadowOffset = {0, -5};
        face->shadowSoftness = 10;
        // The button is on the root, which makes the whole card the tap area.
        auto* button = root.AddComponent<eng::UiButton>();
        auto* card = root.AddComponent<ShopItemInfo>();
        card->button = button;
        Drawn(root, "Backdrop", Place::Top(10, {140, 140}),
              [](eng::DrawList& dl, const eng::Rect& r) {
                  dl.FillRoundedRect(r, 14.0f, eng::Hex(0xd8ecff));
                  dl.FillEllipse({r.Center().x, r.y + r.h * 0.12f}, {r.w * 0.42f, r.h * 0.08f},
                                 eng::Color{0.2f, 0.35f, 0.55f, 0.18f});
              });
        card->Icon = kit::Icon(root, "Icon", Place::Top(12, {136, 136}), {});
        card->nameText =
            kit::Text(root, "NameText", Place::BottomStretch(30, 46, 8), "", 24, pal::Ink);
        card->nameText->SetWrap(false);
        card->nameText->SetBestFit(true, 12);
        card->priceText = nullptr;
        // Frames: a quiet edge for an owned card, a gold one with a tick for the selected one.
        card->normalFramme =
            Drawn(root, "NormalFrame", Place::Fill(), [](eng::DrawList& dl, const eng::Rect& r) {
                dl.StrokeRoundedRect(r, 18.0f, 3.0f, eng::Hex(0xc9d3df));
            });
        // The tick and the label are children of this frame, so showing or hiding the frame takes
        // them along.
        eng::UiImage* select =
            Drawn(root, "SelectFrame", Place::Fill(), [](eng::DrawList& dl, const eng::Rect& r) {
                dl.StrokeRoundedRect(r, 18.0f, 6.0f, pal::Accent);
            });
        card->selectFramme = select;
        // The tick's centre lies 14 inside the corner and its radius is 20, so it sticks out by 6.
        // That is less than the gap of 12 between cards.
        eng::UiImage* tick = Drawn(
            select->gameObject(), "Tick", {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-14, -14}, {40, 40}},
            [](eng::DrawList& dl, const eng::Rect& r) {
                dl.FillCircle(r.Center(), r.w * 0.5f, pal::True);
                // Drawn 1.5 further in than the disc's edge, so the 3 wide line ends at the edge
                // instead of spreading past it.
                dl.StrokeCircle(r.Center(), r.w * 0.5f - 1.5f, 3.0f, pal::White);
            });
        kit::Icon(tick->gameObject(), "Check", Place::Fill(9), "check");
        kit::Text(select->gameObject(), "SelectedLabel", Place::BottomStretch(6, 26, 8), "არჩეულია",
                  17, pal::True, "Selected");
        // Not owned: the picture dims under a padlock and the price.
        eng::UiImage* locked = kit::Icon(root, "LockedImage", Place::TopStretch(0, 160, 0), {});
        locked->preserveAspect = false;
        locked->color = eng::Color{0.05f, 0.08f, 0.14f, 0.42f};
        locked->radius = 18.0f;
        card->lockedImage = locked;
        Drawn(locked->gameObject(), "Lock", Place::Top(30, {60, 70}), DrawLock);
        eng::UiPanel* pill = kit::Panel(locked->gameObject(), "PricePill",
                                        Place::Bottom(12, {124, 42}), pal::Ink, 21.0f, false);
        kit::Icon(pill->gameObject(), "Coin", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {6, 0}, {32, 32}},
                  "coin");
        // The shift of 18 and the width of 124 - 44 = 80 put the text from 40 to 120 in the pill,
        // just right of the coin, which ends at 38.
        card->priceText =
            kit::Text(pill->gameObject(), "PriceText",
                      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {18, 0}, {-44, 0}}, "0", 24, pal::White);
        card->priceText->SetWrap(false);
        card->priceText->SetBestFit(true, 12);
    };
    lib.Register(std::move(t));
}

// A page dot is an image without a picture and a button. The pager is given the small and big dot
// pictures separately, so the template fixes only the size.
void RegisterPageDot(eng::TemplateLibrary& lib) {
    eng::Template t;
    t.name = "ShopPageDot";
    t.build = [](eng::GameObject& root) {
        ApplyPlace(root, Place::Centered({0, 0}, {34, 34}));
        auto* img = root.AddComponent<eng::UiImage>();
        img->preserveAspect = false;
        root.AddComponent<eng::UiButton>();
    };
    lib.Register(std::move(t));
}

// A page of the pager: the left edge at x, the full height of the content.
eng::GameObject* Page(eng::GameObject& content, const std::string& name, float x) {
    // Pages are 540 wide and stand side by side, so page n starts at 540 * n.
    return kit::Node(content, name, {{0, 0}, {0, 1}, {0, 0.5f}, {x, 0}, {540, 0}});
}

// Builds the shop cover and its manager and returns the cover, hidden. The pager, the purchase
// question and the refusal notice are all children of the cover, so closing the shop hides them
// too.
eng::GameObject* BuildShop(eng::GameObject& root, eng::GameObject& managers, UIController& ui,
                           GameManager& gm) {
    eng::UiPanel* cover = kit::Cover(root, "ShopPanel", eng::Hex(0x15223c));
    eng::GameObject& c = cover->gameObject();
    // The manager lives under the managers object and not on the cover, so it is not switched off
    // with the shop; the game manager keeps a pointer to it.
    auto* shop = managers.AddChild("ShopManager")->AddComponent<ShopManager>();
    gm.shopManager = shop;

    kit::Text(c, "Title", Place::Top(22, {320, 64}), "მაღაზია", 42, pal::White, "Shop")
        ->SetOutline(3, pal::Ink);
    eng::UiButton* back = kit::Button(
        c, "BackButton", {{0, 1}, {0, 1}, {0, 1}, {16, -22}, {72, 72}}, pal::Blue, {}, "back");
    back->isBackButton = true;
    eng::Handle<eng::GameObject> panel = &c;
    back->onClick.AddListener([panel] {
        if (panel) panel->SetActive(false);
    });
    eng::UiPanel* coins =
        kit::Panel(c, "CoinBalance", {{1, 1}, {1, 1}, {1, 1}, {-16, -28}, {150, 60}},
                   eng::Color{1, 1, 1, 0.92f}, 30.0f);
    kit::Icon(coins->gameObject(), "CoinIcon", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {42, 42}},
              "coin");
    shop->currentMoneyText = kit::Text(coins->gameObject(), "CurrentMoneyText",
                                       {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {88, 46}}, "0",
                                       30, pal::Ink, {}, false);
    shop->currentMoneyText->SetBestFit(true, 14);

    // The pager: one page per tab, its name and dots above it.
    eng::UiText* pageName =
        kit::Text(c, "PageName", Place::Top(92, {420, 44}), "", 30, pal::Accent);
    pageName->SetOutline(2, pal::Ink);
    eng::GameObject* dots = kit::Node(c, "Dots", Place::Top(136, {200, 30}));
    auto* dotRow = dots->AddComponent<eng::UiGridLayout>();
    dotRow->cellSize = {34, 34};
    dotRow->spacing = {10, 0};
    // A single fixed row lets the number of dots follow the number of pages while they stay
    // centred.
    dotRow->constraint = eng::UiGridLayout::Constraint::FixedRowCount;
    dotRow->constraintCount = 1;
    dotRow->childAlignment = eng::UiGridLayout::Alignment::MiddleCenter;

    // The shift and the size difference work together: the view begins 186 / 2 + 77 = 170 below
    // the top, just under the dots, which end at 166, and stops 93 - 77 = 16 above the bottom.
    eng::GameObject* view =
        kit::Node(c, "Pager", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -77}, {0, -186}});
    auto* scroll = view->AddComponent<eng::UiScrollView>();
    scroll->vertical = false;
    scroll->movementType = eng::UiScrollView::Movement::Elastic;
    // Two pages of 540. A further page needs a wider content, a tab in the manager and an entry in
    // the pager's screens.
    eng::GameObject* content =
        kit::Node(*view, "Content", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {1080, 0}});
    scroll->SetContent(content);

    // Characters.
    eng::GameObject* characters = Page(*content, "CharacterTab", 0);
    eng::GameObject* cards = kit::Node(*characters, "Cards", Place::TopStretch(6, 600, 0));
    auto* grid = cards->AddComponent<eng::UiGridLayout>();
    grid->cellSize = kCardSize;
    grid->spacing = {12, 16};
    grid->padding = {18, 18, 6, 6};
    // Three columns match the width worked out for the cards. Two rows need 6 + 232 + 16 + 232 + 6
    // = 492 of the 600 given here.
    grid->constraint = eng::UiGridLayout::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->childAlignment = eng::UiGridLayout::Alignment::UpperCenter;
    ShopManager::ShopTab characterTab;
    characterTab.tabType = shopTabsTypes::Character;
    characterTab.TabObject = characters;
    characterTab.layout = grid;
    // The cards' parent serves as both layout and scroller, because the grid component sits on
    // that same object.
    characterTab.scrollerRectTransform = cards;
    shop->shopTabs.Insert(shopTabsTypes::Character, characterTab);

    // Consumables: the extra health.
    eng::GameObject* consumables = Page(*content, "ConsumableTab", 540);
    // An empty node of no height takes the scroller's role for this tab. The offer hangs from the
    // page itself, and the tab gets no layout, since its one card is built here by hand.
    eng::GameObject* offerCards = kit::Node(*consumables, "Cards", Place::TopStretch(0, 0, 0));
    eng::UiPanel* offer =
        kit::Panel(*consumables, "ExtraHealthCard", Place::Top(20, {440, 470}), pal::Card, 28.0f);
    eng::GameObject& o = offer->gameObject();
    kit::Icon(o, "Heart", Place::Top(24, {170, 170}), "heart");
    eng::UiImage* shine = kit::Icon(o, "Shine", Place::Top(30, {54, 54}, 58), {});
    auto* twinkle = shine->gameObject().AddComponent<ImageChangingAnimation>();
    twinkle->imageToAnimate = shine;
    twinkle->Delay = 0.18f;
    // Grows and shrinks over five pictures; the two of scale 0 at the end add a pause in which no
    // sparkle is seen.
    twinkle->ImagessToDisplay = {Sparkle(0.35f), Sparkle(0.7f), Sparkle(1.0f), Sparkle(0.7f),
                                 Sparkle(0.35f), Sparkle(0.0f), Sparkle(0.0f)};
    // The number lies on the heart: the heart spans 24 to 194 and the text 70 to 150, so their
    // middles are 109 and 110.
    shop->extraHealthCountText =
        kit::Text(o, "ExtraHealthCountText", Place::Top(70, {120, 80}), "4", 58, pal::White);
    shop->extraHealthCountText->SetOutline(4, eng::Hex(0xa8311c));
    // The number is the health the next game starts with; the caption says so.
    eng::UiText* caption = kit::Text(o, "ExtraHealthCountCaption", Place::Top(146, {230, 30}),
                                     "შემდეგ თამაშში", 17, pal::White, "NextGameHealth");
    caption->SetOutline(2, eng::Hex(0xa8311c));
    caption->SetBestFit(true, 10);
    kit::Text(o, "Title", Place::TopStretch(206, 50, 20), "დამატებითი სიცოცხლე", 32, pal::Ink,
              "ExtraHealth")
        ->SetBestFit(true, 16);
    kit::Text(o, "Info", Place::TopStretch(260, 84, 30),
              "შემდეგი თამაში ერთი სიცოცხლით მეტით დაიწყება.", 22, pal::Muted, "ExtraHealthInfo")
        ->SetBestFit(true, 12);
    eng::UiButton* buy = kit::Button(o, "BuyHealthButton", Place::Bottom(26, {300, 92}), pal::True,
                                     {}, "coin", 36, "100");
    eng::Handle<ShopManager> shopHandle = shop;
    // A tap only makes a request. The manager is told to carry out a purchase by the Buy button of
    // the question panel below.
    buy->onClick.AddListener([shopHandle] {
        if (shopHandle) shopHandle->RequestHealth();
    });
    shop->extraHealthBuyButton = buy;
    // The price is the button's own label, found by a search through its children. Another text
    // added to this button could be found in its place.
    shop->extraHealthPriceText = buy->gameObject().GetComponentInChildren<eng::UiText>();
    ShopManager::ShopTab consumableTab;
    consumableTab.tabType = shopTabsTypes::Consumable;
    consumableTab.TabObject = consumables;
    consumableTab.scrollerRectTransform = offerCards;
    shop->shopTabs.Insert(shopTabsTypes::Consumable, consumableTab);

    auto* pager = view->AddComponent<ScrollRectSnap>();
    pager->scroll = scroll;
    // The order must match the pages' positions in the content, because a page number is used as
    // an index into this list: 0 is the page at x = 0, 1 the page at 540.
    pager->screens = {shopTabsTypes::Character, shopTabsTypes::Consumable};
    pager->nameText = pageName;
    // Has to be the exact name under which RegisterPageDot registers its template.
    pager->dotPrefab = "ShopPageDot";
    pager->dotParent = dots;
    pager->smallDotsSprite = Dot(7.0f, eng::Color{1, 1, 1, 0.45f});
    pager->bigDotsSprite = Dot(12.0f, pal::Accent);
    pager->snapInV = false;
    // While pages slide all of them show; the one arrived at becomes the open tab.
    eng::Handle<eng::GameObject> pages[] = {characters, consumables};
    // The array of handles is copied into the function, and the function into both listeners, so
    // they stay valid after this builder returns.
    auto showAll = [pages] {
        for (const auto& p : pages)
            if (p) p->SetActive(true);
    };
    scroll->onBeginDrag.AddListener(showAll);
    // A page can change without a drag, as when the shop's opening button calls the pager, so this
    // event shows the pages as well.
    pager->onPageChanged.AddListener([showAll](int) { showAll(); });
    eng::Handle<ScrollRectSnap> pagerHandle = pager;
    pager->onSnapped.AddListener([shopHandle, pagerHandle](int page) {
        // The number is checked before it is used as an index, because an event may name a page
        // the list does not have. For page 1 the list gives the Consumable tab, which is then
        // opened by its number.
        if (!shopHandle || !pagerHandle || page < 0 ||
            page >= static_cast<int>(pagerHandle->screens.size()))
            return;
        shopHandle->OpenShopTab(static_cast<int>(pagerHandle->screens[static_cast<size_t>(page)]));
    });

    // The notice of a refused purchase.
    eng::UiPanel* notice =
        kit::Panel(c, "RefusalNotice", Place::Bottom(40, {470, 76}), pal::False, 38.0f);
    // The notice lies over the pages and must not catch taps meant for what is behind it.
    notice->raycastTarget = false;
    shop->refusalNotice = &notice->gameObject();
    shop->refusalNoticeText =
        kit::Text(notice->gameObject(), "Text", Place::Fill(10), "", 26, pal::White);
    shop->refusalNoticeText->SetBestFit(true, 12);
    // A positive shift moves it up, away from the bottom edge.
    ShiftIfNotch(notice->gameObject(), 40.0f);
    notice->gameObject().SetActive(false);

    // The question before spending: once, by tap or by key (Enter buys, Escape does not).
    eng::UiPanel* ask = kit::Cover(c, "BuyConfirmPanel", eng::Color{0.04f, 0.06f, 0.1f, 0.8f});
    eng::UiPanel* askCard =
        kit::Panel(ask->gameObject(), "Card", Place::Centered({0, 0}, {450, 330}), pal::Card, 30);
    eng::GameObject& k = askCard->gameObject();
    kit::Icon(k, "Coin", Place::Top(22, {72, 72}), "coin");
    shop->confirmText = kit::Text(k, "Question", Place::TopStretch(102, 100, 24), "", 30, pal::Ink);
    shop->confirmText->SetBestFit(true, 16);
    // The question is shown as plain text, so characters in an inserted name are not read as
    // markup.
    shop->confirmText->SetRich(false);
    eng::UiButton* yes = kit::Button(k, "BuyButton", {{0, 0}, {0, 0}, {0, 0}, {24, 24}, {190, 88}},
                                     pal::True, "Buy", "coin", 30);
    yes->AddShortcut(SDLK_RETURN);
    yes->AddShortcut(SDLK_y);
    // The panel is not closed here; both answers go to the manager, which was given the panel and
    // so can close it.
    yes->onClick.AddListener([shopHandle] {
        if (shopHandle) shopHandle->ConfirmPurchase();
    });
    eng::UiButton* no =
        kit::Button(k, "CancelButton", {{1, 0}, {1, 0}, {1, 0}, {-24, 24}, {190, 88}}, pal::Blue,
                    "Cancel", "close", 30);
    no->isBackButton = true;
    no->AddShortcut(SDLK_n);
    no->onClick.AddListener([shopHandle] {
        if (shopHandle) shopHandle->CancelPurchase();
    });
    shop->confirmPanel = &ask->gameObject();
    ask->gameObject().SetActive(false);

    // Opened from the start screen only: a purchase there never replaces a walking hero.
    eng::GameObject* start = ui.StartTheGamePanel.Get();
    // Without a start panel the shop is still built and usable by its manager, but it gets no
    // opening button.
    if (start) {
        c.AddComponent<HideWhileOpen>()->covered.emplace_back(start);
        eng::UiButton* open =
            kit::Button(*start, "ShopButton", RightColumn(0), pal::Accent, {}, "shop");
        open->AddShortcut(SDLK_s);
        eng::Handle<eng::GameObject> shopPanel = &c;
        // The order matters. The panel is shown first, then the pager goes back to page 0, and the
        // tab is opened last, because a page change shows all pages. The shop thus opens on the
        // characters, whichever page it was left on.
        open->onClick.AddListener([shopPanel, shopHandle, pagerHandle] {
            if (!shopPanel || !shopHandle) return;
            shopPanel->SetActive(true);
            if (pagerHandle) pagerHandle->ManualHSnap(0);
            shopHandle->OpenShopTab(static_cast<int>(shopTabsTypes::Character));
        });
    }
    // Hidden only after everything has been built and connected; from here on the opening button
    // shows it.
    c.SetActive(false);
    return &c;
}

// Registers one row of the achievement list. Like the shop card, it builds empty elements and
// stores them in the component on the root, which fills them in.
void RegisterAchievementItem(eng::TemplateLibrary& lib) {
    eng::Template t;
    t.name = "AchievementListItem";
    t.build = [](eng::GameObject& root) {
        ApplyPlace(root, Place::Centered({0, 0}, {480, 112}));
        auto* face = root.AddComponent<eng::UiPanel>();
        face->color = pal::Card;
        face->radius = 20.0f;
        face->shadowColor = eng::Color{0, 0, 0, 0.3f};
        face->shadowOffset = {0, -5};
        face->shadowSoftness = 10;
        auto* item = root.AddComponent<AchievementUI>();
        item->onCLickButton = root.AddComponent<eng::UiButton>();
        item->displayImage = kit::Icon(root, "DisplayImage",
                                       {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {96, 96}}, {});
        // The text starts at 118, which is the picture's offset of 10, its width of 96 and a gap
        // of 12. The progress track below uses the same left edge.
        item->nameText =
            kit::Text(root, "NameText", {{0, 1}, {1, 1}, {0, 1}, {118, -12}, {-134, 44}}, "", 28,
                      pal::Ink, {}, false);
        item->nameText->SetWrap(false);
        item->nameText->SetBestFit(true, 14);
        eng::UiImage* track =
            kit::Icon(root, "ProgressTrack", {{0, 0}, {1, 0}, {0, 0}, {118, 22}, {-140, 24}}, {});
        track->preserveAspect = false;
        track->color = eng::Hex(0xdde3ea);
        track->radius = 12.0f;
        eng::UiImage* fill = kit::Icon(track->gameObject(), "ProgressSlider", Place::Fill(), {});
        fill->preserveAspect = false;
        fill->color = pal::True;
        fill->radius = 12.0f;
        // Progress is shown by revealing part of a full-width image, so its rectangle never has to
        // be resized.
        fill->fillMethod = eng::UiImage::FillMethod::Horizontal;
        item->progressSlider = fill;
        // Added to the track after the fill, so the figures stay readable on top of it however
        // full the bar is.
        item->progressText = kit::Text(track->gameObject(), "ProgressText", Place::Fill(), "", 18,
                                       pal::Ink, {}, false);
        item->progressText->SetRich(false);
        item->progressText->SetAlignment(eng::TextHAlign::Center, eng::TextVAlign::Middle);
        eng::UiImage* outline = Drawn(root, "SelectedOutline", Place::Fill(),
                                      [](eng::DrawList& dl, const eng::Rect& r) {
                                          dl.StrokeRoundedRect(r, 20.0f, 5.0f, pal::Accent);
                                      });
        item->selectedOutline = &outline->gameObject();
        // A new row starts unselected.
        outline->gameObject().SetActive(false);
    };
    lib.Register(std::move(t));
}

// Puts a back button on `parent` that hides `panel`. They are separate so that the button may sit
// deeper inside the panel; for the achievements both are the cover.
eng::UiButton* CloseButton(eng::GameObject& parent, eng::GameObject& panel) {
    eng::UiButton* back = kit::Button(
        parent, "BackButton", {{0, 1}, {0, 1}, {0, 1}, {16, -22}, {72, 72}}, pal::Blue, {}, "back");
    back->isBackButton = true;
    eng::Handle<eng::GameObject> handle = &panel;
    back->onClick.AddListener([handle] {
        if (handle) handle->SetActive(false);
    });
    return back;
}

// Collects the configured combo texts in the order of the game data's table. Without game data the
// list is empty, so the data must be loaded before the achievements are built.
std::vector<std::string> ComboTexts(const GameManager& gm) {
    std::vector<std::string> out;
    if (gm.gameData)
        for (const auto& [count, combo] : gm.gameData->comboData) out.push_back(combo.ComboText);
    return out;
}

// Builds the achievements cover, its manager and the unlock message. The message is a child of the
// root and not of the cover, so it can appear while the cover is closed.
eng::GameObject* BuildAchievements(eng::GameObject& root, eng::GameObject& managers,
                                   UIController& ui, GameManager& gm,
                                   const std::filesystem::path& contentDir) {
    auto* manager = managers.AddChild("AchievementManager")->AddComponent<AchievementManager>();
    // A missing or faulty file is logged and the building goes on, so the other screens do not
    // depend on it. The languages and combo texts are passed along with the records; without a
    // localization the language list is empty.
    try {
        std::vector<std::string> languages;
        if (eng::Localization* loc = eng::Localization::Current()) languages = loc->Languages();
        manager->SetAchievements(LoadAchievementsFile(contentDir / "achievements.json"), languages,
                                 ComboTexts(gm));
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("Achievements not loaded: ") + e.what());
    }

    eng::UiPanel* cover = kit::Cover(root, "AchievementsPanel", eng::Hex(0x15223c));
    eng::GameObject& c = cover->gameObject();
    kit::Text(c, "Title", Place::Top(26, {340, 64}), "მიღწევები", 42, pal::White, "Achievements")
        ->SetOutline(3, pal::Ink);
    CloseButton(c, c);
    // Three rows take 3 * 112 + 2 * 16 = 368 of the 420 given here. More rows need a taller list
    // and a lower description card.
    eng::GameObject* list = kit::Node(c, "List", Place::TopStretch(120, 420, 0));
    auto* grid = list->AddComponent<eng::UiGridLayout>();
    grid->cellSize = {480, 112};
    grid->spacing = {0, 16};
    grid->constraint = eng::UiGridLayout::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    grid->childAlignment = eng::UiGridLayout::Alignment::UpperCenter;
    manager->achievementsParentOnUI = list;
    eng::UiPanel* card = kit::Panel(c, "DescriptionCard", Place::Bottom(70, {480, 230}),
                                    eng::Color{1, 1, 1, 0.94f}, 24.0f);
    kit::Icon(card->gameObject(), "Info", Place::Top(18, {56, 56}), "info");
    // The text begins 48 + 32 = 80 below the card's top, clear of the icon, which ends at 74, and
    // stops 16 above its bottom.
    manager->description =
        kit::Text(card->gameObject(), "Description",
                  {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -32}, {-50, -96}}, "", 30, pal::Ink);
    manager->description->SetBestFit(true, 14);
    c.SetActive(false);

    // The unlock message: over everything, also during a game, and never in the pointer's way.
    // Below the top bars, so that it hides no control (the shop's back button and purse, the
    // game's hearts and pause).
    eng::UiPanel* message = kit::Panel(root, "AchievementMessage", Place::Top(112, {510, 150}),
                                       eng::Hex(0x111a28), 26.0f);
    message->raycastTarget = false;
    message->borderColor = pal::Accent;
    message->borderWidth = 4.0f;
    eng::GameObject& m = message->gameObject();
    manager->achievementMessageDisplay = &m;
    manager->achievementMessageDisplayImage =
        kit::Icon(m, "Image", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {118, 118}}, {});
    // Sparkles around the medal.
    eng::GameObject* ring = kit::Node(manager->achievementMessageDisplayImage->gameObject(),
                                      "Sparkles", Place::Centered({0, 0}, {0, 0}));
    auto* circle = ring->AddComponent<CircleLayout>();
    // The medal is 118 wide, so a radius of 62 sets the middle of each sparkle 3 outside its edge.
    circle->distanceFromPivot = 62.0f;
    circle->firstElementDirection = {1.0f, 1.0f};
    // Big and small sparkles take turns. An even number keeps this going around the circle: number
    // 5 is small and its neighbour 0 is big.
    for (int i = 0; i < 6; ++i) {
        eng::UiImage* spark =
            kit::Icon(*ring, "Sparkle" + std::to_string(i), Place::Centered({0, 0}, {18, 18}), {});
        spark->SetSprite(Sparkle(i % 2 ? 0.6f : 1.0f));
    }
    // Negative, because this element hangs from the top and has to move down.
    ShiftIfNotch(m, -36.0f);
    manager->achievementMessageDisplayLabel =
        kit::Text(m, "Label", {{0, 1}, {1, 1}, {0, 1}, {144, -12}, {-160, 40}}, "ახალი მიღწევა!",
                  26, pal::Accent, "AchievementUnlocked", false);
    manager->achievementMessageDisplayDescription =
        kit::Text(m, "Description", {{0, 0}, {1, 1}, {0, 0}, {144, 12}, {-160, -62}}, "", 22,
                  pal::White, {}, false);
    manager->achievementMessageDisplayDescription->SetBestFit(true, 12);
    // Stays hidden until the manager, which now holds all its parts, has something to announce.
    m.SetActive(false);

    if (eng::GameObject* start = ui.StartTheGamePanel.Get()) {
        c.AddComponent<HideWhileOpen>()->covered.emplace_back(start);
        eng::UiButton* open =
            kit::Button(*start, "AchievementsButton", RightColumn(1), pal::Violet, {}, "trophy");
        open->AddShortcut(SDLK_a);
        eng::Handle<eng::GameObject> panel = &c;
        eng::Handle<AchievementManager> handle = manager;
        // The refresh follows the showing of the panel. A missing manager only skips it; a missing
        // panel ends the click at once.
        open->onClick.AddListener([panel, handle] {
            if (!panel) return;
            panel->SetActive(true);
            // Progress may have grown since the list was built.
            if (handle) handle->RefreshSelection();
        });
    }
    return &c;
}

// A picture that comes from an icon file, unlike the sprites above, which are drawn by a function.
eng::UiSprite IconSprite(const std::string& icon) {
    eng::UiSprite s;
    s.name = icon;
    s.file = kit::IconPath(icon);
    return s;
}

// A switch drawn as a pill with its knob at the right (on) or the left (off).
eng::UiSprite SwitchSprite(bool on) {
    // Both states differ in the knob's side as well as in colour, so they can be told apart
    // without seeing the colour.
    eng::UiSprite s;
    s.name = on ? "switch_on" : "switch_off";
    s.draw = [on](eng::DrawList& dl, const eng::Rect& r) {
        // The height is bounded by the width too, because the pill is 1.7 times as wide as high.
        // In 76 by 60 the height is 45.6 and the pill about 77.5 wide.
        const float h = std::min(r.h, r.w * 0.6f);
        eng::Rect pill = eng::Rect::FromCenter(r.Center(), {h * 1.7f, h});
        dl.FillRoundedRect(pill, h * 0.5f, on ? pal::True : eng::Hex(0x9aa5b1));
        // The knob is 4 smaller than the pill's rounded end, and it sits at that end's centre,
        // which leaves an even rim around it.
        const float knob = h * 0.5f - 4.0f;
        const float x = on ? pill.x + pill.w - h * 0.5f : pill.x + h * 0.5f;
        dl.FillCircle({x, pill.y + h * 0.5f}, knob, pal::White);
    };
    return s;
}

// In the card: a box `y` below its top edge, `x` from the left and `right` from the right.
Place Row(float x, float y, float right, float h) {
    // Callers count y downwards and the layout upwards, hence the sign. The width is the parent's
    // less both margins: in a card 500 wide, x = 24 and right = 24 give 452.
    return {{0, 1}, {1, 1}, {0, 1}, {x, -y}, {-x - right, h}};
}

// In the card: a box of `size` with its top-left corner at (x, y) from the card's top-left.
Place At(float x, float y, glm::vec2 size) {
    // Unlike Row, the width here is fixed and does not follow the card.
    return {{0, 1}, {0, 1}, {0, 1}, {x, -y}, size};
}

eng::UiText* RowLabel(eng::GameObject& card, const std::string& name, const Place& place,
                      const std::string& text, const std::string& phrase) {
    eng::UiText* label = kit::Text(card, name, place, text, 28, pal::Ink, phrase, false);
    label->SetWrap(false);
    label->SetBestFit(true, 14);
    return label;
}

// A level's row: its name and "80 %", then - and + around a bar.
void LevelRow(eng::GameObject& card, const std::string& name, const std::string& phrase,
              const std::string& text, float y, eng::Handle<eng::UiText>& valueText,
              eng::Handle<eng::UiImage>& bar, std::function<void(int)> change,
              std::function<void(int)> setLevel) {
    // A level takes two lines: the name from y - 4 to y + 42, the controls from y + 44 to y + 100.
    // Callers must leave that much room, as the steps from 248 to 360 and on to 466 do.
    RowLabel(card, name + "Label", Row(24, y - 4, 130, 46), text, phrase);
    eng::UiText* value =
        kit::Text(card, name + "Value", {{1, 1}, {1, 1}, {1, 1}, {-24, -(y - 4)}, {110, 46}},
                  "100 %", 28, pal::Ink, {}, false);
    value->SetAlignment(eng::TextHAlign::Right, eng::TextVAlign::Middle);
    value->SetWrap(false);
    value->SetBestFit(true, 14);
    // The handle belongs to the caller, who passes a field of Settings; storing the text there
    // lets the settings update it later. The bar is handed over in the same way at the end.
    valueText = value;
    struct Step {
        const char* suffix;
        const char* phrase;
        int steps;
    };
    const Step steps[] = {{"Down", "VolumeDown", -1}, {"Up", "VolumeUp", 1}};
    for (const Step& step : steps) {
        const bool down = step.steps < 0;
        // Minus stands at the left edge and plus at the right, both 64 wide and 24 in, so the bar
        // between them can start 100 from either side.
        Place place = down ? At(24, y + 44, {64, 56})
                           : Place{{1, 1}, {1, 1}, {1, 1}, {-24, -(y + 44)}, {64, 56}};
        eng::UiButton* b = kit::Button(card, name + step.suffix, place, pal::Blue, {}, {});
        // The button has no text of its own, so the phrase is its only name for assistive output.
        b->gameObject().AddComponent<eng::UiAccessible>()->phrase = step.phrase;
        // A drawn sign: every font has a hyphen, but few a true minus as wide as the plus.
        Drawn(b->gameObject(), "Sign", Place::Centered({0, 0}, {26, 26}),
              [down](eng::DrawList& dl, const eng::Rect& r) {
                  const glm::vec2 c = r.Center();
                  const float t = r.h * 0.2f;
                  dl.FillRoundedRect(eng::Rect::FromCenter(c, {r.w, t}), t * 0.5f, pal::White);
                  // The plus is the same bar with an upright one across it.
                  if (!down)
                      dl.FillRoundedRect(eng::Rect::FromCenter(c, {t, r.h}), t * 0.5f, pal::White);
              });
        // A copy of the number, so that the listener does not refer to a loop variable which is
        // gone when the click comes.
        const int n = step.steps;
        b->onClick.AddListener([change, n] { change(n); });
    }
    // A tap or click on the bar sets the level there; the invisible strip around it is a
    // finger's height.
    eng::UiImage* hit = kit::Icon(card, name + "Bar", Row(100, y + 44, 100, 56), {});
    hit->preserveAspect = false;
    // The strip is invisible and still takes the taps, because raycastTarget is switched on
    // explicitly.
    hit->color = eng::colors::Clear;
    hit->raycastTarget = true;
    eng::Handle<eng::UiImage> hitHandle = hit;
    hit->gameObject().AddComponent<eng::UiPressEvents>()->onPointerClick.AddListener(
        [hitHandle, setLevel](glm::vec2 at) {
            if (!hitHandle) return;
            const eng::Rect r = hitHandle->rect();
            // Written this way round it turns away a width that is not a number as well, and it
            // keeps the division below from dividing by zero or less.
            if (!(r.w > 8.0f)) return;
            // The strip reaches 4 pixels past the bar at each end: those ends are 0 and 100.
            const float f = std::clamp((at.x - r.x - 4.0f) / (r.w - 8.0f), 0.0f, 1.0f);
            // Rounds to the nearest ten. With a strip 300 wide that starts at 100, a tap at 200
            // gives 96 / 292, about 0.33, and so 30; a tap at 250 gives 50.
            setLevel(static_cast<int>(std::lround(f * 10.0f)) * 10);
        });
    // The strip is 56 high and the bar 20, with 18 above and below. The margins of 4 at the ends
    // are the ones the tap calculation takes off.
    eng::UiImage* track = kit::Icon(hit->gameObject(), "Track", Row(4, 18, 4, 20), {});
    track->preserveAspect = false;
    track->color = eng::Hex(0xdde3ea);
    track->radius = 10.0f;
    eng::UiImage* fill = kit::Icon(track->gameObject(), "Fill", Place::Fill(), {});
    fill->preserveAspect = false;
    fill->color = pal::Blue;
    fill->radius = 10.0f;
    fill->fillMethod = eng::UiImage::FillMethod::Horizontal;
    bar = fill;
}

// Builds the settings cover. The Settings component sits on the cover itself, and every control
// changes a value through its methods. The fields that point at pictures and texts are filled
// while the rows are built.
eng::GameObject* BuildSettings(eng::GameObject& root, UIController& ui) {
    eng::UiPanel* cover = kit::Cover(root, "SettingsPanel", eng::Color{0.04f, 0.06f, 0.1f, 0.8f});
    eng::GameObject& c = cover->gameObject();
    eng::UiPanel* card =
        kit::Panel(c, "Card", Place::Centered({0, 0}, {500, 860}), pal::Card, 30.0f);
    eng::GameObject& k = card->gameObject();
    kit::Text(k, "Title", Place::TopStretch(18, 56, 20), "პარამეტრები", 38, pal::Ink, "Settings")
        ->SetBestFit(true, 20);
    auto* settings = c.AddComponent<Settings>();
    settings->SoundOnSprite = IconSprite("sound_on");
    settings->SoundOffdSprite = IconSprite("sound_off");
    settings->VibrationOnSprite = IconSprite("vibration_on");
    settings->VibrationOffdSprite = IconSprite("vibration_off");
    settings->SwitchOnSprite = SwitchSprite(true);
    settings->SwitchOffSprite = SwitchSprite(false);
    eng::Handle<Settings> handle = settings;
    // Turns a method of Settings into a click listener. The result holds its own copies of the
    // handle and the method pointer, so it stays valid after this function returns.
    auto call = [handle](void (Settings::*method)()) {
        return [handle, method] {
            if (handle) (handle.Get()->*method)();
        };
    };

    // The switches: an icon button and its name.
    struct Switch {
        const char* name;
        const char* phrase;
        const char* text;
        float y;
        bool drawn;  // a drawn on/off knob rather than an icon
        // The picture field and the toggle are pointers to members, so one loop can fill a
        // different field and connect a different method for each row. A new switch needs a line
        // in the table and a free y.
        eng::Handle<eng::UiImage> Settings::*image;
        void (Settings::*toggle)();
    };
    // The first two rows stand above the volume levels, the other two below the text sizes. The
    // last one ends at 672 + 72 = 744, and the close button starts at 770.
    const Switch switches[] = {
        {"SoundButton", "SoundEffects", "ხმოვანი ეფექტები", 84, false, &Settings::SoundImage,
         &Settings::SoundToggle},
        {"VibrationButton", "Vibration", "ვიბრაცია", 164, false, &Settings::vibrationImage,
         &Settings::VibrationToggle},
        {"ReducedMotionButton", "ReducedMotion", "ნაკლები მოძრაობა", 592, true,
         &Settings::reducedMotionImage, &Settings::ReducedMotionToggle},
        {"HighContrastButton", "HighContrast", "მაღალი კონტრასტი", 672, true,
         &Settings::highContrastImage, &Settings::HighContrastToggle},
    };
    for (const Switch& row : switches) {
        // A drawn switch needs a wider button than a square icon. The label follows 16 after it:
        // 24 + 88 + 16 = 128, or 24 + 72 + 16 = 112.
        eng::UiButton* b = kit::Button(k, row.name, At(24, row.y, {row.drawn ? 88.0f : 72.0f, 72}),
                                       row.drawn ? eng::Hex(0xe8edf3) : pal::Blue, {}, {});
        b->gameObject().AddComponent<eng::UiAccessible>()->phrase = row.phrase;
        eng::UiImage* img = kit::Icon(b->gameObject(), "Icon", Place::Fill(row.drawn ? 6 : 12), {});
        // The pill is wider than high, so it is given the whole rectangle, while the icons keep
        // their proportions.
        if (row.drawn) img->preserveAspect = false;
        RowLabel(k, std::string(row.name) + "Label", Row(row.drawn ? 128 : 112, row.y, 24, 72),
                 row.text, row.phrase);
        (settings->*row.image) = img;
        b->onClick.AddListener(call(row.toggle));
    }

    // The two functions differ in what they take: the buttons send a step of -1 or 1, the bar a
    // level from 0 to 100 in tens.
    LevelRow(
        k, "MusicVolume", "MusicVolume", "მუსიკის ხმა", 248, settings->musicLevelText,
        settings->musicLevelBar,
        [handle](int n) {
            if (handle) handle->ChangeMusicVolume(n);
        },
        [handle](int percent) {
            if (handle) handle->SetMusicVolume(percent);
        });
    LevelRow(
        k, "EffectsVolume", "EffectsVolume", "ეფექტების ხმა", 360, settings->effectsLevelText,
        settings->effectsLevelBar,
        [handle](int n) {
            if (handle) handle->ChangeEffectsVolume(n);
        },
        [handle](int percent) {
            if (handle) handle->SetEffectsVolume(percent);
        });

    RowLabel(k, "TextSizeLabel", Row(24, 466, 24, 46), "ტექსტის ზომა", "TextSize");
    float x = 24;
    // Buttons are 140 wide and 156 apart, so three of them end at 476 and leave the same margin of
    // 24 at the right. A fourth would not fit in this line.
    for (int size : AppData::kTextSizes) {
        const std::string text = std::to_string(size) + " %";
        eng::UiButton* b = kit::Button(k, "TextSize" + std::to_string(size), At(x, 516, {140, 60}),
                                       settings->textSizeOtherColor, {}, {}, 28, text);
        // The label is dark and has no shadow, to be readable on the pale button.
        if (auto* label = b->gameObject().GetComponentInChildren<eng::UiText>()) {
            label->color = pal::Ink;
            label->SetShadow({0, 0});
        }
        // Added in the order of AppData::kTextSizes, so entry i belongs to size i; keep the two in
        // step.
        settings->textSizeButtons.emplace_back(b->gameObject().GetComponent<eng::UiPanel>());
        b->onClick.AddListener([handle, size] {
            if (handle) handle->SetTextSize(size);
        });
        x += 156;
    }
    // Comes after all rows, because a picture, level or size button added later would miss this
    // refresh and keep its starting look, such as the text "100 %".
    settings->Refresh_UI();

    eng::UiButton* close = kit::Button(k, "CloseButton", Place::Bottom(20, {220, 70}), pal::Blue,
                                       "Close", "close", 26);
    close->isBackButton = true;
    eng::Handle<eng::GameObject> panel = &c;
    close->onClick.AddListener([panel] {
        if (panel) panel->SetActive(false);
    });
    // The start panel is not hidden here, unlike with the shop and the achievements: this cover is
    // partly transparent and the start screen shows through behind the card.
    if (eng::GameObject* start = ui.StartTheGamePanel.Get()) {
        eng::UiButton* open =
            kit::Button(*start, "SettingsButton", RightColumn(2), pal::Blue, {}, "settings");
        open->onClick.AddListener([panel] {
            if (panel) panel->SetActive(true);
        });
    }
    c.SetActive(false);
    return &c;
}

}  // namespace

// Has to run before a shop card, a page dot or an achievement row is created, since each of them
// is looked up by its template name.
void RegisterMetaTemplates(eng::TemplateLibrary& lib) {
    RegisterShopCard(lib);
    RegisterPageDot(lib);
    RegisterAchievementItem(lib);
}

// Builds the three covers and returns them in the order shop, achievements, settings, all of them
// hidden. The game manager's data and the start panel are read during this call, so both have to
// be set beforehand. The objects belong to the scene; the pointers returned are plain ones.
std::vector<eng::GameObject*> BuildMetaScreens(eng::GameObject& root, eng::GameObject& managers,
                                               UIController& ui, GameManager& gm,
                                               const std::filesystem::path& contentDir) {
    std::vector<eng::GameObject*> covers;
    covers.push_back(BuildShop(root, managers, ui, gm));
    covers.push_back(BuildAchievements(root, managers, ui, gm, contentDir));
    covers.push_back(BuildSettings(root, ui));
    managers.AddChild("UIBlockDetector")->AddComponent<UIBlockDetector>();
    // The frame-time read-out, over everything.
    eng::UiCanvas* fpsCanvas = eng::UiCanvas::Create(root.scene(), "FPSCanvas", 1000);
    fpsCanvas->sortingLayer = 1000;
    // The component is on the canvas and not on the label, so hiding the label does not switch it
    // off.
    auto* fps = fpsCanvas->gameObject().AddComponent<FPSDisplay>();
    fps->label = kit::Text(fpsCanvas->gameObject(), "FPSText", Place::Top(25, {540, 19}), "", 19,
                           eng::Color{0, 1, 0, 1}, {}, false);
    fps->label->SetShadow({1, -1}, eng::Color{0, 0, 0, 0.6f});
    // Screenshots and tests draw headless: the read-out stays out of them unless asked for.
    eng::RenderSystem* render = eng::RenderSystem::Current();
    // With no render system at all the read-out is treated as in a headless run.
    fps->hideInBuild = !render || render->headless();
    fps->label->gameObject().SetActive(false);
    return covers;
}

}  // namespace pelko
