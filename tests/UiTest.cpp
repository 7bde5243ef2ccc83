// The interface toolkit: layout, hit-testing, clicks, scroll views, grids, fills, localized
// texts. Logic runs without a renderer; drawing checks use the headless one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/loc/Localization.h"
#include "engine/render/DrawList.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiPressEvents.h"
#include "engine/ui/UiRaycaster.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiTweens.h"

namespace {

using eng::GameObject;
using eng::PointerPhase;
using eng::Rect;
using eng::RectTransform;
using eng::UiButton;
using eng::UiCanvas;
using eng::UiElement;
using eng::UiImage;
using eng::UiPanel;

// The tolerance absorbs the rounding of float layout arithmetic; the rectangles in these tests are
// in logical pixels, so a thousandth of one is far below anything visible.
void ExpectRect(const Rect& r, const Rect& want, float tol = 1e-3f) {
    EXPECT_NEAR(r.x, want.x, tol);
    EXPECT_NEAR(r.y, want.y, tol);
    EXPECT_NEAR(r.w, want.w, tol);
    EXPECT_NEAR(r.h, want.h, tol);
}

// Places an object by its lower-left corner in the parent's rectangle (anchored lower-left).
RectTransform* PlaceAt(GameObject* obj, Rect r) {
    // The object must already have a RectTransform, as those made by CreateUi and CreateUiObject
    // do.
    auto* rt = obj->GetComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({r.x, r.y});
    // With both anchors on one point there is no stretch, so the size delta is the size itself.
    // The pivot at the lower-left corner likewise makes the anchored position that corner.
    rt->SetSizeDelta({r.w, r.h});
    return rt;
}

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        // Input state is global. It is cleared here and again in the destructor, so a press left
        // over from one test cannot reach another.
        eng::Input::Reset();
        engine.EmplaceSystem<eng::TweenManager>();
        events = &engine.EmplaceSystem<eng::UiEventSystem>();
        canvas = UiCanvas::Create(scene, "Canvas");
    }
    ~UiTest() override { eng::Input::Reset(); }

    GameObject* root() { return &canvas->gameObject(); }

    // Builds on PlaceAt, so r is relative to the parent's lower-left corner and not to the screen.
    UiPanel* Panel(GameObject* parent, const std::string& name, Rect r) {
        auto* p = eng::CreateUi<UiPanel>(*parent, name);
        p->color = eng::Rgba8(40, 60, 90);
        PlaceAt(&p->gameObject(), r);
        return p;
    }
    UiButton* Button(GameObject* parent, const std::string& name, Rect r, int* clicks = nullptr) {
        UiPanel* p = Panel(parent, name, r);
        auto* b = p->gameObject().AddComponent<UiButton>();
        // The handler keeps the bare pointer, so the counter has to live as long as the button can
        // still be clicked.
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Step();
    }
    void Tap(glm::vec2 p) {
        // The tap is only queued here; the frame that follows delivers it, so its handlers have
        // run when Tap returns. Key works the same way.
        events->SimulateTap(p);
        Frame();
    }
    void Key(SDL_Keycode k, std::uint16_t mods = 0) {
        events->SimulateKey(k, mods);
        Frame();
    }
    // A press at `from`, one move per frame to `to`, and a release there.
    void Drag(glm::vec2 from, glm::vec2 to, int steps) {
        events->SimulatePointer(PointerPhase::Down, from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            // Steps are evenly spaced and the last lands exactly on the target: from y 300 to 500
            // in 5 steps the moves go to 340, 380, 420, 460 and 500.
            events->SimulatePointer(PointerPhase::Move,
                                    from + (to - from) * (static_cast<float>(i) / steps));
            Frame();
        }
        events->SimulatePointer(PointerPhase::Up, to);
        Frame();
    }

    eng::Engine engine;
    // Bound to the engine above, so the engine has to stay declared before it.
    eng::Scene& scene = engine.GetScene();
    eng::UiEventSystem* events = nullptr;
    UiCanvas* canvas = nullptr;
};

// ---- layout ----

struct AnchorCase {
    // Inputs and expected rectangle of one layout case. The anchors are fractions of the parent's
    // rectangle, which for these cases is the whole 540 by 960 screen.
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Rect want;
};

TEST_F(UiTest, AnchorsAndPivotsPlaceRectanglesOnTheLogicalScreen) {
    // Size is the span between the anchors plus the size delta, and the pivot sits at the anchored
    // offset from the anchors. For the left column that gives width 0 + 50 and height 960 - 200 =
    // 760; its pivot lies at (30, 480), so the lower edge is 480 - 380 = 100.
    const AnchorCase cases[] = {
        {"centre default",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 100},
         {220, 430, 100, 100}},
        {"stretch to edges", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 540, 960}},
        {"stretch with 20 px margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -40},
         {20, 20, 500, 920}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {120, 60}, {10, 890, 120, 60}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {80, 40}, {450, 10, 80, 40}},
        {"top bar, full width", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, {0, 860, 540, 100}},
        {"left column", {0, 0}, {0, 1}, {0, 0.5f}, {30, 0}, {50, -200}, {30, 100, 50, 760}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = eng::CreateUiObject(*root(), c.name);
        auto* rt = o->GetComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.anchored);
        rt->SetSizeDelta(c.sizeDelta);
        // The object gets a panel because the rectangle is read through an element.
        auto* e = o->AddComponent<UiPanel>();
        canvas->LayoutNow();
        ExpectRect(e->rect(), c.want);
        // The Transform sits on the pivot, in logical pixels.
        glm::vec3 pos = o->transform().Position();
        EXPECT_NEAR(pos.x, c.want.x + c.pivot.x * c.want.w, 1e-3f);
        EXPECT_NEAR(pos.y, c.want.y + c.pivot.y * c.want.h, 1e-3f);
    }
}

TEST_F(UiTest, ChildrenLayOutInsideTheirParentsRectangle) {
    UiPanel* frame = Panel(root(), "Frame", {40, 100, 300, 400});
    GameObject* corner = eng::CreateUiObject(frame->gameObject(), "Close");
    auto* rt = corner->GetComponent<RectTransform>();
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetPivot({1, 1});
    rt->SetAnchoredPosition({-8, -8});
    rt->SetSizeDelta({32, 32});
    auto* close = corner->AddComponent<UiPanel>();
    GameObject* inner = eng::CreateUiObject(frame->gameObject(), "Inner");
    inner->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    // The first pair moves the lower-left corner, the second the upper-right one. Negative values
    // in the second pair pull that corner inwards.
    inner->GetComponent<RectTransform>()->SetOffsets({10, 10}, {-10, -50});
    auto* body = inner->AddComponent<UiPanel>();
    canvas->LayoutNow();
    // The frame's upper-right corner is (340, 500). Eight less on each axis puts the pivot at
    // (332, 492), and the 32 px size puts the lower-left corner at (300, 460).
    ExpectRect(close->rect(), {300, 460, 32, 32});
    // From the frame at (40, 100), sized 300 by 400: the corner moves in by 10 and 10, the width
    // loses 20 and the height 10 + 50.
    ExpectRect(body->rect(), {50, 110, 280, 340});

    // A tween or game code moving the Transform moves the element with it.
    frame->gameObject().transform().SetPosition({60, 120, 0});
    canvas->LayoutNow();
    ExpectRect(frame->rect(), {60, 120, 300, 400});
    // The move through the Transform is written back to the anchored position, so later layouts
    // keep it instead of returning the panel to its old place.
    EXPECT_EQ(frame->rectTransform().AnchoredPosition(), glm::vec2(60, 120));
    ExpectRect(close->rect(), {320, 480, 32, 32});
}

TEST_F(UiTest, ScaledParentsScaleRectanglesAndHits) {
    UiPanel* p = Panel(root(), "Big", {100, 100, 100, 100});
    // The pivot goes to the centre and the anchored position to (150, 150), which leaves the panel
    // where it was. Doubling then grows it evenly about that centre, from 100..200 to 50..250.
    p->rectTransform().SetPivot({0.5f, 0.5f});
    p->rectTransform().SetAnchoredPosition({150, 150});
    p->gameObject().transform().SetLocalScale({2, 2, 1});
    canvas->LayoutNow();
    ExpectRect(p->rect(), {50, 50, 200, 200});
    // This point is outside the panel at its plain size and inside it only when scaled, so the hit
    // proves that the raycast uses the scale.
    auto hits = canvas->raycaster()->Raycast({60, 60});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], p);
}

// ---- grid ----

TEST_F(UiTest, GridWithFixedColumnsPlacesCellsRowByRow) {
    UiPanel* box = Panel(root(), "Grid", {0, 0, 400, 600});
    auto* grid = box->gameObject().AddComponent<eng::UiGridLayout>();
    grid->constraint = eng::UiGridLayout::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->cellSize = {100, 50};
    grid->spacing = {10, 20};
    // Right and left padding narrow the row, the top padding pushes the first row down; with y
    // pointing up, that lowers its y.
    grid->padding = {.left = 20, .right = 20, .top = 30, .bottom = 0};
    std::vector<UiPanel*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Panel(&box->gameObject(), "c", {0, 0, 1, 1}));
    grid->LayoutNow();  // at once, no frame needed
    // The box is 600 high: less 30 of padding and 50 of cell, the first row starts at y 520. The
    // next is 20 + 50 lower, at 450. Columns are 100 + 10 apart, from 20.
    const glm::vec2 want[5] = {{20, 520}, {130, 520}, {240, 520}, {20, 450}, {130, 450}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ExpectRect(cells[static_cast<size_t>(i)]->rect(), {want[i].x, want[i].y, 100, 50});
    }
    // Inactive children leave no gap.
    cells[1]->gameObject().SetActive(false);
    grid->LayoutNow();
    // With the second cell hidden the others close up: the third moves into its place, and the
    // fifth becomes the fourth in line and opens the second row.
    ExpectRect(cells[2]->rect(), {130, 520, 100, 50});
    ExpectRect(cells[4]->rect(), {20, 450, 100, 50});
}

TEST_F(UiTest, FlexibleGridFitsColumnsToTheWidthAndCanSizeItsContainer) {
    UiPanel* box = Panel(root(), "Grid", {0, 0, 350, 100});
    // Hung from the top-left corner with its pivot there, so that when the grid changes the height
    // the box grows downwards.
    box->rectTransform().SetAnchors({0, 1}, {0, 1});
    box->rectTransform().SetPivot({0, 1});
    box->rectTransform().SetAnchoredPosition({0, 0});
    auto* grid = box->gameObject().AddComponent<eng::UiGridLayout>();
    grid->cellSize = {100, 100};
    grid->spacing = {10, 10};
    grid->fitContent = true;
    std::vector<UiPanel*> cells;
    for (int i = 0; i < 7; ++i) cells.push_back(Panel(&box->gameObject(), "c", {0, 0, 1, 1}));
    // Three columns need 320 of the 350 px, four would need 430. Seven cells in rows of three make
    // three rows, the last one holding a single cell.
    EXPECT_EQ(grid->GridSize(7, {350, 100}), glm::ivec2(3, 3));
    grid->LayoutNow();
    // Three rows of 100 with two gaps of 10; the top edge stays where it was anchored.
    ExpectRect(box->rect(), {0, 960 - 320, 350, 320});
    // The second row's lower edge is two cells and one gap below the top: 100 + 10 + 100 = 210.
    ExpectRect(cells[3]->rect(), {0, 960 - 210, 100, 100});
    ExpectRect(cells[6]->rect(), {0, 960 - 320, 100, 100});

    grid->childAlignment = eng::UiGridLayout::Alignment::UpperCenter;
    grid->LayoutNow();
    EXPECT_NEAR(cells[0]->rect().x, 15.0f, 1e-3f);  // 350 - 320 = 30 spare, half each side
}

// ---- the frame's layout pass ----

TEST_F(UiTest, AHiddenPanelIsPlacedWhenItShows) {
    UiPanel* box = Panel(root(), "Box", {40, 100, 300, 400});
    box->gameObject().SetActive(false);
    GameObject* inner = eng::CreateUiObject(box->gameObject(), "Inner");
    inner->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    inner->GetComponent<RectTransform>()->SetOffsets({10, 10}, {-10, -10});
    auto* body = inner->AddComponent<UiPanel>();
    Frame();  // placed once, as built
    ExpectRect(body->rect(), {50, 110, 280, 380});
    // Nothing draws or hits it while hidden: it is not placed again until it shows, and a
    // move made meanwhile still counts then.
    box->rectTransform().SetSizeDelta({200, 400});
    // Both changes are made while the panel is hidden, one through the RectTransform and one
    // through the Transform, so both routes have to survive until it shows.
    box->gameObject().transform().SetPosition({60, 120, 0});
    Frame();
    // Still the size from the first layout. The box is already narrower, so a pass over hidden
    // panels would have made this 180 wide.
    EXPECT_EQ(body->rectTransform().RectSize(), glm::vec2(280, 380));
    box->gameObject().SetActive(true);
    Frame();
    ExpectRect(box->rect(), {60, 120, 200, 400});
    // The inner panel keeps its 10 px margins in the moved and narrowed box: 60 + 10, 120 + 10 and
    // 200 - 20.
    ExpectRect(body->rect(), {70, 130, 180, 380});
}

TEST_F(UiTest, APanelShownDuringAFrameIsLaidOutWhenTheFrameEnds) {
    UiPanel* box = Panel(root(), "Box", {40, 100, 300, 400});
    box->gameObject().SetActive(false);
    GameObject* opener = scene.CreateObject("Opener");
    // Shows its target from inside Update, that is, while a frame is already under way and not
    // between two frames.
    struct Open : eng::Component {
        GameObject* target = nullptr;
        void Update() override { target->SetActive(true); }
    };
    opener->AddComponent<Open>()->target = &box->gameObject();
    Frame();
    // Read between frames, as tests, tools and the next frame's input do.
    ExpectRect(box->rect(), {40, 100, 300, 400});
    // Proves that the layout belongs to the frame just run. A rectangle left over from some
    // earlier pass would satisfy the check above as well.
    EXPECT_EQ(canvas->laidOutFrame(), eng::Time::FrameCount());
}

TEST_F(UiTest, AGridAddedOrRemovedLaterIsFollowed) {
    UiPanel* box = Panel(root(), "Box", {0, 0, 400, 600});
    std::vector<UiPanel*> cells;
    for (int i = 0; i < 3; ++i) cells.push_back(Panel(&box->gameObject(), "c", {5, 5, 10, 10}));
    Frame();
    // Without a grid the cells keep the place they were given. This is the state the grid then has
    // to take over.
    ExpectRect(cells[2]->rect(), {5, 5, 10, 10});

    auto* grid = box->gameObject().AddComponent<eng::UiGridLayout>();
    grid->constraint = eng::UiGridLayout::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->cellSize = {100, 50};
    Frame();
    // The third column starts after two 100 px cells and the first row lies 50 px below the top of
    // 600. No spacing or padding was set.
    ExpectRect(cells[2]->rect(), {200, 550, 100, 50});

    grid->SetEnabled(false);  // a disabled grid leaves its cells where they are
    cells[2]->rectTransform().SetAnchoredPosition({0, 0});
    Frame();
    // The grid had moved the anchors to the upper left, while the pivot from PlaceAt is still the
    // lower-left corner. So position (0, 0) puts the cell's bottom edge on the box's top edge, at
    // y 600.
    ExpectRect(cells[2]->rect(), {0, 600, 100, 50});  // still anchored to the upper left

    // Switched on again first, so that it is the removal, and not the earlier switching off, that
    // frees the cells.
    grid->SetEnabled(true);
    scene.Destroy(grid);
    Frame();  // gone at the end of this frame
    Frame();
    cells[2]->rectTransform().SetAnchors({0, 0}, {0, 0});
    cells[2]->rectTransform().SetAnchoredPosition({7, 7});
    Frame();
    // The position is the cell's own again, but the 100 by 50 size given by the grid stays:
    // removing a grid does not restore what was there before.
    ExpectRect(cells[2]->rect(), {7, 7, 100, 50});
}

TEST_F(UiTest, AnObjectThatBecomesACanvasIsAScreenOfItsOwn) {
    UiPanel* box = Panel(root(), "Box", {40, 100, 300, 400});
    Frame();
    ExpectRect(box->rect(), {40, 100, 300, 400});
    box->gameObject().AddComponent<UiCanvas>();
    Frame();
    // As a canvas the object takes the full logical screen, whatever rectangle it had as a panel
    // inside its parent.
    ExpectRect(box->localRect(), {0, 0, 540, 960});
}

TEST_F(UiTest, AButtonBuiltBetweenFramesTakesATapAtOnce) {
    int clicks = 0;
    // A frame passes before the button exists, so the last layout does not know it. The tap's own
    // frame has to place the button before it looks for what was hit.
    Frame();
    Button(root(), "Late", {100, 100, 100, 100}, &clicks);
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
}

// ---- hit-testing ----

TEST_F(UiTest, RaycastFindsTheTopmostElementUnderThePoint) {
    UiPanel* back = Panel(root(), "Back", {100, 100, 200, 200});
    UiPanel* front = Panel(root(), "Front", {150, 150, 200, 200});
    canvas->LayoutNow();
    auto* rc = canvas->raycaster();
    auto hits = rc->Raycast({200, 200});
    ASSERT_EQ(hits.size(), 2u);
    // Hits come topmost first, and of two siblings the one added later lies on top.
    EXPECT_EQ(hits[0], front);
    EXPECT_EQ(hits[1], back);
    hits = rc->Raycast({120, 120});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], back);
    EXPECT_TRUE(rc->Raycast({90, 120}).empty());  // just beside
    EXPECT_FALSE(eng::IsPointerOverUi({90, 120}));
    EXPECT_TRUE(eng::IsPointerOverUi({120, 120}));

    front->gameObject().SetActive(false);
    hits = rc->Raycast({200, 200});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], back);
    // A panel that is no raycast target is still drawn but lets the pointer through, so nothing is
    // left to hit at this point.
    back->raycastTarget = false;
    EXPECT_TRUE(rc->Raycast({200, 200}).empty());
}

TEST_F(UiTest, HigherCanvasesAreHitFirst) {
    UiCanvas* popup = UiCanvas::Create(scene, "Popup", 10);
    UiPanel* low = Panel(root(), "Low", {0, 0, 540, 960});
    auto* high = eng::CreateUi<UiPanel>(popup->gameObject(), "High");
    PlaceAt(&high->gameObject(), {100, 100, 50, 50});
    Frame();
    // Collects the hits of all canvases in one list. The popup with order 10 comes before the
    // canvas created without an order, even though the low panel covers the whole screen.
    auto hits = eng::RaycastAll({120, 120});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], high);
    EXPECT_EQ(hits[1], low);
    // Given a list, the question is limited to those raycasters. The low panel does lie under
    // (300, 300), but on another canvas, so the answer is no.
    eng::UiRaycaster* only[] = {popup->raycaster()};
    EXPECT_FALSE(eng::IsPointerOverUi({300, 300}, only));
    popup->gameObject().SetActive(false);
    EXPECT_EQ(eng::RaycastAll({120, 120}).front(), low);
}

// ---- clicks ----

TEST_F(UiTest, ATapRunsTheHandlersOnce) {
    int clicks = 0, second = 0;
    UiButton* b = Button(root(), "Start", {100, 100, 200, 80}, &clicks);
    // A second handler on the same button, to show that one tap runs each of them once and that
    // removing the listeners takes away both.
    b->onClick.AddListener([&] { ++second; });
    Frame();
    Tap({150, 130});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second, 1);
    Tap({50, 50});  // beside it
    EXPECT_EQ(clicks, 1);

    // Injected straight into Input: without a renderer the UI ends the input frame itself.
    eng::Input::InjectPointer(PointerPhase::Down, {150, 130});
    eng::Input::InjectPointer(PointerPhase::Up, {150, 130});
    // Press and release are both waiting before the first of these frames. The further frames show
    // that the input is used up and not clicked again.
    Frame(3);
    EXPECT_EQ(clicks, 2);

    b->onClick.RemoveAllListeners();
    Tap({150, 130});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(second, 2);
}

TEST_F(UiTest, ANonInteractableOrDisabledButtonRunsNothing) {
    int clicks = 0;
    UiButton* b = Button(root(), "B", {100, 100, 200, 80}, &clicks);
    Frame();
    b->SetInteractable(false);
    Tap({150, 130});
    // Click called from code is refused as well; the block is not just a matter of the pointer
    // missing the button.
    b->Click();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->state(), UiButton::State::Disabled);
    // The tint moves towards its target over several frames, so the exact comparison has to wait
    // for it to arrive.
    Frame(10);
    EXPECT_EQ(b->graphic()->tint(), b->colors.disabled);

    b->SetInteractable(true);
    // The group sits on the canvas root, well above the button, and stops it although the button
    // itself is interactable again.
    auto* group = root()->AddComponent<eng::UiGroup>();
    group->interactable = false;
    Tap({150, 130});
    EXPECT_EQ(clicks, 0);
    group->interactable = true;
    b->SetEnabled(false);
    Tap({150, 130});
    EXPECT_EQ(clicks, 0);
    b->SetEnabled(true);
    Tap({150, 130});
    // The same tap at the same point finally counts, which shows that the zeros above came from
    // the blocks and not from a tap that missed.
    EXPECT_EQ(clicks, 1);
}

// Only an enabled, non-interactable group on the button's own object or above it stops it.
TEST_F(UiTest, OnlyAGroupAboveTheButtonStopsIt) {
    int clicks = 0;
    UiPanel* panel = Panel(root(), "Panel", {0, 0, 540, 400});
    UiPanel* beside = Panel(root(), "Beside", {0, 500, 540, 400});
    UiButton* b = Button(&panel->gameObject(), "B", {100, 100, 200, 80}, &clicks);
    Frame();
    // One group placed on some object, with the setting of the group and whether it should stop
    // the button. Two of the cases sit on the button's panel yet stop nothing, because the group
    // is disabled or allows interaction.
    struct Case {
        const char* where;
        GameObject* host;
        bool interactable, enabled, blocks;
    };
    const Case cases[] = {
        {"on a panel beside it", &beside->gameObject(), false, true, false},
        {"on the button's panel", &panel->gameObject(), false, true, true},
        {"on the button itself", &b->gameObject(), false, true, true},
        {"switched off", &panel->gameObject(), false, false, false},
        {"interactable", &panel->gameObject(), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto* group = c.host->AddComponent<eng::UiGroup>();
        group->interactable = c.interactable;
        group->SetEnabled(c.enabled);
        EXPECT_EQ(b->IsInteractable(), !c.blocks);
        // The counter runs on through the cases, so each compares with its value just before the
        // tap.
        const int before = clicks;
        Tap({150, 130});
        EXPECT_EQ(clicks, before + (c.blocks ? 0 : 1));
        scene.Destroy(group);
        // The destroyed group is gone once this frame has run. Without that, one that blocks would
        // still stand above the button in the next case.
        Frame();
        EXPECT_TRUE(b->IsInteractable()) << "a destroyed group stops nothing";
    }
}

// The tinted graphic follows the button's object: a new image is tinted once the old one goes.
TEST_F(UiTest, AButtonTintsTheGraphicItHasNow) {
    UiButton* b = Button(root(), "B", {100, 100, 200, 80});
    // A disabled button has a tint of its own, so the new image can later be seen to have received
    // it.
    b->SetInteractable(false);
    Frame(10);
    GameObject& o = b->gameObject();
    UiElement* old = b->graphic();
    ASSERT_NE(old, nullptr);
    scene.Destroy(old);
    // Destruction is carried out at the end of the frame, but the button has to let go of the
    // graphic as soon as it is marked.
    EXPECT_EQ(b->graphic(), nullptr) << "going at the end of the frame, it is no longer tinted";
    Frame();
    auto* image = o.AddComponent<eng::UiImage>();
    EXPECT_EQ(b->graphic(), image);
    Frame(10);
    EXPECT_EQ(image->tint(), b->colors.disabled);
}

TEST_F(UiTest, AClickNeedsTheReleaseOverTheButton) {
    int clicks = 0;
    Button(root(), "B", {100, 100, 200, 80}, &clicks);
    Frame();
    // The release point lies outside the button, which spans 100..300 by 100..180. Pressing on it
    // is therefore not enough for a click.
    Drag({150, 130}, {400, 600}, 3);  // pressed, then slid off
    EXPECT_EQ(clicks, 0);
    events->SimulatePointer(PointerPhase::Down, {50, 50});  // pressed beside, released over it
    Frame();
    events->SimulatePointer(PointerPhase::Up, {150, 130});
    Frame();
    EXPECT_EQ(clicks, 0);
    // Both ends lie inside the button, so moving 10 px between press and release does not cancel
    // the click.
    Drag({150, 130}, {160, 135}, 2);  // a small wobble inside still clicks
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, HandlersMayHideDestroyOrClearTheButtonWhileClicking) {
    UiPanel* panel = Panel(root(), "Panel", {0, 0, 540, 960});
    int runs = 0, later = 0;
    UiButton* hide = Button(&panel->gameObject(), "Hide", {100, 100, 100, 100});
    hide->onClick.AddListener([&] {
        ++runs;
        panel->gameObject().SetActive(false);
    });
    hide->onClick.AddListener([&] { ++later; });  // still runs: hiding does not drop handlers
    UiButton* clear = Button(&panel->gameObject(), "Clear", {300, 100, 100, 100});
    // This handler empties the very list it is being called from. The button has to cope with that
    // during the click, and the handler after it must be skipped.
    clear->onClick.AddListener([&] {
        ++runs;
        clear->onClick.RemoveAllListeners();
    });
    clear->onClick.AddListener([&] { ++later; });  // removed by the first: never runs
    UiButton* kill = Button(&panel->gameObject(), "Kill", {100, 300, 100, 100});
    kill->onClick.AddListener([&] {
        ++runs;
        scene.Destroy(&panel->gameObject());
    });
    Frame();

    // The order of the taps matters: Clear leaves the panel alone, Hide switches it off but can be
    // undone, and Kill comes last because it takes the panel shared by all three with it.
    Tap({350, 150});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(later, 0);
    // The button is still there and can be hit, but has no handlers left, so the count stays.
    Tap({350, 150});
    EXPECT_EQ(runs, 1);

    Tap({150, 150});
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(later, 1);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    Tap({150, 150});  // hidden now
    EXPECT_EQ(runs, 2);

    panel->gameObject().SetActive(true);
    Frame();
    // Two taps in one frame on a button that destroys its own panel: one run.
    events->SimulateTap({150, 350});
    events->SimulateTap({150, 350});
    Frame();
    // The first tap marks the panel for destruction and the second arrives before the frame ends.
    // A panel on its way out must not take clicks any more.
    EXPECT_EQ(runs, 3);
    Tap({150, 350});
    EXPECT_EQ(runs, 3);
}

TEST_F(UiTest, PressEventsReportThePointer) {
    UiPanel* head = Panel(root(), "Head", {100, 100, 300, 300});
    auto* press = head->gameObject().AddComponent<eng::UiPressEvents>();
    std::vector<std::string> seen;
    // The handlers write to one list with the pointer's x, so the final check covers the order of
    // the events as well as the position they report.
    press->onPointerDown.AddListener(
        [&](glm::vec2 p) { seen.push_back("down " + std::to_string(int(p.x))); });
    press->onPointerUp.AddListener(
        [&](glm::vec2 p) { seen.push_back("up " + std::to_string(int(p.x))); });
    press->onPointerClick.AddListener([&](glm::vec2) { seen.push_back("click"); });
    Frame();
    Tap({200, 200});
    EXPECT_EQ(seen, (std::vector<std::string>{"down 200", "up 200", "click"}));
}

TEST_F(UiTest, ButtonLooksFollowThePointerInRealTime) {
    UiButton* b = Button(root(), "B", {100, 100, 200, 80});
    Frame();
    // With game time stopped, tint and scale can change only if the button goes by real time.
    eng::Time::SetTimeScale(0.0f);  // a paused game still animates its menus
    events->SimulatePointer(PointerPhase::Move, {150, 130});
    Frame();
    EXPECT_EQ(b->state(), UiButton::State::Highlighted);
    events->SimulatePointer(PointerPhase::Down, {150, 130});
    // Enough frames for the tint and the scale to reach their pressed values, as the tint is
    // compared exactly.
    Frame(10);
    EXPECT_EQ(b->state(), UiButton::State::Pressed);
    EXPECT_EQ(b->graphic()->tint(), b->colors.pressed);
    EXPECT_NEAR(b->visualScale(), b->pressedScale, 1e-4f);
    events->SimulatePointer(PointerPhase::Up, {150, 130});
    Frame(10);
    // After the release the pointer still rests on the button, so it goes back to highlighted and
    // not to its normal look.
    EXPECT_EQ(b->state(), UiButton::State::Highlighted);
    // The checks above are all EXPECT, which do not leave the test, so this line is reached. An
    // ASSERT added before it could leave later tests with time standing still.
    eng::Time::SetTimeScale(1.0f);
}

// ---- scroll view ----

class UiScrollTest : public UiTest {
protected:
    // A list 1200 px high in a viewport of 400, so there are 800 px to scroll. Ten items of 100 px
    // stand 120 px apart, the first ending 20 px below the content's top.
    UiScrollTest() {
        view = Panel(root(), "View", {100, 200, 300, 400});
        scroll = view->gameObject().AddComponent<eng::UiScrollView>();
        scroll->horizontal = false;
        GameObject* content = eng::CreateUiObject(view->gameObject(), "Content");
        auto* rt = content->GetComponent<RectTransform>();
        // Anchored along the top edge, with the pivot there: the content takes the viewport's
        // width and hangs down from its top, so position 0 shows the start of the list.
        rt->SetAnchors({0, 1}, {1, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetAnchoredPosition({0, 0});
        rt->SetSizeDelta({0, 1200});
        scroll->SetContent(content);
        for (int i = 0; i < 10; ++i)
            buttons.push_back(Button(content, "Item" + std::to_string(i),
                                     {10, 1200.0f - 120.0f * (i + 1), 280, 100}, &clicks));
        Frame();
    }
    // 1 is the start of the list and 0 its end. Scrolling down makes the value smaller, and
    // pulling past the top takes it above 1.
    float V() const { return scroll->verticalNormalizedPosition(); }

    UiPanel* view = nullptr;
    eng::UiScrollView* scroll = nullptr;
    std::vector<UiButton*> buttons;
    int clicks = 0;
};

TEST_F(UiScrollTest, NormalizedPositionsMapToTheContentEdges) {
    EXPECT_NEAR(V(), 1.0f, 1e-4f);  // content top at the viewport's top
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(scroll->contentBounds().y, 0.0f, 1e-3f);  // bottom edges meet
    EXPECT_NEAR(V(), 0.0f, 1e-4f);
    // Half of the 800 px puts the content's top 400 px above the viewport's top, which is at 600.
    // The first item's top edge is then expected at 600 + 400 - 20 = 980, with no layout call in
    // between.
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(V(), 0.5f, 1e-4f);
    // What the layout reports follows at once.
    EXPECT_NEAR(buttons[0]->rect().Max().y, 200 + 400 + 400 - 20, 1e-2f);
}

TEST_F(UiScrollTest, ADragScrollsAndDoesNotClickTheButtonItStartedOn) {
    int begins = 0, drags = 0, ends = 0, changes = 0;
    scroll->onBeginDrag.AddListener([&] { ++begins; });
    scroll->onDrag.AddListener([&] { ++drags; });
    scroll->onEndDrag.AddListener([&] { ++ends; });
    scroll->onValueChanged.AddListener([&](glm::vec2) { ++changes; });
    // Switched off so that the content stops with the release and its resting place can be
    // compared closely.
    scroll->inertia = false;
    const float before = V();
    Drag({200, 300}, {200, 500}, 5);  // finger up: content up, towards its end
    EXPECT_LT(V(), before);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // Five moves are made, but the drag may take one of them to be recognised, so four reports are
    // enough.
    EXPECT_GE(drags, 4);
    EXPECT_GT(changes, 0);
    // The drag began on an item of the list. Once the scroll view takes the pointer, its release
    // must not click that item.
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(scroll->isDragging());
    // Without inertia it stops at once.
    const float released = V();
    Frame(20);
    EXPECT_NEAR(V(), released, 1e-5f);
    // A tap still clicks the item under it.
    Tap({200, 300});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiScrollTest, InertiaKeepsTheContentMovingAfterRelease) {
    scroll->inertia = true;
    Drag({200, 300}, {200, 500}, 5);
    const float released = V();
    // The speed at the moment of release has to be kept, as it is what drives the content from
    // here on.
    EXPECT_GT(glm::length(scroll->velocity()), 0.0f);
    Frame(10);
    const float later = V();
    EXPECT_LT(later, released);
    Frame(600);
    // Compared with exactly zero: the speed has to be cut off in the end and not just shrink for
    // ever.
    EXPECT_EQ(scroll->velocity(), glm::vec2(0.0f));  // it comes to rest
}

TEST_F(UiScrollTest, PullingPastAnEdgeSpringsBack) {
    // The spring has to work without inertia, which covers coasting alone.
    scroll->inertia = false;
    Drag({200, 500}, {200, 300}, 5);  // pull down at the top
    // The list starts at its top, so pulling down moves it beyond the end of its range, where the
    // position goes over 1.
    EXPECT_GT(V(), 1.0f);
    Frame(120);
    EXPECT_NEAR(V(), 1.0f, 1e-3f);
}

TEST_F(UiScrollTest, TheWheelScrollsAndClippedItemsAreNotHit) {
    // The wheel goes to what lies under the pointer, so the pointer is first brought over the
    // list.
    events->SimulatePointer(PointerPhase::Move, {200, 400});
    Frame();
    events->SimulateWheel({0, -3});  // towards the user: further down the list
    Frame();
    EXPECT_LT(V(), 1.0f);
    scroll->SetVerticalNormalizedPosition(1.0f);
    canvas->LayoutNow();
    // Item 4 lies below the viewport: the point shows nothing of it.
    Rect item = buttons[4]->rect();
    // Item 4 spans y 0 to 100 and the viewport begins at 200. This is checked first, so that the
    // absence of a hit below is due to the clipping.
    ASSERT_LT(item.Center().y, 200.0f);
    for (UiElement* e : eng::RaycastAll(item.Center())) EXPECT_NE(e, buttons[4]->graphic());
}

// ---- image fill ----

double Area(const eng::DrawList& dl) {
    auto v = dl.pendingVertices();
    auto idx = dl.pendingIndices();
    double area = 0;
    // Written as i + 2 < size so that an empty list ends the loop at once; size - 2 would wrap
    // round in an unsigned type.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const auto& a = v[static_cast<size_t>(idx[i])].position;
        const auto& b = v[static_cast<size_t>(idx[i + 1])].position;
        const auto& c = v[static_cast<size_t>(idx[i + 2])].position;
        // Half the cross product of two sides is the area. The absolute value makes the winding
        // irrelevant, which the flipped y axis reverses.
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    return area;
}

// The amount fixes the area that must be covered and the box fixes where. Together they catch a
// fill of the right size at the wrong side.
struct FillCase {
    const char* name;
    UiImage::FillMethod method;
    float amount;
    UiImage::FillOrigin origin;
    Rect box;  // where every vertex must lie (logical pixels, y up)
};

TEST_F(UiTest, ImageFillsCoverTheirShare) {
    using M = UiImage::FillMethod;
    using O = UiImage::FillOrigin;
    // On a 200 px square, a quarter from the right is 50 px wide and starts at 150. A quarter turn
    // clockwise from the top is the upper-right quadrant. Three quarters touch all four sides, so
    // there the box is the full square and the area alone tells.
    const FillCase cases[] = {
        {"horizontal half", M::Horizontal, 0.5f, O::Left, {0, 0, 100, 200}},
        {"horizontal from the right", M::Horizontal, 0.25f, O::Right, {150, 0, 50, 200}},
        {"vertical from the top", M::Vertical, 0.5f, O::Top, {0, 100, 200, 100}},
        {"radial quarter, clockwise from the top",
         M::Radial360,
         0.25f,
         O::Left,
         {100, 100, 100, 100}},
        {"radial three quarters", M::Radial360, 0.75f, O::Left, {0, 0, 200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* img = eng::CreateUi<UiImage>(*root(), c.name);
        PlaceAt(&img->gameObject(), {0, 0, 200, 200});
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
        canvas->LayoutNow();
        // The logical screen as output, y flipped as the renderer has it.
        eng::DrawList dl(nullptr, eng::Affine2{1, 0, 0, -1, 0, 960}, {540, 960});
        // Soft edges would add vertices outside the box and area to the sum, so the bare shape is
        // drawn.
        dl.SetAntiAlias(false);
        img->Draw(dl, img->localRect());
        // The tolerance is a thousandth of the square's 40000 px, enough for rounding but far less
        // than any wrong share.
        EXPECT_NEAR(Area(dl), 200.0 * 200.0 * c.amount, 40.0);
        for (const auto& v : dl.pendingVertices()) {
            // The drawing matrix turned y upside down, so it is turned back before comparing with
            // a box whose y points up.
            glm::vec2 p{v.position.x, 960 - v.position.y};
            EXPECT_GE(p.x, c.box.x - 0.01f);
            EXPECT_LE(p.x, c.box.x + c.box.w + 0.01f);
            EXPECT_GE(p.y, c.box.y - 0.01f);
            EXPECT_LE(p.y, c.box.y + c.box.h + 0.01f);
        }
        scene.Destroy(&img->gameObject());
    }
}

// ---- keyboard ----

class UiKeyboardTest : public UiTest {
protected:
    UiKeyboardTest() {
        // Two rows of two, and one hidden button.
        a = Button(root(), "A", {50, 700, 150, 80}, &clicksA);
        b = Button(root(), "B", {300, 700, 150, 80}, &clicksB);
        c = Button(root(), "C", {50, 500, 150, 80}, &clicksC);
        d = Button(root(), "D", {300, 500, 150, 80}, &clicksD);
        hidden = Button(root(), "Hidden", {50, 100, 150, 80}, &clicksHidden);
        // Hidden before the first frame, to show that navigation and shortcuts pass over it. The
        // others form a two by two block; y points up, so A and B at 700 are the top row.
        hidden->gameObject().SetActive(false);
        Frame();
    }
    UiButton *a, *b, *c, *d, *hidden;
    int clicksA = 0, clicksB = 0, clicksC = 0, clicksD = 0, clicksHidden = 0;
};

TEST_F(UiKeyboardTest, TabCyclesTheVisibleButtonsInReadingOrder) {
    EXPECT_EQ(events->NavigableButtons(), (std::vector<UiButton*>{a, b, c, d}));
    std::vector<UiButton*> seen;
    // One Tab more than there are buttons: the first focuses A, the fifth has to come round to A
    // again.
    for (int i = 0; i < 5; ++i) {
        Key(SDLK_TAB);
        seen.push_back(events->focused());
    }
    EXPECT_EQ(seen, (std::vector<UiButton*>{a, b, c, d, a}));
    EXPECT_TRUE(events->focusVisible());
    Key(SDLK_TAB, KMOD_LSHIFT);
    // Shift turns the direction, and going back from the first button wraps to the last.
    EXPECT_EQ(events->focused(), d);
    // The mouse moving hides the ring.
    events->SimulatePointer(PointerPhase::Move, {10, 10});
    Frame();
    EXPECT_FALSE(events->focusVisible());
}

TEST_F(UiKeyboardTest, EnterAndSpacePressTheFocusedButtonOnce) {
    Key(SDLK_TAB);
    Key(SDLK_TAB);
    ASSERT_EQ(events->focused(), b);
    Key(SDLK_RETURN);
    EXPECT_EQ(clicksB, 1);
    EXPECT_EQ(b->state(), UiButton::State::Pressed);  // briefly
    // A key has no release that would end the pressed look, so it has to wear off by itself within
    // these frames.
    Frame(20);
    EXPECT_NE(b->state(), UiButton::State::Pressed);
    Key(SDLK_KP_ENTER);
    Key(SDLK_SPACE);
    // Return, the keypad's Enter and Space count one click each, though each press is also held on
    // screen for a while.
    EXPECT_EQ(clicksB, 3);
    EXPECT_EQ(clicksA + clicksC + clicksD, 0);
}

TEST_F(UiKeyboardTest, ArrowsMoveToTheNearestButtonThatWay) {
    Key(SDLK_TAB);
    ASSERT_EQ(events->focused(), a);
    Key(SDLK_RIGHT);
    EXPECT_EQ(events->focused(), b);
    Key(SDLK_DOWN);
    EXPECT_EQ(events->focused(), d);
    // From D the arrow goes to C in the same row, and not to A, which is just as far to the left
    // but one row up.
    Key(SDLK_LEFT);
    EXPECT_EQ(events->focused(), c);
    Key(SDLK_LEFT);  // nothing further left
    EXPECT_EQ(events->focused(), c);
    Key(SDLK_UP);
    EXPECT_EQ(events->focused(), a);
}

TEST_F(UiKeyboardTest, FocusIsDroppedWhenItsButtonDisappears) {
    Key(SDLK_TAB);
    Key(SDLK_TAB);
    ASSERT_EQ(events->focused(), b);
    b->gameObject().SetActive(false);
    Frame();
    // The focus is dropped during the frame, before any key is pressed, so a later Enter cannot
    // reach the hidden button.
    EXPECT_EQ(events->focused(), nullptr);
    Key(SDLK_RETURN);
    EXPECT_EQ(clicksB, 0);
    // That Enter clicked nothing; it took the focus up again from the first button.
    EXPECT_EQ(events->focused(), a);
    Key(SDLK_TAB);
    EXPECT_EQ(events->focused(), c);  // b is gone
}

TEST_F(UiKeyboardTest, APopUpKeepsTheButtonsUnderItOutOfReach) {
    // Covers y 400 to 900 over the full width, and with it A to D. Being covered is enough to take
    // them out of navigation; the popup itself needs no special mark.
    UiPanel* popup = Panel(root(), "Popup", {0, 400, 540, 500});
    UiButton* ok = Button(&popup->gameObject(), "Ok", {200, 50, 140, 60});
    Frame();
    EXPECT_EQ(events->NavigableButtons(), (std::vector<UiButton*>{ok}));
}

TEST_F(UiKeyboardTest, EscapeClicksTheBackButtonOfTheTopmostPanel) {
    int canvasBack = 0;
    canvas->onBack.AddListener([&] { ++canvasBack; });
    Key(SDLK_ESCAPE);
    EXPECT_EQ(canvasBack, 1);  // no back button: the canvas's own action

    d->isBackButton = true;
    // This popup ends at y 300 and leaves D, at 500, in plain view. So two back buttons are within
    // reach, and the one on the panel lying on top has to win.
    UiPanel* popup = Panel(root(), "Popup", {0, 0, 540, 300});
    int closes = 0;
    UiButton* close = Button(&popup->gameObject(), "Close", {10, 10, 60, 60}, &closes);
    close->isBackButton = true;
    Frame();
    Key(SDLK_ESCAPE);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(clicksD, 0);
    popup->gameObject().SetActive(false);
    Frame();
    Key(SDLK_ESCAPE);
    EXPECT_EQ(clicksD, 1);
    // The canvas's own action is the last resort: with a back button found, it does not run in
    // addition.
    EXPECT_EQ(canvasBack, 1);
}

TEST_F(UiKeyboardTest, ShortcutsClickVisibleInteractableButtonsOnly) {
    c->AddShortcut(SDLK_s);
    hidden->AddShortcut(SDLK_h);
    // Right is also a focus key, which makes this the case where a shortcut and navigation
    // compete.
    d->AddShortcut(SDLK_RIGHT);
    Key(SDLK_s);
    EXPECT_EQ(clicksC, 1);
    Key(SDLK_h);
    EXPECT_EQ(clicksHidden, 0);
    c->SetInteractable(false);
    Key(SDLK_s);
    EXPECT_EQ(clicksC, 1);
    // A key taken by a shortcut does not also move the focus.
    Key(SDLK_TAB);
    ASSERT_EQ(events->focused(), a);
    // B lies to the right of A and would normally take the focus. The shortcut is served first and
    // uses up the key.
    Key(SDLK_RIGHT);
    EXPECT_EQ(clicksD, 1);
    EXPECT_EQ(events->focused(), a);
    // A hidden canvas hides its shortcuts.
    canvas->SetEnabled(false);
    Key(SDLK_RIGHT);
    EXPECT_EQ(clicksD, 1);
}

TEST_F(UiKeyboardTest, FocusScrollsAButtonIntoView) {
    UiPanel* view = Panel(root(), "View", {0, 0, 540, 200});
    auto* scroll = view->gameObject().AddComponent<eng::UiScrollView>();
    scroll->horizontal = false;
    GameObject* content = eng::CreateUiObject(view->gameObject(), "Content");
    // The content's top meets the viewport's top at 200 and the rest hangs below, which puts the
    // button at y -390 to -340, out of view.
    PlaceAt(content, {0, -400, 540, 600});
    scroll->SetContent(content);
    UiButton* low = Button(content, "Low", {10, 10, 100, 50});
    Frame();
    ASSERT_LT(low->rect().Max().y, 0.0f);
    events->SetFocus(low);
    Frame();
    // The button has to be inside the viewport as a whole, so both its lower and its upper edge
    // are checked.
    EXPECT_GE(low->rect().y, -1e-3f);
    EXPECT_LE(low->rect().Max().y, 200.0f + 1e-3f);
}

// ---- localized text ----

TEST_F(UiTest, LocalizedTextsFollowTheLanguage) {
    // The labels below are never handed this object; they have to find the current localization by
    // themselves.
    eng::Localization loc;
    loc.LoadFromJson(nlohmann::ordered_json::parse(R"({
        "languages": ["Georgian", "Latin"],
        "phrases": {
            "Start": {"Georgian": {"text": "დაწყება", "font": "NotoSerifGeorgian"},
                      "Latin": {"text": "dawyeba", "font": "NotoSans"}},
            "Score": {"Georgian": "ქულა: {0}", "Latin": "qula: {0}"},
            "Title": {"Georgian": {"font": "NotoSansGeorgian"}}
        }})"));
    auto* start = eng::CreateUi<eng::UiText>(*root(), "StartLabel");
    auto* startLoc = start->gameObject().AddComponent<eng::LocalizedText>();
    startLoc->SetPhrase("Start");
    auto* score = eng::CreateUi<eng::UiText>(*root(), "ScoreLabel");
    auto* scoreLoc = score->gameObject().AddComponent<eng::LocalizedText>();
    scoreLoc->phrase = "Score";
    // Text and font come from different phrases here. "Title" carries a font but no text, so the
    // label's words still come from "Score".
    scoreLoc->fontPhrase = "Title";
    // Comes after the two plain fields: no frame runs before the texts are read, so it is this
    // call that has to bring the label up to date with them. SetPhrase does the same for loading,
    // after its format.
    scoreLoc->SetArgs({"120"});
    auto* loading = eng::CreateUi<eng::UiText>(*root(), "Loading");
    loading->SetFont("NotoSans");
    auto* loadingLoc = loading->gameObject().AddComponent<eng::LocalizedText>();
    loadingLoc->format = "{0}...";
    loadingLoc->SetPhrase("Start");

    EXPECT_EQ(start->text(), "დაწყება");
    EXPECT_EQ(start->font(), "NotoSerifGeorgian");
    EXPECT_EQ(score->text(), "ქულა: 120");
    EXPECT_EQ(score->font(), "NotoSansGeorgian");
    EXPECT_EQ(loading->text(), "დაწყება...");

    ASSERT_TRUE(loc.SetCurrentLanguage("Latin"));
    EXPECT_EQ(start->text(), "dawyeba");
    EXPECT_EQ(start->font(), "NotoSans");
    EXPECT_EQ(score->text(), "qula: 120");
    EXPECT_EQ(score->font(), "NotoSansGeorgian");  // "Title" has no Latin font: kept
    EXPECT_EQ(loading->text(), "dawyeba...");

    // A hidden text catches up when shown again.
    score->gameObject().SetActive(false);
    // The visible label changes at once. The hidden one is checked only after it is shown again,
    // when it has to pick up the new language and still have its argument.
    loc.SetCurrentLanguage("Georgian");
    EXPECT_EQ(start->text(), "დაწყება");
    score->gameObject().SetActive(true);
    EXPECT_EQ(score->text(), "ქულა: 120");
}

TEST(UiFormatTest, FormatPhraseFillsNumberedPlaceholders) {
    const std::string args[] = {"5", "x"};
    // Placeholders may be repeated, stand side by side and come in any order: {1}{0} gives x and
    // then 5.
    EXPECT_EQ(eng::FormatPhrase("{0} coins {1}{0}", args), "5 coins x5");
    // An index beyond the two arguments, a letter, empty braces and an unclosed brace are all left
    // in the text as they are, and none of them is an error.
    EXPECT_EQ(eng::FormatPhrase("{2} {a} {} {0", args), "{2} {a} {} {0");
}

// ---- tweens ----

TEST_F(UiTest, FadeTweensTheAlphaOfASubtree) {
    UiPanel* p = Panel(root(), "P", {0, 0, 100, 100});
    eng::Tweens::Fade(*p, 0.25f, 0.2f).SetEase(eng::Ease::Linear);
    // Longer than the 0.2 s of the fade, so the end value itself is checked and not a point on the
    // way.
    engine.RunSeconds(0.3f);
    EXPECT_NEAR(p->alpha(), 0.25f, 1e-4f);
    // Two loops of 0.2 s take 0.4 s: from 0.25 up to 1 and back down. The 0.5 s run covers both.
    eng::Tweens::Fade(*p, 1.0f, 0.2f).SetLoops(2, eng::LoopType::Yoyo);
    engine.RunSeconds(0.5f);
    EXPECT_NEAR(p->alpha(), 0.25f, 1e-4f);  // an even yoyo ends where it began
    // Nothing left to kill means that finished tweens are taken off the object without any help.
    EXPECT_EQ(eng::Tweens::KillAll(&p->gameObject()), 0);
}

// ---- drawing (headless renderer) ----

class UiRenderTest : public ::testing::Test {
protected:
    UiRenderTest() {
        eng::Input::Reset();
        eng::RenderOptions o;
        o.headless = true;
        o.clearColor = eng::colors::Black;
        rs = &engine.EmplaceSystem<eng::RenderSystem>(o);
        engine.EmplaceSystem<eng::TweenManager>();
        canvas = UiCanvas::Create(scene, "Canvas");
        // Unlike UiTest, this fixture adds no event system of its own; it picks up the one that is
        // current once the renderer and the canvas exist.
        events = eng::UiEventSystem::Current();
    }
    ~UiRenderTest() override { eng::Input::Reset(); }

    // Pixels (RGBA32, logical y up) matching a predicate inside a logical rectangle.
    template <typename F>
    int Count(SDL_Surface* s, Rect r, F pred) {
        // The ranges leave out their upper ends, so a fully matching 80 by 100 rectangle counts
        // exactly 8000. Nothing checks the bounds: the rectangle has to lie within the 540 by 960
        // screen.
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
                // Rows in the surface run from the top while logical y runs up, so y 0 is row 959.
                // Rows are pitch bytes apart and a pixel takes four.
                const auto* px =
                    static_cast<const Uint8*>(s->pixels) + (959 - y) * s->pitch + x * 4;
                if (pred(px)) ++n;
            }
        return n;
    }
    // Against the black clear colour any visible drawing passes, faint edges included. Red and
    // Blue ask for a nearly pure colour, so blended edge pixels do not count for them.
    static bool Lit(const Uint8* p) { return p[0] + p[1] + p[2] > 60; }
    static bool Red(const Uint8* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
    static bool Blue(const Uint8* p) { return p[2] > 200 && p[0] < 60 && p[1] < 60; }

    eng::Engine engine;
    eng::Scene& scene = engine.GetScene();
    eng::RenderSystem* rs = nullptr;
    UiCanvas* canvas = nullptr;
    eng::UiEventSystem* events = nullptr;
};

TEST_F(UiRenderTest, CanvasesDrawTheirTreesInOrder) {
    if (!rs->hasRenderer()) GTEST_SKIP() << "no headless renderer";
    auto* below = eng::CreateUi<UiPanel>(canvas->gameObject(), "Below");
    below->color = eng::colors::Red;
    PlaceAt(&below->gameObject(), {100, 100, 200, 200});
    UiCanvas* top = UiCanvas::Create(scene, "Top", 5);
    auto* over = eng::CreateUi<UiPanel>(top->gameObject(), "Over");
    over->color = eng::colors::Blue;
    PlaceAt(&over->gameObject(), {200, 100, 200, 200});
    auto* hiddenChild = eng::CreateUi<UiPanel>(below->gameObject(), "Hidden");
    PlaceAt(&hiddenChild->gameObject(), {0, 0, 50, 50});
    hiddenChild->gameObject().SetActive(false);
    // The step lays out the panels; rendering to the surface then draws them where that layout put
    // them.
    engine.Step();
    auto s = rs->RenderToSurface();
    ASSERT_TRUE(s);
    // This part belongs to the red panel alone. The two panels overlap from x 200 to 300, and the
    // next check looks there to see which one is on top.
    EXPECT_EQ(Count(s.get(), {110, 150, 80, 100}, Red), 80 * 100);
    EXPECT_EQ(Count(s.get(), {210, 150, 80, 100}, Blue), 80 * 100);  // the higher canvas
    EXPECT_EQ(Count(s.get(), {0, 0, 90, 90}, Lit), 0);
    EXPECT_EQ(Count(s.get(), {110, 110, 30, 30}, Red), 30 * 30);  // not the hidden child

    // Changing the order of a living canvas has to show in the next frame: the overlap that was
    // blue turns red.
    top->sortingOrder = -5;
    engine.Step();
    s = rs->RenderToSurface();
    EXPECT_EQ(Count(s.get(), {210, 150, 80, 100}, Red), 80 * 100);

    below->SetAlpha(0.0f);  // a faded subtree draws nothing
    engine.Step();
    s = rs->RenderToSurface();
    EXPECT_EQ(Count(s.get(), {110, 150, 80, 100}, Red), 0);
}

TEST_F(UiRenderTest, ScrollViewsClipTheirContent) {
    if (!rs->hasRenderer()) GTEST_SKIP() << "no headless renderer";
    auto* view = eng::CreateUi<UiPanel>(canvas->gameObject(), "View");
    // The viewport draws nothing of its own, so every lit pixel found below comes from the item.
    view->color = eng::colors::Clear;
    PlaceAt(&view->gameObject(), {100, 100, 200, 200});
    view->gameObject().AddComponent<eng::UiScrollView>();
    auto* item = eng::CreateUi<UiPanel>(view->gameObject(), "Item");
    item->color = eng::colors::Red;
    // Reaches 50 px beyond the viewport's left side and 150 px beyond its right one, so both sides
    // have something to cut off.
    PlaceAt(&item->gameObject(), {-50, 50, 400, 50});
    engine.Step();
    auto s = rs->RenderToSurface();
    // Inside the soft top and bottom edges: cut sharp at the viewport's sides.
    EXPECT_EQ(Count(s.get(), {100, 155, 200, 40}, Red), 200 * 40);
    // The item lies across both of these outer strips and would light them if it were not clipped.
    EXPECT_EQ(Count(s.get(), {50, 150, 50, 50}, Lit), 0);
    EXPECT_EQ(Count(s.get(), {300, 150, 50, 50}, Lit), 0);
}

TEST_F(UiRenderTest, UnchangedTextsAreNotRasterisedAgain) {
    if (!rs->hasRenderer()) GTEST_SKIP() << "no headless renderer";
    auto* t = eng::CreateUi<eng::UiText>(canvas->gameObject(), "Score");
    PlaceAt(&t->gameObject(), {20, 800, 500, 80});
    t->SetText("ქულა: 120");
    t->SetFontSize(40);
    engine.Step();
    auto s = rs->RenderToSurface();
    EXPECT_GT(Count(s.get(), {20, 800, 500, 80}, Lit), 100);
    // Taken after the first drawing, as a text may need more than one pass to begin with. From
    // here on it is only the change that matters.
    const int once = t->block().Rasterisations();
    EXPECT_GT(once, 0);
    rs->RenderToSurface();
    t->color = eng::colors::Yellow;  // a tint only
    rs->RenderToSurface();
    // Neither drawing the same text again nor giving it another colour may rasterise it anew; that
    // cost is due when the characters change.
    EXPECT_EQ(t->block().Rasterisations(), once);
    t->SetText("ქულა: 130");
    rs->RenderToSurface();
    EXPECT_GT(t->block().Rasterisations(), once);
}

TEST_F(UiRenderTest, HorizontalFillDrawsHalfTheImage) {
    if (!rs->hasRenderer()) GTEST_SKIP() << "no headless renderer";
    auto* img = eng::CreateUi<UiImage>(canvas->gameObject(), "Bar");
    img->color = eng::colors::Red;
    PlaceAt(&img->gameObject(), {100, 100, 200, 40});
    img->fillMethod = UiImage::FillMethod::Horizontal;
    img->SetFillAmount(0.5f);
    engine.Step();
    auto s = rs->RenderToSurface();
    // Half the bar, give or take the soft edge.
    const int drawn = Count(s.get(), {90, 90, 220, 60}, Lit);
    // The drawn half is 100 by 40, whose outline is 280 px long. About one pixel of soft edge
    // around it stays within the tolerance of 300.
    EXPECT_NEAR(drawn, 100 * 40, 300);
    // Kept 4 px inside the filled half on each side, clear of the soft edges, so here every pixel
    // must be solid.
    EXPECT_EQ(Count(s.get(), {104, 104, 92, 32}, Red), 92 * 32);
    EXPECT_EQ(Count(s.get(), {203, 90, 100, 60}, Lit), 0);
}

TEST_F(UiRenderTest, SimulatedTapsArriveAfterThePlatformPump) {
    int clicks = 0;
    auto* p = eng::CreateUi<UiPanel>(canvas->gameObject(), "B");
    PlaceAt(&p->gameObject(), {100, 100, 100, 100});
    p->gameObject().AddComponent<UiButton>()->onClick.AddListener([&] { ++clicks; });
    engine.Step();
    // A simulated tap has to outlast the step in which the render system collects the platform's
    // own events, and still arrive within that step. Nothing is drawn, so the test runs without a
    // renderer too.
    events->SimulateTap({150, 150});
    engine.Step();
    EXPECT_EQ(clicks, 1);
    // The further frames show that the tap is delivered once and does not stay in the queue.
    engine.RunFrames(3);
    EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

// A sheet of widgets for eyeballing: PELKO_UI_LOOK=/tmp/ui.png writes it.
TEST_F(UiRenderTest, WidgetSheetScreenshot) {
    // Without the variable the test is skipped, so ordinary runs write no picture. With it, the
    // value is used as the path of the image.
    const char* out = std::getenv("PELKO_UI_LOOK");
    if (!out) GTEST_SKIP() << "set PELKO_UI_LOOK=/path.png to write the widget sheet";
    if (!rs->hasRenderer()) GTEST_SKIP() << "no headless renderer";
    rs->SetClearColor(eng::Rgba8(24, 30, 44));
    GameObject* root = &canvas->gameObject();
    // Places a label at a fixed rectangle of its parent, middle aligned. The two helpers differ in
    // that stretchText follows its parent's size, with 12 px free at each side.
    auto text = [&](GameObject& parent, const std::string& s, Rect r, int size,
                    eng::TextHAlign h = eng::TextHAlign::Center) {
        auto* t = eng::CreateUi<eng::UiText>(parent, "Text");
        PlaceAt(&t->gameObject(), r);
        t->SetText(s);
        t->SetFontSize(size);
        t->SetAlignment(h, eng::TextVAlign::Middle);
        return t;
    };
    auto stretchText = [&](GameObject& parent, const std::string& s, int size) {
        auto* t = eng::CreateUi<eng::UiText>(parent, "Label");
        t->rectTransform().SetAnchors({0, 0}, {1, 1});
        t->rectTransform().SetOffsets({12, 0}, {-12, 0});
        t->SetText(s);
        t->SetFontSize(size);
        t->SetAlignment(eng::TextHAlign::Center, eng::TextVAlign::Middle);
        return t;
    };

    // Title bar.
    auto* title = text(*root, "პელკო", {0, 870, 540, 70}, 48);
    title->SetShadow({0, 3}, eng::Color{0, 0, 0, 0.6f});
    title->SetFont("NotoSerifGeorgian");

    // A card with a soft shadow.
    auto* card = eng::CreateUi<UiPanel>(*root, "Card");
    PlaceAt(&card->gameObject(), {30, 430, 480, 420});
    card->color = eng::Rgba8(245, 241, 232);
    card->radius = 22;
    card->shadowColor = eng::Color{0, 0, 0, 0.45f};
    card->shadowOffset = {0, -6};
    card->shadowSoftness = 14;
    auto* score =
        text(card->gameObject(), "ქულა: 120", {24, 350, 432, 50}, 34, eng::TextHAlign::Left);
    score->color = eng::Rgba8(40, 46, 60);
    // Shares its rectangle with the score: one is aligned left and the other right, so they stand
    // on one line of the card.
    auto* coins =
        text(card->gameObject(), "მონეტები: 2 450", {24, 350, 432, 50}, 26, eng::TextHAlign::Right);
    coins->color = eng::Rgba8(190, 120, 20);

    struct B {
        const char* label;
        Rect r;
    };
    const B buttons[] = {{"დაწყება", {24, 250, 200, 70}},
                         {"მაღაზია", {256, 250, 200, 70}},
                         {"გამორთული", {24, 160, 200, 70}},
                         {"პარამეტრები", {256, 160, 200, 70}}};
    // Filled in the order of the table above, so bs[2] is the button set to disabled and bs[3] the
    // fourth one.
    std::vector<UiButton*> bs;
    for (const auto& b : buttons) {
        auto* p = eng::CreateUi<UiPanel>(card->gameObject(), b.label);
        PlaceAt(&p->gameObject(), b.r);
        p->color = eng::Rgba8(46, 140, 96);
        p->radius = 16;
        p->sheen = 0.10f;
        p->shadowColor = eng::Color{0, 0, 0, 0.30f};
        p->shadowOffset = {0, -3};
        p->shadowSoftness = 6;
        auto* l = stretchText(p->gameObject(), b.label, 28);
        // Lets longer labels shrink to fit their button, down to size 14.
        l->SetBestFit(true, 14);
        bs.push_back(p->gameObject().AddComponent<UiButton>());
    }
    bs[1]->GetComponent<UiPanel>()->color = eng::Rgba8(52, 110, 190);
    bs[2]->SetInteractable(false);
    bs[3]->GetComponent<UiPanel>()->color = eng::Rgba8(200, 90, 60);

    // Progress bar and a radial timer.
    auto* track = eng::CreateUi<UiImage>(card->gameObject(), "Track");
    PlaceAt(&track->gameObject(), {24, 100, 300, 26});
    track->color = eng::Rgba8(220, 214, 200);
    track->radius = 13;
    // Same rectangle as the track and created after it, so it is drawn on top and the track shows
    // through where the bar is not filled: 0.62 of 300 px is 186. The timer and its track work the
    // same way.
    auto* bar = eng::CreateUi<UiImage>(card->gameObject(), "Bar");
    PlaceAt(&bar->gameObject(), {24, 100, 300, 26});
    bar->color = eng::Rgba8(240, 170, 40);
    bar->radius = 13;
    bar->fillMethod = UiImage::FillMethod::Horizontal;
    bar->SetFillAmount(0.62f);
    auto* dialTrack = eng::CreateUi<UiImage>(card->gameObject(), "TimerTrack");
    PlaceAt(&dialTrack->gameObject(), {370, 40, 86, 86});
    dialTrack->color = eng::Rgba8(220, 214, 200);
    // Half the side of 86, which rounds the square into a full circle.
    dialTrack->radius = 43;
    auto* dial = eng::CreateUi<UiImage>(card->gameObject(), "Timer");
    PlaceAt(&dial->gameObject(), {370, 40, 86, 86});
    dial->color = eng::Rgba8(210, 60, 60);
    dial->radius = 43;
    dial->fillMethod = UiImage::FillMethod::Radial360;
    dial->SetFillAmount(0.25f);
    auto* timeText =
        text(card->gameObject(), "00:15", {24, 30, 300, 50}, 30, eng::TextHAlign::Left);
    timeText->color = eng::Rgba8(40, 46, 60);

    // A scrolling list of icon cells.
    auto* view = eng::CreateUi<UiPanel>(*root, "List");
    PlaceAt(&view->gameObject(), {30, 60, 480, 330});
    view->color = eng::Rgba8(36, 44, 62);
    view->radius = 18;
    view->borderColor = eng::Rgba8(80, 96, 130);
    view->borderWidth = 2;
    auto* scroll = view->gameObject().AddComponent<eng::UiScrollView>();
    scroll->horizontal = false;
    GameObject* content = eng::CreateUiObject(view->gameObject(), "Content");
    auto* crt = content->GetComponent<RectTransform>();
    crt->SetAnchors({0, 1}, {1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetAnchoredPosition({0, -40});
    crt->SetSizeDelta({0, 100});
    auto* grid = content->AddComponent<eng::UiGridLayout>();
    grid->cellSize = {100, 100};
    grid->spacing = {16, 16};
    grid->padding = {.left = 20, .right = 20, .top = 16, .bottom = 16};
    grid->childAlignment = eng::UiGridLayout::Alignment::UpperCenter;
    // The grid sets the content's height, replacing the 100 given above. Inside the padding 440 px
    // are left, enough for three columns but not for the 448 of four; twelve cells make four rows,
    // 4 * 100 + 3 * 16 + 32 = 480, more than the list's 330.
    grid->fitContent = true;
    scroll->SetContent(content);
    for (int i = 0; i < 12; ++i) {
        auto* cell = eng::CreateUi<UiPanel>(*content, "Cell");
        cell->color = eng::Rgba8(58, 70, 98);
        cell->radius = 14;
        auto* icon = eng::CreateUi<UiImage>(cell->gameObject(), "Icon");
        icon->rectTransform().SetAnchors({0, 0}, {1, 1});
        icon->rectTransform().SetOffsets({18, 18}, {-18, -18});
        const eng::Color col = eng::Color{0.6f + 0.03f * i, 0.5f, 0.9f - 0.05f * i, 1.0f};
        // The drawer runs when the icon is painted, after this loop has ended, so it holds its own
        // copy of the colour.
        icon->SetDrawer([col](eng::DrawList& dl, const Rect& r) {
            dl.FillCircle(r.Center(), r.w * 0.5f, col);
            dl.FillCircle(r.Center() + glm::vec2(-r.w * 0.15f, r.h * 0.15f), r.w * 0.12f,
                          eng::Color{1, 1, 1, 0.8f});
        });
        cell->gameObject().AddComponent<UiButton>();
    }

    engine.Step();
    // Needs the step before it, as the centre is taken from the laid-out rectangle. No release
    // follows, so the picture shows this button held down.
    events->SimulatePointer(PointerPhase::Down, bs[1]->rect().Center());
    engine.Step();
    events->SetFocus(bs[0]);  // after the press, which would hide the ring
    // Gives the tints and the pressed look time to settle before the picture is taken.
    engine.RunFrames(20);
    ASSERT_TRUE(rs->Screenshot(out));
}

}  // namespace
