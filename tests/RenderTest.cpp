// The renderer on the headless platform: dummy video driver, software renderer, whose output is
// the same on every machine.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/CameraBasis.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Input.h"
#include "engine/render/Letterbox.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiPanel.h"

namespace {

using eng::Camera;
using eng::Color;
using eng::GameObject;
using eng::RenderSystem;
using eng::Shape;
using eng::ShapeRenderer;
using eng::SpriteRenderer;

// Channel values as plain ints in 0..255, the range SDL_GetRGBA hands back.
struct Rgba {
    int r, g, b, a;
};

// Reads one pixel with y counted down from the top row. The surface must store four bytes per
// pixel and hold (x, y), as nothing here checks either. Rows are stepped by pitch, which is in
// bytes and may include padding after the last pixel.
Rgba PixelAt(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    Uint8 r, g, b, a;
    // The surface's own format decodes the value, so the channel order in memory need not be known
    // here.
    SDL_GetRGBA(*reinterpret_cast<const Uint32*>(row + x * 4), s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// Logical pixel (y up) to a row of the read-back image (y down).
Rgba Logical(SDL_Surface* s, int x, int y) {
    // Mirrors y: logical y 0 is row 959 and y 480 is row 479. It fits a frame of the logical size
    // only; the tests that render for a larger window use PixelAt with window pixels.
    return PixelAt(s, x, eng::kLogicalHeight - 1 - y);
}

// Compares red, green and blue, each within tol inclusive, and ignores alpha. A tolerance of 0
// asks for the exact colour.
MATCHER_P4(IsRgb, r, g, b, tol, "") {
    return std::abs(arg.r - r) <= tol && std::abs(arg.g - g) <= tol && std::abs(arg.b - b) <= tol;
}

// The process id in the name keeps test processes running at the same time apart. Within one
// process the path is the same on every call, and create_directories accepts a directory that
// already exists, so a test may call this again to clean up.
std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("pelko-render-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(dir);
    return dir;
}

// A headless engine with the renderer and a main camera at z = -10 seeing 10 x 17.78 units.
class RenderTest : public ::testing::Test {
protected:
    // Leaves a scene ready to draw: one tagged camera looking along +z at the plane z = 0, and a
    // black clear colour, so a pixel that nothing covers reads 0, 0, 0.
    RenderTest() {
        eng::RenderOptions o;
        o.headless = true;
        o.clearColor = eng::colors::Black;
        rs = &engine.EmplaceSystem<RenderSystem>(o);
        GameObject* cam = scene.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera = cam->AddComponent<Camera>();
        // The size is half the view's height: 960 / 2 / 54 = 8.89 units, so 17.78 units fill 960
        // pixels. World (0, 0) lands on logical (270, 480), and the tests turn units into pixels
        // by multiplying by 54.
        camera->orthographicSize = eng::kLogicalHeight / 2.0f / 54.0f;  // 54 pixels per unit
    }

    // Puts one shape on a new object and returns its component, so a test can still change the
    // sorting, opacity or shapes before it renders.
    ShapeRenderer* AddShape(const std::string& name, Shape s, int order = 0, glm::vec3 pos = {}) {
        GameObject* o = scene.CreateObject(name);
        o->transform().SetPosition(pos);
        auto* r = o->AddComponent<ShapeRenderer>();
        r->Add(std::move(s));
        r->sortingOrder = order;
        return r;
    }

    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. A failed render
    // is recorded as a test failure and the null surface still goes back to the caller.
    eng::SurfacePtr Frame() {
        auto s = rs->RenderToSurface();
        EXPECT_TRUE(s);
        return s;
    }

    // Must stay declared before scene, whose initialiser calls into it, since members are built in
    // order of declaration.
    eng::Engine engine;
    eng::Scene& scene = engine.GetScene();
    RenderSystem* rs = nullptr;
    Camera* camera = nullptr;
};

// ---- letterbox ----

struct LetterboxCase {
    // The window size in pixels.
    float w, h;
    // Window pixels per logical pixel.
    float scale;
    // The part of the window the logical screen fills, in window pixels with y down.
    eng::Rect area;
};

TEST(LetterboxTest, FitsThePortraitScreenCentredInAnyWindow) {
    // The scale is the smaller of w / 540 and h / 960. For 1920 x 1080 that is min(3.56, 1.125) =
    // 1.125, so the area is 540 * 1.125 = 607.5 wide and starts at (1920 - 607.5) / 2 = 656.25.
    // For 800 x 800 the width is 450 and the bars are 175 each.
    const LetterboxCase cases[] = {
        {540, 960, 1.0f, {0, 0, 540, 960}},
        {1080, 1920, 2.0f, {0, 0, 1080, 1920}},
        {1920, 1080, 1.125f, {656.25f, 0, 607.5f, 1080}},
        {800, 800, 800.0f / 960.0f, {175, 0, 450, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
        auto lb = eng::Letterbox::Fit(c.w, c.h);
        EXPECT_NEAR(lb.scale, c.scale, 1e-5f);
        EXPECT_NEAR(lb.area.x, c.area.x, 1e-3f);
        EXPECT_NEAR(lb.area.y, c.area.y, 1e-3f);
        EXPECT_NEAR(lb.area.w, c.area.w, 1e-3f);
        EXPECT_NEAR(lb.area.h, c.area.h, 1e-3f);

        // Window top-left of the area is logical top-left (y up), bottom-right is (540, 0).
        glm::vec2 tl = lb.WindowToLogical({c.area.x, c.area.y});
        EXPECT_NEAR(tl.x, 0.0f, 1e-3f);
        EXPECT_NEAR(tl.y, 960.0f, 1e-3f);
        glm::vec2 br = lb.WindowToLogical({c.area.x + c.area.w, c.area.y + c.area.h});
        EXPECT_NEAR(br.x, 540.0f, 1e-3f);
        EXPECT_NEAR(br.y, 0.0f, 1e-3f);
        glm::vec2 centre = lb.WindowToLogical({c.w / 2, c.h / 2});
        EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
        EXPECT_NEAR(centre.y, 480.0f, 1e-3f);

        // The two conversions must undo each other for points away from the corners and the centre
        // too, where a wrong flip or offset could cancel out.
        for (glm::vec2 p : {glm::vec2(10, 20), glm::vec2(400, 900), glm::vec2(539, 1)}) {
            glm::vec2 back = lb.WindowToLogical(lb.LogicalToWindow(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
        }
        EXPECT_TRUE(lb.Covers({c.w / 2, c.h / 2}));
    }
    // Pixels in the bars are not on the logical screen and map outside it.
    auto wide = eng::Letterbox::Fit(1920, 1080);
    // The area spans x 656.25 to 1263.75 here, so 100 is in the left bar and maps to (100 -
    // 656.25) / 1.125, about -494.
    EXPECT_FALSE(wide.Covers({100, 500}));
    EXPECT_LT(wide.WindowToLogical({100, 500}).x, 0.0f);
    auto square = eng::Letterbox::Fit(800, 800);
    // The area ends at x 625, so 790 is in the right bar and maps to (790 - 175) / 0.8333 = 738,
    // past the logical width of 540.
    EXPECT_FALSE(square.Covers({790, 400}));
    EXPECT_GT(square.WindowToLogical({790, 400}).x, 540.0f);
}

TEST_F(RenderTest, FrameForAWideWindowHasBarsBesideTheLogicalScreen) {
    // White, so that black bars show that the bars do not take the clear colour.
    rs->SetClearColor(eng::colors::White);
    // A disc far bigger than the screen: nothing of it may reach the bars.
    AddShape("big", Shape::Circle({0, 0}, 100.0f, eng::colors::Red));
    // The scale is 1.125 as in the letterbox cases, so the logical screen covers x 656.25 to
    // 1263.75 of this image. The samples below are in its pixels, with y down.
    auto s = rs->RenderToSurface(1920, 1080);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 1920);
    EXPECT_THAT(PixelAt(s.get(), 100, 540), IsRgb(0, 0, 0, 0));    // left bar
    EXPECT_THAT(PixelAt(s.get(), 1800, 540), IsRgb(0, 0, 0, 0));   // right bar
    EXPECT_THAT(PixelAt(s.get(), 960, 540), IsRgb(255, 0, 0, 0));  // the world inside
    EXPECT_THAT(PixelAt(s.get(), 660, 10), IsRgb(255, 0, 0, 0));   // just inside the left edge
}

// ---- camera ----

TEST_F(RenderTest, CameraConversionsRoundTrip) {
    camera->transform().SetPosition({3.0f, -2.0f, -10.0f});
    // Half the height is 5, so the view is 10 units high and 5.625 wide, and its edges lie 2.8125
    // either side of the camera's x.
    camera->orthographicSize = 5.0f;
    EXPECT_NEAR(camera->aspect(), 540.0f / 960.0f, 1e-6f);
    EXPECT_NEAR(camera->ViewWidth(), 10.0f * 540.0f / 960.0f, 1e-5f);

    // The z passed in is the distance in front of the camera, not a world z: 10 ahead of z = -10
    // gives 0.
    glm::vec3 centre = camera->ViewportToWorldPoint({0.5f, 0.5f, 10.0f});
    EXPECT_NEAR(centre.x, 3.0f, 1e-5f);
    EXPECT_NEAR(centre.y, -2.0f, 1e-5f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-5f);
    glm::vec3 bottomLeft = camera->ViewportToWorldPoint({0.0f, 0.0f, camera->nearClipPlane});
    EXPECT_NEAR(bottomLeft.x, 3.0f - 2.8125f, 1e-5f);
    EXPECT_NEAR(bottomLeft.y, -7.0f, 1e-5f);
    EXPECT_NEAR(bottomLeft.z, -10.0f + camera->nearClipPlane, 1e-5f);
    // The top right corner of the view in world units: x is 3 + 2.8125 and y is -2 + 5 = 3. The z
    // that comes back is again the distance from the camera, 0 - (-10) = 10.
    glm::vec3 topRightPx = camera->WorldToScreenPoint({3.0f + 2.8125f, 3.0f, 0.0f});
    EXPECT_NEAR(topRightPx.x, 540.0f, 1e-3f);
    EXPECT_NEAR(topRightPx.y, 960.0f, 1e-3f);
    EXPECT_NEAR(topRightPx.z, 10.0f, 1e-5f);

    // Rolling the camera mixes x and y, so these angles catch a conversion that treats the axes as
    // fixed. Some of the points lie off the screen, which the conversions must not clamp.
    for (float deg : {0.0f, 90.0f, -30.0f}) {
        camera->transform().SetEulerAngles({0.0f, 0.0f, deg});
        for (glm::vec3 w :
             {glm::vec3(0, 0, 0), glm::vec3(4.5f, -1.0f, 2.0f), glm::vec3(-7, 8, 30)}) {
            glm::vec3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(w));
            EXPECT_NEAR(back.x, w.x, 1e-3f);
            EXPECT_NEAR(back.y, w.y, 1e-3f);
            EXPECT_NEAR(back.z, w.z, 1e-3f);
            // Screen and viewport points must differ just by the logical size: x by 540 and y by
            // 960.
            glm::vec3 v = camera->WorldToViewportPoint(w);
            glm::vec3 s = camera->WorldToScreenPoint(w);
            EXPECT_NEAR(s.x, v.x * 540.0f, 1e-2f);
            EXPECT_NEAR(s.y, v.y * 960.0f, 1e-2f);
        }
    }
}

TEST_F(RenderTest, MainCameraIsTheTaggedOneElseTheFirstEnabled) {
    GameObject* other = scene.CreateObject("other");
    Camera* second = other->AddComponent<Camera>();
    // The tagged camera wins while the second one has no tag.
    EXPECT_EQ(Camera::main(), camera);
    camera->gameObject().SetTag("Untagged");
    EXPECT_EQ(Camera::main(), camera);  // no tag anywhere: the first
    other->SetTag("MainCamera");
    // The tag now beats creation order, as the tagged camera is the later one.
    EXPECT_EQ(Camera::main(), second);
    second->SetEnabled(false);
    // A disabled camera is passed over even with the tag, so the choice falls back to the first
    // enabled one, tagged or not.
    EXPECT_EQ(Camera::main(), camera);
    camera->gameObject().SetActive(false);
    // An inactive object takes its camera out too. With both ruled out the result is null, which
    // callers must expect.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderTest, NavBasisFollowsTheMainCamera) {
    // A quarter turn about y carries forward from +z to +x, and right from +x to -z.
    camera->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    eng::CameraBasis b = eng::MainCameraBasis();
    EXPECT_NEAR(b.forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.forward.z, 0.0f, 1e-5f);
    EXPECT_NEAR(b.right.z, -1.0f, 1e-5f);
}

// ---- visibility ----

TEST_F(RenderTest, SpriteVisibilityInsideOutsideAndPartly) {
    camera->orthographicSize = 5.0f;  // sees x in +-2.8125, y in +-5
    GameObject* o = scene.CreateObject("sign");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    // Half extents are 1 and 0.5, which decide the edge cases below.
    sprite->size = {2.0f, 1.0f};

    struct Case {
        const char* what;
        glm::vec3 pos;
        bool visible;
    };
    // The sprite counts as visible while some of it overlaps the view. At x = 3.3 its left edge is
    // at 2.3, inside 2.8125; at 3.9 it is at 2.9, outside. At y = -5.2 its top is at -4.7, above
    // the lower edge at -5. The last two are out by depth alone: their x and y are at the centre.
    const Case cases[] = {
        {"centre", {0, 0, 0}, true},
        {"far right", {6, 0, 0}, false},
        {"half across the right edge", {3.3f, 0, 0}, true},
        {"just off the right edge", {3.9f, 0, 0}, false},
        {"half across the bottom", {0, -5.2f, 0}, true},
        {"above the top", {0, 6, 0}, false},
        {"behind the camera", {0, 0, -20}, false},
        {"beyond the far plane", {0, 0, 2000}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        o->transform().SetPosition(c.pos);
        EXPECT_EQ(sprite->IsVisibleFrom(*camera), c.visible);
        // isVisible takes no camera; with a single camera in the scene it must agree with the
        // direct question.
        EXPECT_EQ(sprite->isVisible(), c.visible);
    }

    o->transform().SetPosition({0, 0, 0});
    eng::Bounds b = sprite->bounds();
    EXPECT_NEAR(b.size.x, 2.0f, 1e-5f);
    // Turned a quarter and doubled: the bounds follow the transform.
    o->transform().SetEulerAngles({0, 0, 90});
    o->transform().SetLocalScale({2, 2, 1});
    b = sprite->bounds();
    // The 2 x 1 sprite doubles to 4 x 2, and the quarter turn swaps the sides of its axis-aligned
    // box to 2 x 4.
    EXPECT_NEAR(b.size.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.size.y, 4.0f, 1e-4f);

    // At the origin the sprite is in view, so the two results below come from the enabled flags
    // alone.
    sprite->SetEnabled(false);
    EXPECT_FALSE(sprite->isVisible());
    sprite->SetEnabled(true);
    camera->SetEnabled(false);
    EXPECT_FALSE(sprite->isVisible());  // no camera sees it
}

// No RenderSystem is added here, so the answer has to come from the camera, the transform and the
// size.
TEST(SpriteWithoutRendererTest, VisibilityNeedsNoRenderer) {
    eng::Engine engine;
    GameObject* cam = engine.GetScene().CreateObject("cam");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    auto* sprite = engine.GetScene().CreateObject("coin")->AddComponent<SpriteRenderer>();
    EXPECT_FALSE(sprite->Load("/nonexistent/coin.png"));
    // The failed load leaves no picture, so the size is set by hand; the sprite still counts as
    // visible without a texture.
    sprite->size = {1, 1};
    EXPECT_TRUE(sprite->isVisible());
    sprite->transform().SetPosition({50, 0, 0});
    EXPECT_FALSE(sprite->isVisible());
}

// ---- drawing ----

TEST_F(RenderTest, DrawOrderFollowsLayerOrderThenCreation) {
    struct Case {
        const char* what;
        int redLayer, redOrder, blueLayer, blueOrder;
        bool redOnTop;
    };
    // Layers are compared first, then orders, then age. In the last case red has order -5 against
    // 9 and still wins, because its layer 1 is above 0.
    const Case cases[] = {
        {"higher order on top", 0, 2, 0, 1, true},
        {"orders swapped", 0, 1, 0, 2, false},
        {"same order: the later one on top", 0, 0, 0, 0, false},
        {"layer beats order", 1, -5, 0, 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Red is created before blue in every case, which is what the tie in the third case rests
        // on.
        ShapeRenderer* red = AddShape("red", Shape::Rect({0, 0}, {2, 2}, eng::colors::Red));
        ShapeRenderer* blue = AddShape("blue", Shape::Circle({0.5f, 0}, 1.0f, eng::colors::Blue));
        red->sortingLayer = c.redLayer;
        red->sortingOrder = c.redOrder;
        blue->sortingLayer = c.blueLayer;
        blue->sortingOrder = c.blueOrder;
        auto s = Frame();
        // 27 pixels are half a unit, the centre of the blue disc and well inside the red square,
        // which reaches 54 pixels out.
        Rgba centre = Logical(s.get(), 270 + 27, 480);  // inside both
        if (c.redOnTop)
            EXPECT_THAT(centre, IsRgb(255, 0, 0, 0));
        else
            EXPECT_THAT(centre, IsRgb(0, 0, 255, 0));
        // 50 pixels left is x = -0.93: still in the square, but beyond the disc, whose left edge
        // is at -0.5.
        EXPECT_THAT(Logical(s.get(), 270 - 50, 480), IsRgb(255, 0, 0, 0));  // red alone
        scene.Destroy(&red->gameObject());
        scene.Destroy(&blue->gameObject());
        // Destroy takes effect at the end of a frame. Without this step the shapes of this case
        // would still be drawn in the next one.
        engine.Step();
    }
}

TEST_F(RenderTest, ScreenSpaceDrawsOverTheWorld) {
    // The orders are set against the expected result, 100 here and -100 for the panel, so the
    // panel can be on top only because of its render space.
    AddShape("world", Shape::Rect({0, 0}, {4, 4}, eng::colors::Red), 100);
    GameObject* ui = scene.CreateObject("ui");
    ui->transform().SetPosition({270, 480, 0});  // logical pixels
    auto* panel = ui->AddComponent<ShapeRenderer>();
    panel->renderSpace = eng::RenderSpace::Screen;
    panel->sortingOrder = -100;
    panel->Add(Shape::Rect({0, 0}, {40, 40}, eng::colors::Green));
    auto s = Frame();
    EXPECT_THAT(Logical(s.get(), 270, 480), IsRgb(0, 255, 0, 0));
    // The panel reaches 20 pixels from the centre and the world square 108, so 60 pixels out shows
    // the world.
    EXPECT_THAT(Logical(s.get(), 270 + 60, 480), IsRgb(255, 0, 0, 0));
}

TEST_F(RenderTest, FilledCircleCoversItsCentreAndLeavesTheOutside) {
    rs->SetClearColor(eng::Rgba8(10, 20, 30));
    AddShape("disc", Shape::Circle({0, 0}, 2.0f, eng::colors::Yellow));  // radius 108 px
    auto s = Frame();
    EXPECT_THAT(Logical(s.get(), 270, 480), IsRgb(255, 235, 4, 1));
    EXPECT_THAT(Logical(s.get(), 270 + 100, 480), IsRgb(255, 235, 4, 1));
    EXPECT_THAT(Logical(s.get(), 270, 480 - 100), IsRgb(255, 235, 4, 1));
    EXPECT_THAT(Logical(s.get(), 270 + 116, 480), IsRgb(10, 20, 30, 0));
    // 80 along both axes is 113 pixels from the centre, past the radius of 108, though it is
    // inside the disc's bounding square.
    EXPECT_THAT(Logical(s.get(), 270 + 80, 480 + 80), IsRgb(10, 20, 30, 0));  // beyond the rim
    EXPECT_THAT(Logical(s.get(), 5, 5), IsRgb(10, 20, 30, 0));
    // Across the rim the soft edge passes through colours between the two.
    int between = 0;
    // Fifty rows above the centre the rim is at 270 + sqrt(108 * 108 - 50 * 50), about x 366, so
    // this run crosses it once, from yellow to the clear colour.
    for (int x = 300; x < 400; ++x) {
        Rgba p = Logical(s.get(), x, 480 + 50);
        // Red falls from 255 to 10 across the rim. The margins leave out both flat colours, so one
        // to three pixels counted means an edge that is soft yet narrow.
        if (p.r > 20 && p.r < 245) ++between;
    }
    EXPECT_GE(between, 1);
    EXPECT_LE(between, 3);
}

TEST_F(RenderTest, OpacityHalfBlendsWithWhatIsBelow) {
    rs->SetClearColor(eng::colors::Black);
    ShapeRenderer* r = AddShape("veil", Shape::Rect({0, 0}, {4, 4}, eng::colors::White));
    r->SetOpacity(0.5f);
    auto s = Frame();
    // Half of 255 over black is 127.5; the tolerance leaves room for rounding.
    EXPECT_THAT(Logical(s.get(), 270, 480), IsRgb(128, 128, 128, 2));

    // The draw list's own opacity stack multiplies with the colour's alpha.
    r->SetOpacity(1.0f);
    // The half now sits in the fill's alpha, with the renderer's opacity back at 1, so the veil
    // alone should look as it did before.
    r->shapes[0].fill = eng::WithAlpha(eng::colors::White, 0.5f);
    // Order 1 puts this above the veil, which has order 0 in the same layer.
    rs->AddDrawable(eng::RenderSpace::World, 0, 1, [](eng::DrawList& dl) {
        dl.PushOpacity(0.5f);
        // This rectangle is given by its lower left corner and size, unlike Shape::Rect, which
        // takes its centre. It covers one unit, 54 pixels, either side of the middle.
        dl.FillRect({-1, -1, 2, 2}, eng::colors::White);
        dl.PopOpacity();
    });
    s = Frame();
    // 0.5 white over black, then 0.5 white over that: 191.
    EXPECT_THAT(Logical(s.get(), 270, 480), IsRgb(191, 191, 191, 2));
    // 80 pixels out is past the small rectangle but still in the veil, which reaches 108, so just
    // one layer of white shows.
    EXPECT_THAT(Logical(s.get(), 270 + 80, 480), IsRgb(128, 128, 128, 2));
}

TEST_F(RenderTest, ConcavePolygonLeavesItsNotchEmpty) {
    // An L: the square's top-right quarter is cut away.
    std::vector<glm::vec2> l{{-2, -2}, {2, -2}, {2, 0}, {0, 0}, {0, 2}, {-2, 2}};
    AddShape("L", Shape::Polygon(l, eng::colors::Green));
    auto s = Frame();
    // 54 pixels are one unit, so the samples are at (-1, 1), (1, -1) and (1, 1), the middles of
    // three quarters of the square.
    EXPECT_THAT(Logical(s.get(), 270 - 54, 480 + 54), IsRgb(0, 255, 0, 0));  // upper arm
    EXPECT_THAT(Logical(s.get(), 270 + 54, 480 - 54), IsRgb(0, 255, 0, 0));  // right arm
    EXPECT_THAT(Logical(s.get(), 270 + 54, 480 + 54), IsRgb(0, 0, 0, 0));    // the notch
    // The same outline wound the other way fills the same.
    std::reverse(l.begin(), l.end());
    // The points are swapped in the live component, so the second frame must be built from the new
    // list and not from a triangulation of the old one.
    scene.Find("L")->GetComponent<ShapeRenderer>()->shapes[0].points = l;
    s = Frame();
    EXPECT_THAT(Logical(s.get(), 270 - 54, 480 + 54), IsRgb(0, 255, 0, 0));
    EXPECT_THAT(Logical(s.get(), 270 + 54, 480 + 54), IsRgb(0, 0, 0, 0));
}

TEST_F(RenderTest, StrokesAndPathsCoverTheirLineOnly) {
    // A 10 px wide horizontal line through the centre, and a ring around it.
    AddShape("line", Shape::Polyline({{-2, 0}, {2, 0}}, eng::colors::White, 10.0f / 54.0f));
    AddShape("ring", Shape::Ring({0, 0}, 3.0f, 3.5f, eng::colors::Blue));
    eng::Path tri;
    // The curve tops out at y = 4.75, a quarter of the way below its control points at 5. That is
    // about 40 pixels above the base.
    tri.MoveTo({-1, 4}).CubicTo({-1, 5}, {1, 5}, {1, 4}).Close();  // a dome above
    AddShape("dome", Shape::FromPath(tri, eng::colors::Red));
    auto s = Frame();
    EXPECT_THAT(Logical(s.get(), 270, 480), IsRgb(255, 255, 255, 0));
    // The line is 5 pixels to either side of its centre: 3 is on it and 9 is off it.
    EXPECT_THAT(Logical(s.get(), 270, 480 + 3), IsRgb(255, 255, 255, 0));
    EXPECT_THAT(Logical(s.get(), 270, 480 + 9), IsRgb(0, 0, 0, 0));
    // The ring lies between 3 * 54 = 162 and 3.5 * 54 = 189 pixels from the centre.
    EXPECT_THAT(Logical(s.get(), 270 + 175, 480), IsRgb(0, 0, 255, 0));          // on the ring
    // 142 pixels out is inside the ring's hole and also past the end of the white line at 108, so
    // the background must show.
    EXPECT_THAT(Logical(s.get(), 270 + 54 * 3 - 20, 480), IsRgb(0, 0, 0, 0));    // inside it
    EXPECT_THAT(Logical(s.get(), 270, 480 + 54 * 4 + 20), IsRgb(255, 0, 0, 0));  // dome
    // 206 pixels up is below the flat base of the dome at 216 and clear of the ring, which ends at
    // 189.
    EXPECT_THAT(Logical(s.get(), 270, 480 + 54 * 4 - 10), IsRgb(0, 0, 0, 0));    // under it
}

TEST_F(RenderTest, SpriteDrawsItsTextureTintedAndFlipped) {
    // Left half red, right half blue, as SVG rasterised at 64 x 32.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32'>"
        "<rect x='0' y='0' width='32' height='32' fill='#ff0000'/>"
        "<rect x='32' y='0' width='32' height='32' fill='#0000ff'/></svg>";
    auto tex = rs->textures().LoadSvgText("halves", svg, 64, 32);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 64);
    EXPECT_EQ(tex->height(), 32);
    // The same name and size must give back the same texture object, not an equal copy.
    EXPECT_EQ(rs->textures().LoadSvgText("halves", svg, 64, 32), tex);  // cached
    {
        // Scoped to the refusals, so the count below covers these three calls, one error apiece.
        eng::LogCapture log;
        // (Unparseable SVG text is refused too, but SDL_image 2.6 leaks a few bytes on it, which
        // a sanitizer run would report.)
        EXPECT_EQ(rs->textures().LoadSvgText("empty", "", 64, 32), nullptr);
        EXPECT_EQ(rs->textures().LoadSvgText("huge", svg, 100000, 10), nullptr);
        EXPECT_EQ(rs->textures().LoadSvg("/nonexistent/art.svg", 64, 64), nullptr);
        EXPECT_EQ(log.Count(eng::LogLevel::Error), 3u);
    }

    auto* sprite = scene.CreateObject("flag")->AddComponent<SpriteRenderer>();
    sprite->sprite = tex;
    // 4 x 2 units are 216 x 108 pixels, so 54 pixels left and right of the centre are the middles
    // of the two halves, and 70 pixels up is past the top edge at 54.
    sprite->size = {4, 2};
    auto s = Frame();
    EXPECT_THAT(Logical(s.get(), 270 - 54, 480), IsRgb(255, 0, 0, 2));
    EXPECT_THAT(Logical(s.get(), 270 + 54, 480), IsRgb(0, 0, 255, 2));
    EXPECT_THAT(Logical(s.get(), 270, 480 + 70), IsRgb(0, 0, 0, 0));  // above it
    sprite->flipX = true;
    // A white tint keeps the hues, and its alpha of 0.5 over black brings 255 down to 128. One
    // frame thus checks the flip and the tint together.
    sprite->color = eng::Color(1.0f, 1.0f, 1.0f, 0.5f);
    s = Frame();
    EXPECT_THAT(Logical(s.get(), 270 - 54, 480), IsRgb(0, 0, 128, 2));
    EXPECT_THAT(Logical(s.get(), 270 + 54, 480), IsRgb(128, 0, 0, 2));
}

TEST_F(RenderTest, ScreenshotWritesTheLogicalFrameAsPng) {
    rs->SetClearColor(eng::colors::Blue);
    AddShape("dot", Shape::Circle({0, 0}, 1.0f, eng::colors::Red));
    auto path = TempDir() / "shot.png";
    // A picture left from an earlier run must not stand in for the one written next. Removing a
    // file that is not there is no error.
    std::filesystem::remove(path);
    ASSERT_TRUE(rs->Screenshot(path));
    SDL_Surface* raw = IMG_Load(path.string().c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // Takes ownership after the null check, so the surface is freed however the test ends.
    eng::SurfacePtr img(raw);
    EXPECT_EQ(img->w, 540);
    EXPECT_EQ(img->h, 960);
    // A PNG may load with three bytes per pixel, while PixelAt reads four, so the image is
    // converted first.
    eng::SurfacePtr rgba(SDL_ConvertSurfaceFormat(img.get(), SDL_PIXELFORMAT_RGBA32, 0));
    EXPECT_THAT(PixelAt(rgba.get(), 270, 480), IsRgb(255, 0, 0, 0));
    EXPECT_THAT(PixelAt(rgba.get(), 10, 10), IsRgb(0, 0, 255, 0));

    // The PNG loads back as a texture too.
    auto tex = rs->textures().Load(path);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 540);

    // Starts here so that it holds just the messages of the two failing calls below. Both must
    // name the path they could not use.
    eng::LogCapture log;
    EXPECT_FALSE(rs->Screenshot("/nonexistent-dir/shot.png"));
    EXPECT_TRUE(log.Contains("/nonexistent-dir/shot.png", eng::LogLevel::Error));
    EXPECT_EQ(rs->textures().Load("/nonexistent-dir/none.png"), nullptr);
    EXPECT_TRUE(log.Contains("none.png", eng::LogLevel::Error));
    // TempDir gives the same path as above, so this deletes the directory with the picture in it.
    std::filesystem::remove_all(TempDir());
}

TEST_F(RenderTest, DrawablesFollowTheirOwnersAndBadIndicesAreIgnored) {
    GameObject* owner = scene.CreateObject("owner");
    int calls = 0;
    rs->AddDrawable(
        eng::RenderSpace::Screen, 0, 0,
        [&](eng::DrawList& dl) {
            // Counts the calls, to tell a drawable that has gone from one that runs and draws
            // nothing.
            ++calls;
            eng::Vertex vs[3] = {{{0, 0}, eng::colors::White, {}},
                                 {{10, 0}, eng::colors::White, {}},
                                 {{0, 10}, eng::colors::White, {}}};
            // Index 7 is past the three vertices. The whole second triangle is dropped and the
            // first one kept, which leaves the count of 1 checked below.
            const int idx[6] = {0, 1, 2, 0, 1, 7};  // the second triangle points outside
            dl.Triangles(vs, idx);
            dl.PushTransform(eng::Affine2::Translate({5, 5}));  // left pushed on purpose
        },
        owner->LifeToken());
    engine.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rs->lastFrame().triangles, 1u);
    scene.Destroy(owner);
    engine.Step();  // destroyed at the end of this frame
    // The owner is gone by now, so its life token has ended and the callback must not run: calls
    // stays at 2, one from before Destroy and one from the frame that ended with it.
    engine.Step();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(rs->drawableCount(), 0u);
}

TEST_F(RenderTest, OffScreenRenderersAreCulled) {
    AddShape("here", Shape::Circle({0, 0}, 1, eng::colors::Red));
    AddShape("away", Shape::Circle({0, 0}, 1, eng::colors::Red), 0, {100, 0, 0});
    engine.Step();
    // The view reaches 5 units to each side, so the disc at x = 100 is counted as culled and not
    // as drawn.
    EXPECT_EQ(rs->lastFrame().drawn, 1);
    EXPECT_EQ(rs->lastFrame().culled, 1);
}

TEST_F(RenderTest, ASoftRectIsSolidInsideAndFadesAcrossItsOutline) {
    rs->SetClearColor(eng::colors::Black);
    // Screen space: logical pixels, y up. Outline x 170..370, y 380..580; the fade 160..180.
    rs->AddDrawable(eng::RenderSpace::Screen, 0, 0, [](eng::DrawList& dl) {
        // Corner radius 24, then a fade 20 wide centred on the outline, 10 to each side.
        dl.FillSoftRoundedRect({170, 380, 200, 200}, 24, 20, eng::colors::White);
    });
    auto s = Frame();
    EXPECT_THAT(Logical(s.get(), 270, 480), IsRgb(255, 255, 255, 1));
    EXPECT_THAT(Logical(s.get(), 182, 480), IsRgb(255, 255, 255, 1));   // inside the fade
    // The fade changes by about 13 levels per pixel, so the sample's place within its pixel
    // matters; hence the wide tolerance.
    EXPECT_THAT(Logical(s.get(), 170, 480), IsRgb(128, 128, 128, 30));  // half way, on the outline
    EXPECT_THAT(Logical(s.get(), 158, 480), IsRgb(0, 0, 0, 0));         // beyond it
    // The corner's arc is centred on (194, 404). This point is 35.8 away, more than the radius 24
    // plus the 10 of outer fade, though its x alone is still within the fade of the side.
    EXPECT_THAT(Logical(s.get(), 162, 388), IsRgb(0, 0, 0, 0));         // the rounded corner
    // It only ever darkens outwards, on a side and through a corner.
    int prevSide = 256, prevCorner = 256;
    // Walks from 10 pixels inside the fade's edge to its far end, once straight out and once along
    // the diagonal. The start value of 256 is above any channel, so the first step passes.
    for (int d = 0; d <= 30; ++d) {
        const int side = Logical(s.get(), 190 - d, 480).r;
        const int corner = Logical(s.get(), 190 - d, 400 - d).r;
        EXPECT_LE(side, prevSide) << d;
        EXPECT_LE(corner, prevCorner) << d;
        prevSide = side;
        prevCorner = corner;
    }
}

// The soft shadow keeps the look it had as a stack of translucent layers, one softness/layers
// apart, each a little alpha, in a single mesh.
TEST_F(RenderTest, TheSoftShadowLooksLikeItsLayersInOneMesh) {
    struct Case {
        float softness, alpha, radius;
    };
    for (const Case c :
         {Case{6, 0.30f, 16}, Case{10, 0.35f, 22}, Case{14, 0.45f, 22}, Case{24, 0.5f, 8}}) {
        SCOPED_TRACE(c.softness);
        const eng::Rect box{170, 380, 200, 160};
        const eng::Color color{0, 0, 0, c.alpha};
        // The look to match: rounded boxes drawn from the largest to the smallest, so the alpha
        // builds up towards the middle.
        auto layered = [&](eng::DrawList& dl) {
            // One layer for every 2 pixels of softness, from 1 to 8. The cases give 3, 5, 7 and,
            // for 24, 12 cut to 8.
            const int layers = std::clamp(static_cast<int>(c.softness / 2.0f), 1, 8);
            const float a = c.alpha / static_cast<float>(layers) * 1.3f;
            for (int i = layers; i >= 1; --i) {
                // Growth runs up to plus half the softness. With softness 10 and 5 layers it goes
                // 5, 3, 1, -1, -3, so the inner layers are smaller than the box.
                const float grow = c.softness * static_cast<float>(i) / layers - c.softness * 0.5f;
                const eng::Rect r{box.x - grow, box.y - grow, box.w + 2 * grow, box.h + 2 * grow};
                // A shrunken layer can use up its radius: radius 8 with softness 24 gives 8 - 9 =
                // -1 for the innermost, which is held at 0.
                dl.FillRoundedRect(r, std::max(0.0f, c.radius + grow), eng::WithAlpha(color, a));
            }
        };
        // Renders one of the two versions on white and returns its brightness along two lines,
        // with the triangle count through the pointer.
        auto profile = [&](bool oneMesh, std::uint64_t* triangles) {
            rs->SetClearColor(eng::colors::White);
            std::uint64_t id =
                rs->AddDrawable(eng::RenderSpace::Screen, 0, 0, [&](eng::DrawList& dl) {
                    // The callback runs during Frame, while the locals it refers to are still
                    // alive, and it is removed right after.
                    if (oneMesh)
                        eng::DrawSoftShadow(dl, box, c.radius, color, c.softness);
                    else
                        layered(dl);
                });
            auto s = Frame();
            // Without this the second profile would be drawn on top of the first.
            rs->RemoveDrawable(id);
            *triangles = rs->lastFrame().triangles;
            std::vector<int> row;  // from inside the box out across its left side and a corner
            // Side and corner values alternate, so even positions in the row are side samples and
            // odd ones corner samples. The comparison below picks its tolerance by that.
            for (int d = -16; d <= 16; ++d) {
                row.push_back(Logical(s.get(), 170 + d, 460).r);
                row.push_back(Logical(s.get(), 176 + d, 386 + d).r);
            }
            return row;
        };
        std::uint64_t layeredTris = 0, meshTris = 0;
        const auto want = profile(false, &layeredTris);
        const auto got = profile(true, &meshTris);
        // Within 4 % across a side; within 8 % through a corner, where a soft shadow with a
        // small radius fades round where the layers' inner corners were sharp.
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], i % 2 ? 20 : 10) << (i % 2 ? "corner " : "side ") << i / 2;
        EXPECT_LT(meshTris * (c.softness >= 10 ? 2 : 1), layeredTris);  // 5 or more layers: half
    }
}

TEST(DrawListTest, CirclesGetMoreSegmentsWhenZoomedIn) {
    // Nothing is drawn to a screen: the test reads the vertices waiting in the list, so the first
    // argument can be null.
    eng::DrawList dl(nullptr, eng::Affine2{}, {540, 960});
    // Soft edges would add vertices off the rim, and the radius check at the end holds every
    // vertex to the circle.
    dl.SetAntiAlias(false);
    dl.FillCircle({0, 0}, 5.0f, eng::colors::White);
    size_t small = dl.pendingVertices().size();
    // Drops the first circle, so the second count and the radius check cover the scaled one alone.
    dl.Clear();
    // The radius becomes 5 * 40 = 200 output pixels. The number of segments has to follow that
    // size and not the 5 passed in.
    dl.PushTransform(eng::Affine2::Scale({40, 40}));
    dl.FillCircle({0, 0}, 5.0f, eng::colors::White);
    size_t large = dl.pendingVertices().size();
    EXPECT_GT(large, small * 3);
    // Every rim vertex lies on the circle, in output pixels.
    for (const SDL_Vertex& v : dl.pendingVertices())
        EXPECT_NEAR(std::hypot(v.position.x, v.position.y), 200.0f, 1e-2f);
}

TEST(DrawListTest, FlattenedCurvesStayWithinTolerance) {
    eng::Path p;
    p.MoveTo({0, 0}).QuadTo({50, 100}, {100, 0});
    auto lines = p.Flatten(eng::Affine2{}, 0.25f);
    ASSERT_EQ(lines.size(), 1u);
    const auto& pts = lines[0].points;
    EXPECT_GT(pts.size(), 8u);
    // The ends are compared exactly, as neighbouring pieces of a path meet there.
    EXPECT_EQ(pts.front(), glm::vec2(0, 0));
    EXPECT_EQ(pts.back(), glm::vec2(100, 0));
    // The chord midpoints stay within the tolerance of the parabola y = 2x - x^2/50.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        // Between two points of a parabola the vertical gap to the chord is widest at the middle,
        // so checking the midpoints covers the whole chord.
        glm::vec2 m = (pts[i] + pts[i + 1]) * 0.5f;
        float y = 2.0f * m.x - m.x * m.x / 50.0f;
        // Slightly above the 0.25 asked for, to allow for rounding.
        EXPECT_NEAR(m.y, y, 0.3f);
    }
}

// ---- input ----

TEST_F(RenderTest, PointerAndKeysReachInputInLogicalPixels) {
    engine.Step();
    // Zeroed, so the fields not set below have plain values; which stays 0 and does not mark the
    // event as a copy of a touch.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 60;  // window pixels, y down
    // This only queues the event. Input sees it when the next engine.Step() handles the queue.
    SDL_PushEvent(&e);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.scancode = SDL_SCANCODE_RETURN;
    k.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&k);
    engine.Step();
    EXPECT_TRUE(eng::Input::GetPointerDown());
    EXPECT_TRUE(eng::Input::GetPointer());
    // The y axis is flipped: 960 - 60 = 900. The x is unchanged because the scale is 1.
    EXPECT_EQ(eng::Input::pointerPosition(), glm::vec2(100, 900));
    // Keys can be asked for by key code or by scan code, which is why the event above carries
    // both.
    EXPECT_TRUE(eng::Input::GetKeyDown(SDLK_RETURN));
    EXPECT_TRUE(eng::Input::GetKeyDown(SDL_SCANCODE_RETURN));

    // The same event is sent again with a new type, so the button and position stay as they were.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    k.type = SDL_KEYUP;
    SDL_PushEvent(&k);
    engine.Step();
    // Down and Up hold for one frame, while GetPointer and GetKey hold for as long as the button
    // or key is down.
    EXPECT_FALSE(eng::Input::GetPointerDown());
    EXPECT_TRUE(eng::Input::GetPointerUp());
    EXPECT_FALSE(eng::Input::GetPointer());
    EXPECT_TRUE(eng::Input::GetKeyUp(SDLK_RETURN));
    EXPECT_FALSE(eng::Input::GetKey(SDLK_RETURN));
    // A frame without events must clear the two Up states.
    engine.Step();
    EXPECT_FALSE(eng::Input::GetPointerUp());
    EXPECT_FALSE(eng::Input::GetKeyUp(SDLK_RETURN));

    // Closing the window quits the engine.
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    engine.Step();
    EXPECT_TRUE(engine.QuitRequested());
}

TEST(InputTest, TouchIsOnePointerAndItsMouseCopyIsIgnored) {
    // Input's state is static and outlives a test, so it is reset here and again at the end.
    eng::Input::Reset();
    eng::Input::BeginFrame();
    auto lb = eng::Letterbox::Fit(800, 800);  // logical screen at x 175..625
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    // Finger positions are fractions of the window. 0.5 * 800 = 400 maps to (400 - 175) / 0.8333 =
    // 270, and 0.25 * 800 = 200 maps to 960 - 240 = 720.
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    eng::Input::HandleEvent(f, lb);
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    // SDL marks the mouse events it makes from touches with this id. The copy is at the same spot,
    // 400, 200, so the position could not show that it was counted twice; the event count below
    // does.
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    copy.button.x = 400;
    copy.button.y = 200;
    eng::Input::HandleEvent(copy, lb);
    EXPECT_TRUE(eng::Input::GetPointerDown());
    EXPECT_EQ(eng::Input::pointerEvents().size(), 1u);
    EXPECT_NEAR(eng::Input::pointerPosition().x, 270.0f, 1e-3f);
    EXPECT_NEAR(eng::Input::pointerPosition().y, 720.0f, 1e-3f);
    EXPECT_EQ(eng::Input::touchCount(), 1);

    // A second finger is an event, not the pointer.
    f.tfinger.fingerId = 8;
    f.tfinger.x = 0.3f;
    eng::Input::HandleEvent(f, lb);
    // The pointer stays with the first finger, not with the latest one.
    EXPECT_NEAR(eng::Input::pointerPosition().x, 270.0f, 1e-3f);
    EXPECT_FALSE(eng::Input::pointerEvents().back().primary);

    // Starts a new frame, so the release below is not mixed with the press from before.
    eng::Input::BeginFrame();
    f.type = SDL_FINGERUP;
    f.tfinger.fingerId = 7;
    // Puts back the x of finger 7, as the event still holds that of finger 8.
    f.tfinger.x = 0.5f;
    eng::Input::HandleEvent(f, lb);
    EXPECT_TRUE(eng::Input::GetPointerUp());
    EXPECT_FALSE(eng::Input::GetPointer());
    // Finger 8 is still down. It does not take over as the pointer, so the pointer is up while one
    // touch remains.
    EXPECT_EQ(eng::Input::touchCount(), 1);

    // A click in a bar is off the logical screen.
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    // The left bar ends at 175, so this maps to (50 - 175) / 0.8333 = -150.
    m.motion.x = 50;
    m.motion.y = 400;
    eng::Input::HandleEvent(m, lb);
    EXPECT_FALSE(eng::Input::pointerPresent());
    EXPECT_LT(eng::Input::pointerPosition().x, 0.0f);
    eng::Input::Reset();
}

// ---- platform ----

class ScopedUnsetEnv {
public:
    // Takes the variable away for the life of this object. The old value is copied first, because
    // the text getenv points to may not survive unsetenv.
    explicit ScopedUnsetEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
        ::unsetenv(name);
    }
    // Sets the variable again if it had a value, even an empty one; one that was not set stays
    // unset.
    ~ScopedUnsetEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
    }

private:
    // Kept as a pointer and not copied, so the name must outlive the object, as the string
    // literals below do.
    const char* name_;
    // No value means the variable was not set at all.
    std::optional<std::string> old_;
};

TEST(RenderPlatformTest, WithoutADisplayAWindowRequestFallsBackToHeadless) {
    // Declared first, so they are destroyed last and the environment comes back after the engine
    // has gone.
    ScopedUnsetEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    EXPECT_FALSE(eng::Window::DisplayAvailable());
    // Has to exist before the RenderSystem is made, which is when the warning is logged.
    eng::LogCapture log;
    eng::Engine engine;
    eng::RenderOptions o;
    o.headless = false;
    auto& rs = engine.EmplaceSystem<RenderSystem>(o);
    EXPECT_TRUE(rs.headless());
    EXPECT_TRUE(rs.hasRenderer());
    EXPECT_TRUE(log.Contains("no display", eng::LogLevel::Warning));
    EXPECT_EQ(rs.window().rendererName(), "software");
    // The fallback must really draw, so a frame of the logical width is asked for as well.
    auto s = rs.RenderToSurface();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 540);
}

// A picture to look at by eye: PELKO_RENDER_LOOK=/tmp/render-look.png runs it.
TEST_F(RenderTest, LookPicture) {
    const char* out = std::getenv("PELKO_RENDER_LOOK");
    // Skips in a normal run. The picture is for a person to judge, so the test checks only that
    // the files get written.
    if (!out) GTEST_SKIP() << "set PELKO_RENDER_LOOK to a PNG path to write the picture";
    rs->SetClearColor(eng::Hex(0x87CEEB));
    // Layer -10 keeps the ground behind the shapes, whose layer is left at its default.
    rs->AddDrawable(eng::RenderSpace::World, -10, 0, [](eng::DrawList& dl) {
        dl.FillRectGradient({-6, -9, 12, 6}, eng::Hex(0x2E7D32), eng::Hex(0x66BB6A));
    });
    AddShape("sun", Shape::Circle({2.9f, 7.0f}, 1.2f, eng::Hex(0xFFD54F))
                        .WithStroke(eng::Hex(0xFF8F00), 0.12f));
    AddShape("cloud", Shape::Ellipse({-2.5f, 6.5f}, {1.8f, 0.7f}, eng::colors::White));
    AddShape("card", Shape::RoundedRect({0, 2.5f}, {7, 3}, 0.5f, eng::Hex(0xFFFFFF))
                         .WithStroke(eng::Hex(0x37474F), 0.08f));
    // The star, like the ring and the pie after it, has order 1 to lie on the card, which has
    // order 0.
    AddShape("star",
             Shape::Polygon({{0, 1.1f},
                             {0.3f, 0.4f},
                             {1.05f, 0.35f},
                             {0.45f, -0.15f},
                             {0.65f, -0.9f},
                             {0, -0.5f},
                             {-0.65f, -0.9f},
                             {-0.45f, -0.15f},
                             {-1.05f, 0.35f},
                             {-0.3f, 0.4f}},
                            eng::Hex(0xFFC107)),
             1, {-2.2f, 2.5f, 0});
    AddShape("progress", Shape::Ring({0, 0}, 0.55f, 0.8f, eng::Hex(0xE53935), 90, -250), 1,
             {0.3f, 2.5f, 0});
    AddShape("pie", Shape::Sector({0, 0}, 0.8f, 90, -120, eng::Hex(0x1E88E5)), 1, {2.4f, 2.5f, 0});
    // Two styles that differ in joins and caps, used on two like zigzags so they can be compared
    // side by side.
    eng::StrokeStyle round{0.25f, eng::LineJoin::Round, eng::LineCap::Round, 4};
    eng::StrokeStyle miter{0.25f, eng::LineJoin::Miter, eng::LineCap::Square, 4};
    AddShape("zig",
             Shape::Polyline({{-4, -1}, {-3, 0}, {-2, -1}, {-1, 0}}, eng::Hex(0x6A1B9A), 0.25f)
                 .WithStrokeStyle(round));
    AddShape("zag", Shape::Polyline({{0.5f, -1}, {1.5f, 0}, {2.5f, -1}, {3.5f, 0}},
                                    eng::Hex(0x00897B), 0.25f)
                        .WithStrokeStyle(miter));
    eng::Path wave;
    wave.MoveTo({-4, -2}).CubicTo({-2, 0}, {0, -4}, {4, -2});
    // No fill is given, so the open curve shows as a stroke alone.
    AddShape("wave", Shape::FromPath(wave, std::nullopt).WithStroke(eng::Hex(0x3949AB), 0.06f));
    eng::Path leaf;
    leaf.MoveTo({0, 0}).QuadTo({1.2f, 1.2f}, {0, 2.4f}).QuadTo({-1.2f, 1.2f}, {0, 0}).Close();
    ShapeRenderer* l =
        AddShape("leaf", Shape::FromPath(leaf, eng::Hex(0x43A047)), 2, {-3.5f, -6, 0});
    l->transform().SetEulerAngles({0, 0, -25});
    GameObject* ui = scene.CreateObject("ui");
    // Logical pixels, since the button is drawn in screen space.
    ui->transform().SetPosition({270, 60, 0});
    auto* button = ui->AddComponent<ShapeRenderer>();
    button->renderSpace = eng::RenderSpace::Screen;
    button->Add(Shape::RoundedRect({0, 0}, {300, 70}, 35, eng::Hex(0xFB8C00))
                    .WithStroke(eng::colors::White, 4));
    // Hairlines of shrinking width.
    rs->AddDrawable(eng::RenderSpace::Screen, 0, 1, [](eng::DrawList& dl) {
        for (int i = 0; i < 8; ++i)
            dl.Line({40.0f, 200.0f + i * 12.0f}, {500.0f, 230.0f + i * 12.0f}, 0.25f + i * 0.5f,
                    eng::colors::Black);
    });
    std::string path(out);
    ASSERT_TRUE(rs->Screenshot(path));
    // The same scene for a wide window, where the scale is 720 / 960 = 0.75 and the logical screen
    // is 405 pixels wide between the bars.
    auto wide = rs->RenderToSurface(1280, 720);
    ASSERT_TRUE(wide);
    // Cuts the last four characters, so the path is expected to end in .png: /tmp/render-look.png
    // gives /tmp/render-look-wide.png.
    std::string widePath = path.substr(0, path.size() - 4) + "-wide.png";
    // IMG_SavePNG returns 0 on success.
    EXPECT_EQ(IMG_SavePNG(wide.get(), widePath.c_str()), 0);
}

}  // namespace
