// The desktop window kept across launches: what the store holds, how a kept place comes back
// onto the screens there are now, and the command line's full screen over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/WindowMemory.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/WindowPlacement.h"

namespace {

using eng::WindowPlacement;

// Prefs is one store for the whole process, so each test opens it for itself and closes it again,
// and no placement carries over into the next test.
class WindowMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Prefs::Open({}); }
    void TearDown() override { eng::Prefs::Close(); }
};

TEST_F(WindowMemoryTest, APlaceIsStoredAndComesBack) {
    EXPECT_FALSE(eng::LoadWindowPlacement());  // a first launch: the defaults
    const WindowPlacement windowed{120, 80, 600, 900, false};
    eng::SaveWindowPlacement(windowed);
    // Comparing the optional with a plain value also checks that there is one, since an empty
    // optional equals no placement.
    EXPECT_EQ(eng::LoadWindowPlacement(), windowed);
    // Full screen keeps the windowed place to come back to.
    eng::SaveWindowPlacement({120, 80, 600, 900, true});
    EXPECT_EQ(eng::LoadWindowPlacement(), (WindowPlacement{120, 80, 600, 900, true}));
    // Full screen from the start (no windowed place known) keeps the place stored before.
    eng::SaveWindowPlacement({0, 0, 0, 0, true});
    EXPECT_EQ(eng::LoadWindowPlacement(), (WindowPlacement{120, 80, 600, 900, true}));
    // A zero size means the place is unknown, so this save changes just the full screen flag. The
    // 120, 80, 600 and 900 that come back are still those of the first save.
    eng::SaveWindowPlacement({0, 0, 0, 0, false});
    EXPECT_EQ(eng::LoadWindowPlacement(), windowed);
}

TEST_F(WindowMemoryTest, AStoredSizeThatMakesNoSenseIsNoSize) {
    // Width and height count as a pair: the height of 700 is usable alone, but beside a negative
    // width both come back as 0.
    eng::Prefs::SetInt("WindowWidth", -5);
    eng::Prefs::SetInt("WindowHeight", 700);
    eng::Prefs::SetString("WindowFullscreen", "yes");  // another kind: the default
    auto p = eng::LoadWindowPlacement();
    // Something is stored, so a placement does come back, only without a size. The lines below
    // dereference it, hence the assert.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 0);
    EXPECT_EQ(p->height, 0);
    EXPECT_FALSE(p->fullscreen);
    const eng::RenderOptions o = eng::WithRememberedWindow({}, p, std::nullopt);
    EXPECT_FALSE(o.placement);  // the game's default size then
}

// The size is fitted to the display first and the position after it, so that the whole window lies
// inside. Unplugged screen: x becomes 1920 - 500 = 1420 and y becomes 1050 - 900 = 150. Far off: x
// rises to 0 and y drops to 1050 - 960 = 90.
TEST(WindowPlacementTest, AKeptPlaceIsBroughtOntoAConnectedDisplay) {
    // Two screens side by side, the right one smaller and lower.
    const std::vector<SDL_Rect> two = {{0, 0, 1920, 1050}, {1920, 200, 1280, 1000}};
    struct Case {
        const char* what;
        WindowPlacement stored;
        std::vector<SDL_Rect> displays;
        WindowPlacement expected;
    };
    // Where limits clash the screen wins over the smallest window, as on the 200 by 300 display.
    // The straddling window has 120 of its 540 columns on the left screen and 420 on the right, so
    // it moves right to x = 1920. The full screen flag passes through unchanged.
    const std::vector<Case> cases = {
        {"on screen: kept", {100, 50, 540, 960, false}, two, {100, 50, 540, 960, false}},
        {"on the second screen: kept",
         {2000, 220, 500, 900, false},
         two,
         {2000, 220, 500, 900, false}},
        {"the second screen unplugged: onto the first",
         {2000, 220, 500, 900, false},
         {{0, 0, 1920, 1050}},
         {1420, 150, 500, 900, false}},
        {"far off every screen: onto the first",
         {-90000, 70000, 540, 960, false},
         two,
         {0, 90, 540, 960, false}},
        {"half off the left edge: moved in",
         {-300, 10, 540, 960, false},
         two,
         {0, 10, 540, 960, false}},
        {"a sliver: grown to the smallest size",
         {300, 300, 12, 3, false},
         two,
         {300, 300, eng::kMinWindowWidth, eng::kMinWindowHeight, false}},
        {"larger than the screen: the screen",
         {0, 0, 4000, 3000, true},
         two,
         {0, 0, 1920, 1050, true}},
        {"a screen smaller than the smallest window: the screen",
         {0, 0, 540, 960, false},
         {{0, 0, 200, 300}},
         {0, 0, 200, 300, false}},
        {"straddling two: the one it covers most",
         {1800, 300, 540, 800, false},
         two,
         {1920, 300, 540, 800, false}},
    };
    for (const Case& c : cases) {
        auto got = eng::ClampToDisplays(c.stored, c.displays);
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(*got, c.expected)
            << c.what << ": " << got->x << "," << got->y << " " << got->width << "x" << got->height;
    }
    // With no display there is nothing to fit the window to, so no placement comes back.
    EXPECT_FALSE(eng::ClampToDisplays({0, 0, 540, 960, false}, {}));
}

TEST(WindowPlacementTest, TheCommandLineDecidesFullScreenOverWhatWasKept) {
    const WindowPlacement kept{10, 20, 600, 900, true};
    struct Case {
        const char* what;
        std::optional<WindowPlacement> stored;
        // Three states: empty when the command line says nothing, true for --fullscreen and false
        // for --windowed. The kept flag counts only when this is empty.
        std::optional<bool> fullscreen;
        bool windowed;
        bool placed;
    };
    // The option changes the mode, not the place: with --windowed over a kept full screen, the
    // window still returns to 10, 20 at 600 by 900. Without a kept place, `placement` stays empty
    // in either mode.
    const std::vector<Case> cases = {
        {"nothing kept, nothing asked: a window", std::nullopt, std::nullopt, true, false},
        {"kept full screen", kept, std::nullopt, false, true},
        {"kept full screen, --windowed", kept, false, true, true},
        {"kept windowed, --fullscreen", WindowPlacement{10, 20, 600, 900, false}, true, false,
         true},
        {"nothing kept, --fullscreen", std::nullopt, true, false, false},
    };
    for (const Case& c : cases) {
        const eng::RenderOptions o = eng::WithRememberedWindow({}, c.stored, c.fullscreen);
        EXPECT_EQ(o.windowed, c.windowed) << c.what;
        EXPECT_EQ(o.placement.has_value(), c.placed) << c.what;
        // Rows without a placement have nothing to dereference.
        if (c.placed) {
            EXPECT_EQ(o.placement->width, 600) << c.what;
            EXPECT_EQ(o.placement->x, 10) << c.what;
        }
    }
}

}  // namespace
