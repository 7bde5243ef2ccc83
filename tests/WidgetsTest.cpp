// The settings switches and the small interface widgets: the tab pager's snapping, the picture
// animator, the circle layout, the notch shift, the hit test and the frame-time read-out.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Letterbox.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"
#include "game/scene/MetaScreens.h"
#include "game/ui/ChangeUiElementYIfNotch.h"
#include "game/ui/CircleLayout.h"
#include "game/ui/FPSDisplay.h"
#include "game/ui/ImageChangingAnimation.h"
#include "game/ui/ScrollRectSnap.h"
#include "game/ui/Settings.h"
#include "game/ui/UIBlockDetector.h"
#include "tests/support/TempDir.h"

namespace {

using pelko::shopTabsTypes;

// Each test gets its own engine with a fixed frame time of a sixtieth of a second, so a count of
// frames is also a length of time: Frames(30) is half a second and Frames(120) is two. The canvas
// is the parent of what the tests build.
class WidgetsTest : public ::testing::Test {
protected:
    WidgetsTest() {
        eng::EngineOptions o;
        o.fixedFrameTime = 1.0f / 60.0f;
        engine = std::make_unique<eng::Engine>(o);
        pelko::RegisterMetaTemplates(engine->Templates());
        canvas = eng::UiCanvas::Create(engine->GetScene(), "Canvas");
    }
    eng::GameObject& Root() { return canvas->gameObject(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step();
    }

    std::unique_ptr<eng::Engine> engine;
    // Points into the scene of `engine`, so it is of use only while that engine lives.
    eng::UiCanvas* canvas = nullptr;
};

// A pager of `pages` pages of 540 pixels.
struct Pager {
    eng::UiScrollView* scroll = nullptr;
    pelko::ScrollRectSnap* snap = nullptr;
};

// Builds the view, its content and the snap component by hand. On a view 540 wide, three pages
// make the content 1620 wide and leave 1080 to scroll, so the pages rest at 0, 540/1080 = 0.5 and
// 1.
Pager MakePager(eng::GameObject& root, int pages) {
    eng::GameObject* view = eng::CreateUiObject(root, "View");
    auto* rt = view->GetComponent<eng::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    Pager p;
    p.scroll = view->AddComponent<eng::UiScrollView>();
    p.scroll->vertical = false;
    eng::GameObject* content = eng::CreateUiObject(*view, "Content");
    auto* crt = content->GetComponent<eng::RectTransform>();
    // Anchored to the left edge over the full height with the pivot on the left, so a wider
    // content grows to the right and page 0 stays at position 0.
    crt->SetAnchors({0, 0}, {0, 1});
    crt->SetPivot({0, 0.5f});
    crt->SetSizeDelta({540.0f * static_cast<float>(pages), 0});
    p.scroll->SetContent(content);
    eng::GameObject* dots = eng::CreateUiObject(root, "Dots");
    p.snap = view->AddComponent<pelko::ScrollRectSnap>();
    p.snap->scroll = p.scroll;
    // One entry for each page, the two tab types by turns: three pages give Character, Consumable,
    // Character.
    for (int i = 0; i < pages; ++i)
        p.snap->screens.push_back(i % 2 ? shopTabsTypes::Consumable : shopTabsTypes::Character);
    p.snap->dotPrefab = "ShopPageDot";
    p.snap->dotParent = dots;
    p.snap->bigDotsSprite.name = "big";
    p.snap->smallDotsSprite.name = "small";
    p.snap->snapInV = false;
    return p;
}

TEST_F(WidgetsTest, ThePagerSnapsToTheNearestPageAndAHalfWayGoesLower) {
    Pager p = MakePager(Root(), 3);
    // MakePager fills the snap fields after AddComponent, so frames have to run before the points
    // and dots can be read.
    Frames(2);
    ASSERT_EQ(p.snap->points, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    ASSERT_EQ(p.snap->dots.size(), 3u);
    // With points at 0, 0.5 and 1 the borders lie at 0.25 and 0.75. A release at 0.74 is 0.24 from
    // the middle page and 0.26 from the last, so it goes back; exactly 0.25 is a tie and goes to
    // the lower page, while 0.2501 already goes up.
    struct Case {
        float released, snapped;
    } cases[] = {{0.74f, 0.5f}, {0.76f, 1.0f}, {0.25f, 0.0f}, {0.2501f, 0.5f}};
    for (const Case& c : cases) {
        p.scroll->SetHorizontalNormalizedPosition(c.released);
        p.snap->OnEndDrag();
        // The target is known as soon as the drag ends. The scroll position follows over the next
        // frames, and two seconds must be enough to arrive and clear LerpH.
        EXPECT_EQ(p.snap->targetH, c.snapped) << c.released;
        Frames(120);
        EXPECT_FALSE(p.snap->LerpH);
        EXPECT_NEAR(p.scroll->horizontalNormalizedPosition(), c.snapped, 1e-4f) << c.released;
    }
    // The tie rule again on the bare search: the lower index wins, and an empty list gives -1
    // instead of an index.
    EXPECT_EQ(pelko::ScrollRectSnap::FindNearest(0.5f, {0.0f, 1.0f}), 0);
    EXPECT_EQ(pelko::ScrollRectSnap::FindNearest(0.5f, {}), -1);
}

TEST_F(WidgetsTest, ADotTapShowsItsPageAtOnceAndSnapsThere) {
    Pager p = MakePager(Root(), 3);
    Frames(2);
    // Starts at a value that is no page, so the check below passes only if the listener was
    // called.
    int arrived = -1;
    p.snap->onSnapped.AddListener([&](int page) { arrived = page; });
    p.snap->dots[2]->gameObject().GetComponent<eng::UiButton>()->Click();
    // Checked before a frame runs: the dots change with the tap itself, while the scroll is still
    // to move.
    EXPECT_EQ(p.snap->dots[2]->sprite().name, "big");
    EXPECT_EQ(p.snap->dots[0]->sprite().name, "small");
    EXPECT_TRUE(p.snap->LerpH);
    Frames(120);
    EXPECT_EQ(arrived, 2);
    EXPECT_NEAR(p.scroll->horizontalNormalizedPosition(), 1.0f, 1e-4f);
}

TEST_F(WidgetsTest, APagerOfOnePageStaysAndOfNonePagesDoesNothing) {
    // Points lie 1/(pages - 1) apart, which would divide by zero for one page and turn negative
    // for none, so the step has to stay 0 in both cases.
    for (int pages : {1, 0}) {
        Pager p = MakePager(Root(), pages);
        Frames(2);
        EXPECT_EQ(p.snap->stepSize, 0.0f);
        p.snap->OnEndDrag();
        p.snap->ManualHSnap(0);
        Frames(5);
        EXPECT_EQ(p.snap->points.size(), static_cast<std::size_t>(pages));
        // NaN is the one float value that does not equal itself, so comparing the position with
        // itself fails just when it is NaN.
        EXPECT_EQ(p.scroll->horizontalNormalizedPosition(),
                  p.scroll->horizontalNormalizedPosition());  // a number, not NaN
    }
}

TEST_F(WidgetsTest, ThePictureAnimatorCyclesFromTheFirstAndEmptyDoesNothing) {
    auto* img = eng::CreateUi<eng::UiImage>(Root(), "Image");
    // Switched off before the component is added, so that it is first enabled with its delay and
    // pictures already in place.
    img->gameObject().SetActive(false);
    auto* anim = img->gameObject().AddComponent<pelko::ImageChangingAnimation>();
    anim->imageToAnimate = img;
    anim->Delay = 0.5f;
    for (const char* n : {"a", "b", "c"}) {
        eng::UiSprite s;
        s.name = n;
        anim->ImagessToDisplay.push_back(s);
    }
    img->gameObject().SetActive(true);
    std::string seen;
    // A delay of 0.5 is 30 frames, so four pictures take 120 frames, with two to spare.
    for (int i = 0; i < 4 * 30 + 2; ++i) {
        engine->Step();
        // Notes a picture only when it differs from the last one noted. Comparing last letters is
        // enough because the names are single letters.
        if (seen.empty() || seen.back() != img->sprite().name.back()) seen += img->sprite().name;
    }
    // The fourth letter shows the wrap back to the first picture. What the spare frames may add
    // after it is cut off.
    EXPECT_EQ(seen.substr(0, 4), "abca");
    // Enabled again: from the first picture.
    img->gameObject().SetActive(false);
    img->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(img->sprite().name, "a");
    // With no pictures there is nothing to index, and the image must keep the one it had.
    anim->ImagessToDisplay.clear();
    img->gameObject().SetActive(false);
    img->gameObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(img->sprite().name, "a");
}

TEST_F(WidgetsTest, TheCircleLayoutPlacesChildrenAtEqualAnglesAndFollowsTheirCount) {
    eng::GameObject* ring = eng::CreateUiObject(Root(), "Ring");
    auto* circle = ring->AddComponent<pelko::CircleLayout>();
    circle->distanceFromPivot = 100.0f;
    for (int i = 0; i < 4; ++i) eng::CreateUiObject(*ring, "Child");
    Frames(1);
    // Reads the position from the child list afresh at each call, so it also serves after the
    // fifth child is added.
    auto at = [&](int i) {
        return ring->transform()
            .Children()[static_cast<std::size_t>(i)]
            ->gameObject()
            .GetComponent<eng::RectTransform>()
            ->AnchoredPosition();
    };
    // Counter-clockwise from up: up, left, down, right.
    const glm::vec2 expected[] = {{0, 100}, {-100, 0}, {0, -100}, {100, 0}};
    // The sine and cosine of a right angle in floats are not exactly 0 and 1, hence the tolerance.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(at(i).x, expected[i].x, 1e-3f);
        EXPECT_NEAR(at(i).y, expected[i].y, 1e-3f);
    }
    eng::CreateUiObject(*ring, "Fifth");
    Frames(1);
    // Five children stand 360/5 = 72 degrees apart, so child 1 moves from (-100, 0) to about
    // (-95.1, 30.9).
    const float a = 72.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(at(1).x, -100.0f * std::sin(a), 1e-3f);
    EXPECT_NEAR(at(1).y, 100.0f * std::cos(a), 1e-3f);
    // The other direction mirrors x, and child 1 lands at about +95.1. ReArrange applies it at
    // once, without a frame.
    circle->direction = pelko::CircleLayout::Direction::Left;
    circle->ReArrange();
    EXPECT_NEAR(at(1).x, 100.0f * std::sin(a), 1e-3f);
}

TEST_F(WidgetsTest, TheNotchShiftMovesOnlyWhenTheSafeAreaLeavesTheBottom) {
    // The top inset is 44 in both passes, so the bottom one alone decides. With 34 there, y goes
    // from 10 to 50: the whole Yoffset of 40 is added, not the inset.
    for (float bottom : {0.0f, 34.0f}) {
        eng::Screen::SetSafeInsets(44.0f, bottom);
        eng::GameObject* o = eng::CreateUiObject(Root(), "Element");
        o->GetComponent<eng::RectTransform>()->SetAnchoredPosition({5, 10});
        o->AddComponent<pelko::ChangeUiElementYIfNotch>()->Yoffset = 40.0f;
        Frames(1);
        EXPECT_EQ(o->GetComponent<eng::RectTransform>()->AnchoredPosition().y,
                  bottom == 0.0f ? 10.0f : 50.0f);
    }
    // The insets are shared by the whole process and would otherwise reach later tests.
    eng::Screen::SetSafeInsets(0.0f, 0.0f);
    EXPECT_EQ(eng::Screen::safeArea().h, static_cast<float>(eng::kLogicalHeight));
    // The usable part of a display in window pixels, mapped onto the logical screen.
    eng::Letterbox box = eng::Letterbox::Fit(1080, 1920);
    // At two window pixels to a logical one, 80 at the top and 60 at the bottom become 40 and 30.
    // The window rectangle counts y from the top, the logical one from the bottom, so its y is 30.
    eng::Rect safe = eng::Screen::SafeAreaWithin(box, eng::Rect{0, 80, 1080, 1920 - 80 - 60});
    EXPECT_NEAR(safe.y, 30.0f, 1e-3f);
    EXPECT_NEAR(safe.h, 960.0f - 40.0f - 30.0f, 1e-3f);
}

TEST_F(WidgetsTest, TheHitTestSeesTheInterfaceUnderAPoint) {
    auto* panel = eng::CreateUi<eng::UiPanel>(Root(), "Panel");
    auto* rt = panel->GetComponent<eng::RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({100, 100});
    auto* detector = Root().AddComponent<pelko::UIBlockDetector>();
    Frames(1);
    // No raycaster is listed yet, and the panel is still found. The same point is asked again
    // below with the canvas's own raycaster in the list.
    EXPECT_TRUE(detector->IsBlockedByUI({50, 50}));
    EXPECT_FALSE(detector->IsBlockedByUI({300, 500}));
    detector->UI_Raycasters.push_back(canvas->raycaster());
    EXPECT_TRUE(detector->IsBlockedByUI({50, 50}));
    EXPECT_EQ(detector->m_PointerEventData.position, glm::vec2(50, 50));
}

TEST_F(WidgetsTest, TheFrameTimeReadOutSmoothsAndShowsWhenAsked) {
    auto* fps = Root().AddComponent<pelko::FPSDisplay>();
    fps->label = eng::CreateUi<eng::UiText>(Root(), "Label");
    fps->hideInBuild = true;
    // Five seconds of equal frames let the smoothed value settle near 1/60.
    Frames(300);
    EXPECT_NEAR(fps->deltaTime, 1.0f / 60.0f, 1e-3f);
    EXPECT_FALSE(fps->label->gameObject().activeSelf());
    pelko::FPSDisplay::SetForced(true);
    Frames(1);
    EXPECT_TRUE(fps->label->gameObject().activeSelf());
    EXPECT_EQ(fps->label->text(), "16.7 ms (60 fps)");
    EXPECT_EQ(fps->label->fontSize(), 19);
    // Written twice a second, not every frame: a still screen stays still with it.
    fps->label->SetText("earlier");
    // Ten frames are about 0.17 seconds, too soon for a rewrite. Thirty more bring it to about
    // 0.67, past the half second.
    Frames(10);
    EXPECT_EQ(fps->label->text(), "earlier");
    Frames(30);
    EXPECT_EQ(fps->label->text(), "16.7 ms (60 fps)");
    // The forced flag is static, so it is put back for the tests that follow.
    pelko::FPSDisplay::SetForced(false);
    Frames(1);
    EXPECT_FALSE(fps->label->gameObject().activeSelf());
}

TEST(SettingsTest, TheSwitchesKeepTheirValueAcrossARestart) {
    // Declared first so that it is destroyed last, after the store inside it is closed.
    pelko::test::TempDir dir;
    eng::Prefs::Open(dir / "prefs.db");
    {
        eng::Engine engine;
        eng::GameObject* o = engine.GetScene().CreateObject("Settings");
        auto* settings = o->AddComponent<pelko::Settings>();
        auto* sound = o->AddComponent<eng::UiImage>();
        settings->SoundImage = sound;
        settings->SoundOnSprite.name = "on";
        settings->SoundOffdSprite.name = "off";
        settings->Refresh_UI();
        EXPECT_EQ(sound->sprite().name, "on");
        settings->SoundToggle();
        EXPECT_EQ(pelko::AppData::Sound(), -1.0f);
        EXPECT_EQ(sound->sprite().name, "off");
        settings->VibrationToggle();
        EXPECT_FALSE(pelko::AppData::Vibration());
    }
    // Closing and opening the same file stands for the restart: what is read next comes from the
    // store, not from the engine and component destroyed above.
    eng::Prefs::Close();
    eng::Prefs::Open(dir / "prefs.db");
    EXPECT_EQ(pelko::AppData::Sound(), -1.0f);
    EXPECT_FALSE(pelko::AppData::Vibration());
    // Made outside an engine and with no images set, so the toggle has to work on the stored value
    // alone.
    pelko::Settings again;
    again.SoundToggle();
    EXPECT_EQ(pelko::AppData::Sound(), 1.0f);  // the level survives off and on
    eng::Prefs::Close();
}

}  // namespace
