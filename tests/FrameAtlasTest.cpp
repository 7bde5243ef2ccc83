// Vector art drawn from atlases (packing, nine-slices, where a picture lands and in what order)
// and the frame that shows nothing new (not presented; the loop may sleep until input or a
// timer).
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/ShapeRenderer.h"

namespace {

using eng::Color;
using eng::Rect;
using eng::Shape;

struct Rgba {
    int r, g, b, a;
};

Rgba PixelAt(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    Uint8 r, g, b, a;
    SDL_GetRGBA(*reinterpret_cast<const Uint32*>(row + x * 4), s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// How two frames differ: the mean channel difference and the share of pixels off by more than
// a quarter of the range in some channel.
struct Difference {
    double mean = 0.0;
    double farShare = 0.0;
};

Difference Compare(SDL_Surface* a, SDL_Surface* b) {
    double sum = 0.0;
    long far = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            Rgba p = PixelAt(a, x, y), q = PixelAt(b, x, y);
            int d[3] = {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)};
            sum += d[0] + d[1] + d[2];
            if (std::max({d[0], d[1], d[2]}) > 64) ++far;
        }
    const double n = static_cast<double>(a->w) * a->h;
    return {sum / (3.0 * n * 255.0), static_cast<double>(far) / n};
}

// The box of the pixels that differ from the background colour, in image rows.
struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
Box InkBox(SDL_Surface* s, Rgba background) {
    Box b;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Rgba p = PixelAt(s, x, y);
            if (std::abs(p.r - background.r) + std::abs(p.g - background.g) +
                    std::abs(p.b - background.b) >
                60) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
        }
    return b;
}

class FrameAtlasTest : public ::testing::Test {
protected:
    explicit FrameAtlasTest(eng::RenderOptions o = Options()) {
        rs = &engine.EmplaceSystem<eng::RenderSystem>(o);
        tweens = &engine.EmplaceSystem<eng::TweenManager>();
        eng::GameObject* cam = scene.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera = cam->AddComponent<eng::Camera>();
        camera->orthographicSize = eng::kLogicalHeight / 2.0f / 54.0f;  // 54 pixels per unit
    }
    static eng::RenderOptions Options() {
        eng::RenderOptions o;
        o.headless = true;
        o.clearColor = eng::colors::White;
        return o;
    }

    eng::ShapeRenderer* Add(std::vector<Shape> shapes, glm::vec3 pos, int order = 0,
                            float rotation = 0.0f) {
        eng::GameObject* o = scene.CreateObject("art");
        o->transform().SetPosition(pos);
        o->transform().SetEulerAngles(glm::vec3(0.0f, 0.0f, rotation));
        auto* r = o->AddComponent<eng::ShapeRenderer>();
        r->shapes = std::move(shapes);
        r->sortingOrder = order;
        return r;
    }

    // The frame with the atlas and the same frame tessellated.
    std::pair<eng::SurfacePtr, eng::SurfacePtr> BothWays() {
        rs->SetUseAtlas(true);
        auto atlas = rs->RenderToSurface();
        rs->SetUseAtlas(false);
        auto mesh = rs->RenderToSurface();
        rs->SetUseAtlas(true);
        return {std::move(atlas), std::move(mesh)};
    }

    eng::Engine engine;
    eng::Scene& scene = engine.GetScene();
    eng::RenderSystem* rs = nullptr;
    eng::TweenManager* tweens = nullptr;
    eng::Camera* camera = nullptr;
};

// ---- packing ----

// A page-sized stand-in for a renderer: the software one over a surface.
struct SoftwareTarget {
    SoftwareTarget() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~SoftwareTarget() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::shared_ptr<char> life = std::make_shared<char>(0);
};

const eng::ShapeAtlas::Picture* Ask(eng::ShapeAtlas& atlas, std::uint64_t key, float scale,
                                    Rect box) {
    auto draw = [box](eng::DrawList& dl) { dl.FillRect(box, eng::colors::Red); };
    return atlas.Get(key, eng::ShapeAtlas::ScaleStep(scale), scale, box, 1.0f, draw);
}

TEST(ShapeAtlasTest, PicturesAreMadeOnTheirSecondFrameAndEveryOneFits) {
    SoftwareTarget target;
    eng::ShapeAtlas atlas(target.renderer, target.life);
    const Rect box{0, 0, 2.0f, 1.5f};
    // First sighting: a mesh (a shape that changes every frame never fills the atlas).
    atlas.BeginFrame();
    EXPECT_EQ(Ask(atlas, 1, 40.0f, box), nullptr);
    EXPECT_EQ(Ask(atlas, 1, 40.0f, box), nullptr) << "asked twice in one frame";
    atlas.BeginFrame();
    const auto* p = Ask(atlas, 1, 40.0f, box);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 80 + 2 * eng::ShapeAtlas::kPadding);
    EXPECT_EQ(p->height, 60 + 2 * eng::ShapeAtlas::kPadding);
    EXPECT_NEAR(p->local.w * p->scale, static_cast<float>(p->width), 1e-3f);

    // Many pictures of many sizes: all placed, none overlapping, inside their pages.
    std::vector<const eng::ShapeAtlas::Picture*> all;
    for (int round = 0; round < 2; ++round) {
        atlas.BeginFrame();
        all.clear();
        for (std::uint64_t k = 100; k < 400; ++k) {
            const Rect b{0, 0, 0.5f + static_cast<float>(k % 7), 0.5f + static_cast<float>(k % 5)};
            all.push_back(Ask(atlas, k, 20.0f, b));
        }
    }
    for (size_t i = 0; i < all.size(); ++i) {
        ASSERT_NE(all[i], nullptr) << i;
        const Rect& u = all[i]->uv;
        EXPECT_GE(u.x, 0.0f);
        EXPECT_GE(u.y, 0.0f);
        EXPECT_LE(u.x + u.w, 1.0f);
        EXPECT_LE(u.y + u.h, 1.0f);
        for (size_t j = 0; j < i; ++j) {
            if (all[j]->page != all[i]->page) continue;
            const Rect& v = all[j]->uv;
            const bool apart = u.x + u.w <= v.x + 1e-6f || v.x + v.w <= u.x + 1e-6f ||
                               u.y + u.h <= v.y + 1e-6f || v.y + v.h <= u.y + 1e-6f;
            ASSERT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    EXPECT_EQ(atlas.stats().pages, 1);
    EXPECT_EQ(atlas.stats().rasterised, 301u);
    // Found again: nothing new is made.
    atlas.BeginFrame();
    EXPECT_EQ(Ask(atlas, 1, 40.0f, box), p);
    EXPECT_EQ(atlas.stats().rasterised, 301u);
}

TEST(ShapeAtlasTest, AScaleChangeMakesThePictureAgainAndStalePagesAreReused) {
    SoftwareTarget target;
    eng::ShapeAtlas atlas(target.renderer, target.life);
    const Rect box{0, 0, 10.0f, 10.0f};
    auto twice = [&](std::uint64_t key, float scale) {
        atlas.BeginFrame();
        Ask(atlas, key, scale, box);
        atlas.BeginFrame();
        return Ask(atlas, key, scale, box);
    };
    const auto* small = twice(7, 30.0f);
    ASSERT_NE(small, nullptr);
    // A little closer: the same picture serves (its step).
    atlas.BeginFrame();
    EXPECT_EQ(Ask(atlas, 7, 30.3f, box), small);
    // Twice the size on screen (a window grown, a high-density display): made anew, sharp.
    const auto* large = twice(7, 60.0f);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(large, small);
    EXPECT_EQ(atlas.stats().rasterised, 2u);
    EXPECT_NEAR(static_cast<float>(large->width - 2), 2.0f * (small->width - 2), 1.0f);

    // Fill every page with pictures that then go unused; new ones get a page back instead of
    // a fifth one.
    std::uint64_t key = 1000;
    while (atlas.stats().pages < eng::ShapeAtlas::kMaxPages || twice(key, 100.0f) != nullptr) {
        twice(key++, 100.0f);
        ASSERT_LT(key, 1200u);
    }
    for (long i = 0; i <= eng::ShapeAtlas::kStaleFrames; ++i) atlas.BeginFrame();
    ASSERT_NE(twice(5000, 100.0f), nullptr);
    EXPECT_EQ(atlas.stats().pages, eng::ShapeAtlas::kMaxPages);
    EXPECT_GE(atlas.stats().pageResets, 1u);
}

// ---- drawn from the atlas, where and as the mesh was ----

TEST_F(FrameAtlasTest, APictureLandsWhereItsMeshDidWithOrderAndBlendKept) {
    struct Case {
        const char* name;
        float rotation;
        glm::vec3 pos;
    };
    for (const Case& c : {Case{"square", 0.0f, {0, 0, 0}}, Case{"turned", 30.0f, {1.3f, -2.1f, 0}},
                          Case{"off the edge", 0.0f, {-4.6f, 7.5f, 0}}}) {
        SCOPED_TRACE(c.name);
        // Below: a blue body with a dark outline; above, half transparent, a red disc across it.
        auto* body = Add({Shape::RoundedRect({0, 0}, {2.4f, 1.6f}, 0.3f, eng::Hex(0x3366cc))
                              .WithStroke(eng::Hex(0x102040), 0.08f)},
                         c.pos, 0, c.rotation);
        auto* disc = Add({Shape::Circle({0.9f, 0.5f}, 0.6f, Color{0.9f, 0.1f, 0.1f, 0.5f})}, c.pos,
                         1, c.rotation);
        engine.Step();
        auto [atlas, mesh] = BothWays();
        ASSERT_TRUE(atlas && mesh);
        EXPECT_GT(rs->atlas()->stats().pictures, 0);
        const Box a = InkBox(atlas.get(), {255, 255, 255, 255});
        const Box m = InkBox(mesh.get(), {255, 255, 255, 255});
        ASSERT_GE(m.x1, 0);
        EXPECT_NEAR(a.x0, m.x0, 1);
        EXPECT_NEAR(a.x1, m.x1, 1);
        EXPECT_NEAR(a.y0, m.y0, 1);
        EXPECT_NEAR(a.y1, m.y1, 1);
        const Difference d = Compare(atlas.get(), mesh.get());
        EXPECT_LT(d.mean, 0.01);
        EXPECT_LT(d.farShare, 0.002);
        scene.Destroy(&body->gameObject());
        scene.Destroy(&disc->gameObject());
        engine.Step();
    }
}

TEST_F(FrameAtlasTest, OverlapKeepsOrderAndBlend) {
    Add({Shape::Rect({0, 0}, {2.0f, 2.0f}, eng::Hex(0x3366cc))}, {0, 0, 0}, 0);
    Add({Shape::Circle({0, 0}, 0.8f, Color{0.9f, 0.1f, 0.1f, 0.5f})}, {0, 0, 0}, 1);
    // A later, opaque green disc below both in sorting order stays hidden under the square.
    Add({Shape::Circle({0, 0}, 0.3f, eng::Hex(0x00ff00))}, {0, 0, 0}, -1);
    engine.Step();
    auto [atlas, mesh] = BothWays();
    const int cx = eng::kLogicalWidth / 2, cy = eng::kLogicalHeight / 2;
    for (SDL_Surface* s : {atlas.get(), mesh.get()}) {
        const Rgba centre = PixelAt(s, cx, cy);
        // Half red over blue.
        EXPECT_NEAR(centre.r, (0x33 + 230) / 2, 6);
        EXPECT_NEAR(centre.g, (0x66 + 25) / 2, 6);
        EXPECT_NEAR(centre.b, (0xcc + 25) / 2, 6);
        const Rgba corner = PixelAt(s, cx + 45, cy + 45);  // the square alone
        EXPECT_NEAR(corner.b, 0xcc, 4);
    }
    EXPECT_GT(rs->atlas()->stats().pictures, 0);
}

// ---- nine-slices ----

TEST_F(FrameAtlasTest, RoundedPanelsAndSoftShadowsAreNineSlicesOfOnePicture) {
    struct Case {
        const char* name;
        Rect r;
        float radius, feather;
    };
    const Case cases[] = {{"wide button", {60, 300, 420, 90}, 24, 0},
                          {"tall panel", {100, 200, 300, 520}, 30, 0},
                          {"soft shadow", {120, 250, 260, 200}, 18, 14},
                          {"sharp corners", {80, 600, 200, 100}, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t id =
            rs->AddDrawable(eng::RenderSpace::Screen, 0, 0, [&c](eng::DrawList& dl) {
                const Color ink{0.1f, 0.3f, 0.6f, 0.8f};
                if (c.feather > 0)
                    dl.FillSoftRoundedRect(c.r, c.radius, c.feather, ink);
                else
                    dl.FillRoundedRect(c.r, c.radius, ink);
                dl.StrokeRoundedRect(c.r, c.radius, 3.0f, eng::colors::Black);
            });
        rs->SetUseAtlas(false);
        auto mesh = rs->RenderToSurface();
        const std::uint64_t meshTriangles = rs->lastFrame().triangles;
        rs->SetUseAtlas(true);
        auto atlas = rs->RenderToSurface();
        const std::uint64_t atlasTriangles = rs->lastFrame().triangles;
        rs->RemoveDrawable(id);
        // Nine quads for the fill and nine for the outline, however big the panel.
        EXPECT_EQ(atlasTriangles, 36u);
        EXPECT_GT(meshTriangles, atlasTriangles);
        const Difference d = Compare(atlas.get(), mesh.get());
        EXPECT_LT(d.mean, 0.004);
        EXPECT_LT(d.farShare, 0.002);
        // No seam where the slices meet: across the panel's middle row every pixel is inked.
        const int row = eng::kLogicalHeight - 1 - static_cast<int>(c.r.y + c.r.h * 0.5f);
        for (int x = static_cast<int>(c.r.x) + 2; x < static_cast<int>(c.r.x + c.r.w) - 2; ++x)
            ASSERT_LT(PixelAt(atlas.get(), x, row).r, 200) << "x " << x;
    }
}

TEST_F(FrameAtlasTest, APanelSmallerThanItsCornersStaysAMesh) {
    const std::uint64_t id = rs->AddDrawable(eng::RenderSpace::Screen, 0, 0, [](eng::DrawList& dl) {
        dl.FillRoundedRect({200, 400, 30, 30}, 20, eng::colors::Black);
    });
    rs->RenderToSurface();
    rs->RemoveDrawable(id);
    EXPECT_GT(rs->lastFrame().triangles, 18u);
}

// ---- frames that show nothing new ----

class StillFrameTest : public FrameAtlasTest {
protected:
    StillFrameTest() : FrameAtlasTest(StillOptions()) {}
    static eng::RenderOptions StillOptions() {
        eng::RenderOptions o = Options();
        o.skipStillFrames = true;
        return o;
    }
};

TEST_F(StillFrameTest, AStillSceneIsPresentedOnceAndTheLoopMaySleep) {
    eng::ShapeRenderer* r = Add({Shape::Circle({0, 0}, 1.0f, eng::colors::Red)}, {0, 0, 0});
    engine.Step();
    const std::uint64_t shown = rs->framesPresented();
    EXPECT_EQ(engine.IdleSeconds(), 0.0);  // not yet known to be still
    for (int i = 0; i < 5; ++i) engine.Step();
    // The atlas takes the disc over on the second frame: the same pixels, but sent once more.
    EXPECT_LE(rs->framesPresented(), shown + 1);
    EXPECT_GE(rs->framesSkipped(), 4u);
    EXPECT_FALSE(rs->lastFrame().presented);
    EXPECT_DOUBLE_EQ(engine.IdleSeconds(), eng::Engine::kMaxIdleSleep);

    // Anything that changes what is seen is drawn at once.
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"moved",
         [r] {
             r->transform().SetPosition({0.5f, 0, 0});
         }},
        {"recoloured",
         [r] {
             r->color = Color{0.5f, 0.5f, 1.0f, 1.0f};
         }},
        {"hidden", [r] { r->gameObject().SetActive(false); }},
        {"background", [this] { rs->SetClearColor(eng::colors::Black); }},
        {"exposed", [this] { rs->RequestRedraw(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) engine.Step();
        const std::uint64_t before = rs->framesPresented();
        c.apply();
        engine.Step();
        EXPECT_EQ(rs->framesPresented(), before + 1);
        EXPECT_TRUE(rs->lastFrame().presented);
        EXPECT_EQ(engine.IdleSeconds(), 0.0);
    }
}

// What a full-screen opaque cover hides is not part of the frame: it moving is no new frame,
// and a picture that joins an atlas page behind it does not make one either.
TEST_F(StillFrameTest, MotionUnderAnOpaqueFullScreenCoverIsNoNewFrame) {
    eng::ShapeRenderer* r = Add({Shape::Circle({0, 0}, 1.0f, eng::colors::Red)}, {0, 0, 0});
    Color cover = eng::Hex(0x14213d);
    rs->AddDrawable(eng::RenderSpace::Screen, 0, 0, [&cover](eng::DrawList& dl) {
        dl.FillRect({0.0f, 0.0f, static_cast<float>(eng::kLogicalWidth),
                     static_cast<float>(eng::kLogicalHeight)},
                    cover);
        dl.FillCircle({270.0f, 480.0f}, 40.0f, eng::colors::White);
    });
    for (int i = 0; i < 5; ++i) engine.Step();
    std::uint64_t shown = rs->framesPresented();
    for (int i = 0; i < 10; ++i) {
        r->transform().SetPosition({0.1f * static_cast<float>(i), 0.0f, 0.0f});
        // New shapes each frame, some of them seen twice: pictures join the atlas under the cover.
        r->shapes.push_back(
            Shape::Circle({0.0f, 0.3f * static_cast<float>(i % 3)}, 0.5f, eng::colors::Blue));
        engine.Step();
    }
    EXPECT_EQ(rs->framesPresented(), shown) << "nothing that shows has changed";

    // Translucent, the cover shows what moves under it.
    cover.a = 0.8f;
    engine.Step();
    shown = rs->framesPresented();
    r->transform().SetPosition({-1.0f, 0.0f, 0.0f});
    engine.Step();
    EXPECT_EQ(rs->framesPresented(), shown + 1);

    cover.a = 1.0f;
    engine.Step();
    auto surface = rs->RenderToSurface();
    ASSERT_TRUE(surface);
    auto at = [&surface](int x, int y) {
        const auto* px = static_cast<const std::uint8_t*>(surface->pixels) +
                         static_cast<std::ptrdiff_t>(y) * surface->pitch + x * 4;
        return Color{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
    };
    // Its very edge is the cover's colour too: no soft edge lets the world through there.
    for (auto [x, y] : {std::pair{0, 0}, {539, 959}, {0, 480}, {270, 0}}) {
        const Color c = at(x, y);
        EXPECT_NEAR(c.r, cover.r, 1.5f / 255.0f) << x << "," << y;
        EXPECT_NEAR(c.b, cover.b, 1.5f / 255.0f) << x << "," << y;
    }
}

// A routine waiting on the clock, a running tween: the loop wakes for them in time.
class Waiter : public eng::Component {
public:
    eng::Routine WaitThenMove(float seconds) {
        co_await eng::WaitForSecondsRealtime{seconds};
        transform().SetPosition({1.0f, 1.0f, 0.0f});
    }
};

TEST_F(StillFrameTest, ATimerOrATweenBoundsTheSleep) {
    Add({Shape::Circle({0, 0}, 1.0f, eng::colors::Red)}, {0, 0, 0});
    for (int i = 0; i < 5; ++i) engine.Step();
    ASSERT_DOUBLE_EQ(engine.IdleSeconds(), eng::Engine::kMaxIdleSleep);

    eng::GameObject* o = scene.CreateObject("waiter");
    auto* w = o->AddComponent<Waiter>();
    w->StartRoutine(w->WaitThenMove(0.1f));
    engine.Step();
    engine.Step();
    EXPECT_GT(engine.IdleSeconds(), 0.0);
    EXPECT_LE(engine.IdleSeconds(), 0.1);

    eng::Tween t = eng::Tweens::Float(0.0f, 1.0f, 10.0f, [](float) {});
    engine.Step();
    EXPECT_EQ(engine.IdleSeconds(), 0.0) << "a running tween wants every frame";
    t.Kill();
}

TEST_F(StillFrameTest, APausedGamesTweensDoNotKeepTheLoopAwake) {
    Add({Shape::Circle({0, 0}, 1.0f, eng::colors::Red)}, {0, 0, 0});
    eng::Tween game = eng::Tweens::Float(0.0f, 1.0f, 10.0f, [](float) {});
    for (int i = 0; i < 5; ++i) engine.Step();
    ASSERT_EQ(engine.IdleSeconds(), 0.0) << "a running tween wants every frame";

    eng::Time::SetTimeScale(0.0f);
    engine.Step();
    EXPECT_DOUBLE_EQ(engine.IdleSeconds(), eng::Engine::kMaxIdleSleep)
        << "on game time it stands still while the game is paused";
    eng::Tween real = eng::Tweens::Float(0.0f, 1.0f, 10.0f, [](float) {}).SetUpdate(true);
    engine.Step();
    EXPECT_EQ(engine.IdleSeconds(), 0.0) << "one on real time goes on";
    real.Kill();
    engine.Step();
    EXPECT_GT(engine.IdleSeconds(), 0.0);
    eng::Time::SetTimeScale(1.0f);
    EXPECT_EQ(engine.IdleSeconds(), 0.0) << "unpaused, the game's tween moves again";
    game.Kill();
}

TEST_F(StillFrameTest, AKeyWakesTheSleepAndIsAnsweredInTheNextFrame) {
    Add({Shape::Circle({0, 0}, 1.0f, eng::colors::Red)}, {0, 0, 0});
    for (int i = 0; i < 5; ++i) engine.Step();
    ASSERT_GT(engine.IdleSeconds(), 0.0);
    // Far longer than any frame: only the key may end it early.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    key.key.state = SDL_PRESSED;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(rs->WaitForInput(30.0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    SDL_Event e;
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1)
        << "the key is still there for the frame to handle";
}

}  // namespace
