// The camera and viewport helpers: tables of cases on a camera in a bare scene.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/PatternRenderer.h"
#include "engine/ui/UiCanvas.h"
#include "game/world/CameraController.h"
#include "game/world/CameraSetter.h"
#include "game/world/MatchWidth.h"
#include "game/world/PatternScaler.h"
#include "game/world/RotationToMousePos.h"
#include "game/world/SurfaceSnapper.h"
#include "game/world/ViewPortSnapper.h"
#include "game/world/ViewportScreenData.h"
#include "tests/support/EngineFixture.h"

namespace {

using pelko::test::ExpectVec;

// Gives each test a scene holding one orthographic camera, and the expected numbers below are
// derived from its view. ViewportScreenData, ViewPortSnapper and CameraSetter are not handed the
// camera by the tests, yet their results must match it.
class CameraHelpersTest : public pelko::test::EngineTest {
protected:
    void SetUp() override {
        camObj = scene.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        // The camera looks along +z from z = -10, so a point at distance d in front of it lies at
        // world z = d - 10, and the plane z = 0 is 10 units away.
        camObj->transform().SetPosition({0, 0, -10});
        cam = camObj->AddComponent<eng::Camera>();
        cam->orthographicSize = 5.0f;  // 10 high, 5.625 wide
    }
    // Both pointers are set anew by SetUp for each test and are not deleted here.
    eng::GameObject* camObj = nullptr;
    eng::Camera* cam = nullptr;
};

TEST_F(CameraHelpersTest, MatchWidthKeepsTheWorldWidth) {
    struct Case {
        float width, px, py, size;
    };
    for (const Case& c : {Case{25, 1080, 1920, 22.2222f}, Case{25, 1920, 1080, 7.03125f},
                          Case{7.2f, 540, 960, 6.4f}, Case{10, 1000, 1000, 5.0f}})
        EXPECT_NEAR(pelko::MatchWidth::OrthographicSize(c.width, c.px, c.py), c.size, 1e-3f);
    camObj->AddComponent<pelko::MatchWidth>()->sceneWidth = 9.0f;
    // sceneWidth is set after the component is added, so a frame has to run before the view is
    // measured. At the fixture's 9:16 shape, 9 units wide means a size of 8.
    engine.Step();
    EXPECT_NEAR(cam->ViewWidth(), 9.0f, 1e-4f);
}

TEST_F(CameraHelpersTest, TheViewportBordersAndTheirOrder) {
    eng::GameObject* o = scene.CreateObject("Area");
    auto* area = o->AddComponent<pelko::ViewportScreenData>();
    const float hw = 5.625f * 0.5f;
    EXPECT_NEAR(area->width, 5.625f, 1e-4f);
    EXPECT_NEAR(area->height, 10.0f, 1e-4f);
    // Corner 0 is the lower left of the view and corner 2 the upper right.
    const auto& c = pelko::ViewportScreenData::WorldCorners();
    ExpectVec({c[0], 0}, {-hw, -5, 0});
    ExpectVec({c[2], 0}, {hw, 5, 0});
    // The offset shrinks the play area on each side, leaving x within 2.3125 and y within 4.5 of
    // the centre.
    area->PlayAreaBoundsOffset = 0.5f;
    using B = pelko::ViewportScreenData::BorderCollision;
    struct Case {
        glm::vec2 p;
        B border;
        bool inside;
    };
    // Down is tested before Left and Up before Right. Right is also what comes back when no border
    // is crossed, as for (0, 0), so the border has a meaning only once CheckIfInsideGameArea has
    // said false. The limits are strict: x = 2.3125 is already outside.
    for (const Case& k : {Case{{-9, -9}, B::Down, false},  // below and left: the floor wins
                          Case{{9, 9}, B::Up, false}, Case{{-9, 0}, B::Left, false},
                          Case{{9, 0}, B::Right, false}, Case{{0, 0}, B::Right, true},
                          Case{{0, -4.5f}, B::Down, false},  // on the margin: out, and down
                          Case{{hw - 0.5f, 0}, B::Right, false}}) {
        EXPECT_EQ(area->GetBorderCollision(k.p), k.border) << k.p.x << ", " << k.p.y;
        EXPECT_EQ(area->CheckIfInsideGameArea(k.p), k.inside) << k.p.x << ", " << k.p.y;
    }
}

// ViewPortPos holds viewport fractions in x and y and the distance from the camera in z. (1, 0) is
// the lower right corner of the view, hence world (2.8125, -5).
TEST_F(CameraHelpersTest, TheViewportSnapperAndItsClippingPlanes) {
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 100.0f;
    struct Case {
        bool nearFlag, farFlag;
        float z;
    };
    // One flag alone replaces z with that clipping plane's distance; with both or neither set, z
    // stays as given.
    for (const Case& k : {Case{false, false, 7.0f}, Case{true, true, 7.0f}, Case{true, false, 0.5f},
                          Case{false, true, 100.0f}}) {
        eng::GameObject* o = scene.CreateObject("Snapped");
        // The object stays inactive while its fields are filled in, so the snap made on activation
        // already sees them. Adding the component to an active object would risk snapping with the
        // defaults.
        o->SetActive(false);
        auto* s = o->AddComponent<pelko::ViewPortSnapper>();
        s->ViewPortPos = {1.0f, 0.0f, 7.0f};
        s->useNearClipLane = k.nearFlag;
        s->useFarClipLane = k.farFlag;
        o->SetActive(true);
        EXPECT_FLOAT_EQ(s->ViewPortPos.z, k.z);
        ExpectVec(o->transform().Position(), {5.625f * 0.5f, -5.0f, -10.0f + k.z});
        s->ViewPortPos.z = 3.0f;
        // A direct call takes ViewPortPos.z as it now stands and does not apply the flags again: a
        // distance of 3 gives z = -10 + 3 = -7 in all four cases.
        s->snapWithCameraDistance();
        EXPECT_NEAR(o->transform().Position().z, -7.0f, 1e-4f);
    }
}

TEST_F(CameraHelpersTest, TheSurfaceSnapperMovesBackInsideAndAddsItsMoves) {
    eng::GameObject* wall = scene.CreateObject("Surface");
    wall->transform().SetLocalScale({4, 2, 1});
    auto* surface = wall->AddComponent<eng::BoxCollider2D>();  // -2..2 x -1..1
    struct Case {
        glm::vec2 at;
        glm::vec2 moved;
    };
    // Each corner outside the surface contributes the move that would bring it back to the edge,
    // and the moves are summed instead of taking the largest. At x = 2 the unit box spans 1.5 to
    // 2.5, so two corners give -0.5 each, -1 in total. At y = -3 the lower pair gives 2.5 each and
    // the upper pair 1.5 each, which makes 8.
    for (const Case& k : {Case{{0, 0}, {0, 0}},            // inside: stays
                          Case{{2.0f, 0}, {-1.0f, 0}},     // half a width out on the right:
                                                           // both right corners pull back
                          Case{{-2.5f, 0}, {2.0f, 0}},     // out on the left
                          Case{{0, 1.25f}, {0, -1.5f}},    // above: the top pair pulls down
                          Case{{0, -3.0f}, {0, 8.0f}}}) {  // wholly below: all four add up
        eng::GameObject* o = scene.CreateObject("Box");
        o->transform().SetPosition({k.at, 0});
        o->AddComponent<eng::BoxCollider2D>();
        auto* snap = o->AddComponent<pelko::SurfaceSnapper>();
        snap->XY_Frontsnap(surface);
        ExpectVec(o->transform().Position(), {k.at + k.moved, 0});
    }
    // The capture has to exist before the call whose message it is to record.
    eng::LogCapture log;
    eng::GameObject* o = scene.CreateObject("Box");
    auto* snap = o->AddComponent<pelko::SurfaceSnapper>();
    // Neither the surface nor the object's own collider is a box here, and the snapper is expected
    // to report that through the log.
    snap->XY_Frontsnap(o->AddComponent<eng::CircleCollider2D>());
    EXPECT_TRUE(log.Contains("Wrong Collider Type"));
}

// The follow position is target + offset, here (5, 3, 0) + (-1, -1, -10) = (4, 2, -10), and
// followLerpValue is the share of the way covered in one call. At 0.5 the camera goes from (0, 0)
// to (2, 1); with canMoveY off, its y stays at 0.
TEST_F(CameraHelpersTest, TheFollowLerpsAndTheAxesThatFollow) {
    eng::GameObject* target = scene.CreateObject("Target");
    target->transform().SetPosition({1, 1, 0});
    struct Case {
        float lerp;
        bool moveY;
        glm::vec3 after;
    };
    // Offset (-1, -1, -10); the target then moves to (5, 3, 0).
    for (const Case& k : {Case{1.0f, true, {4, 2, -10}}, Case{0.0f, true, {0, 0, -10}},
                          Case{0.5f, true, {2, 1, -10}}, Case{1.0f, false, {4, 0, -10}}}) {
        // The previous case moved both objects, so both go back to their starting places before
        // the offset is taken again.
        camObj->transform().SetPosition({0, 0, -10});
        target->transform().SetPosition({1, 1, 0});
        // While the object is inactive the controller can be added and given its target before it
        // starts up.
        camObj->SetActive(false);
        auto* follow = camObj->AddComponent<pelko::CameraController>();
        follow->target = target;
        camObj->SetActive(true);
        follow->Awake();  // the offset is taken with the target in place
        ExpectVec(follow->offset, {-1, -1, -10});
        follow->followLerpValue = k.lerp;
        follow->canMoveY = k.moveY;
        target->transform().SetPosition({5, 3, 0});
        follow->ResetCamera();
        ExpectVec(camObj->transform().Position(), k.after);
        // The camera has not been turned, so its projected axes are the world's z and x.
        ExpectVec(follow->ProjectedForwad, {0, 0, 1});
        ExpectVec(follow->ProjectedRight, {1, 0, 0});
        // The controller goes and a frame is run before the next case adds another to the same
        // camera, so that two followers don't move it at once.
        scene.Destroy(follow);
        engine.Step();
    }
    // No game is running: LateUpdate does not follow.
    auto* follow = camObj->AddComponent<pelko::CameraController>();
    follow->target = target;
    // A lerp of 1 covers the whole distance in a single follow, the setting under which an
    // unwanted move would be largest.
    follow->followLerpValue = 1.0f;
    glm::vec3 before = camObj->transform().Position();
    engine.Step();
    ExpectVec(camObj->transform().Position(), before);
}

TEST(CameraController, TheRotationBlendIsNormalisedAndTakesTheShortWay) {
    // glm takes w first, so this is the identity rotation.
    const glm::quat a(1, 0, 0, 0);
    const glm::quat b = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    glm::quat half = pelko::CameraController::Nlerp(a, b, 0.5f);
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-5f);
    // A normalised linear blend halves the angle exactly at the midpoint, but at other fractions
    // the angle is only roughly proportional. That is why angles are checked at 0.5 alone.
    EXPECT_NEAR(glm::degrees(glm::angle(half)), 45.0f, 1e-3f);
    // -b is the same turn: the blend goes the short way, not round the back.
    glm::quat viaNegative = pelko::CameraController::Nlerp(a, -b, 0.5f);
    EXPECT_NEAR(glm::degrees(glm::angle(viaNegative)), 45.0f, 1e-3f);
    // The dot product of two unit quaternions is 1 when they are equal, so this checks that the
    // blend ends on b.
    EXPECT_NEAR(glm::dot(pelko::CameraController::Nlerp(a, b, 1.0f), b), 1.0f, 1e-5f);
}

TEST_F(CameraHelpersTest, ThePatternKeepsItsDensityAndTheCanvasGetsTheCamera) {
    struct Case {
        glm::vec3 scale, parent;
        glm::vec2 normal, tiling;
    };
    // Tiling is multiplied by the scale, parent included, divided by NormalSurfaceScale. The
    // surface's x drives the horizontal tiling and its z the vertical one. In the last case the
    // parent's (3, 1, 0.5) turns (3, 4) into (9, 2); using y instead of z would leave the 4
    // unchanged.
    for (const Case& k : {Case{{2, 1, 2}, {1, 1, 1}, {1, 1}, {6, 8}},  // twice: twice the tiles
                          Case{{4, 1, 1}, {1, 1, 1}, {2, 1}, {6, 4}},
                          Case{{1, 1, 1}, {3, 1, 0.5f}, {1, 1}, {9, 2}}}) {
        eng::GameObject* parent = scene.CreateObject("Parent");
        parent->transform().SetLocalScale(k.parent);
        eng::GameObject* o = scene.CreateObject("Surface", parent);
        o->transform().SetLocalScale(k.scale);
        auto* r = o->AddComponent<eng::PatternRenderer>();
        r->material.mainTextureScale = {3, 4};
        auto* scaler = o->AddComponent<pelko::PatternScaler>();
        scaler->NormalSurfaceScale = k.normal;
        engine.Step();
        EXPECT_FLOAT_EQ(r->material.mainTextureScale.x, k.tiling.x);
        EXPECT_FLOAT_EQ(r->material.mainTextureScale.y, k.tiling.y);
        // NewMaterial has to carry the same tiling as the material the renderer draws with.
        EXPECT_EQ(scaler->NewMaterial.mainTextureScale, r->material.mainTextureScale);
    }
    eng::UiCanvas* canvas = eng::UiCanvas::Create(scene, "Canvas");
    canvas->gameObject().AddComponent<pelko::CameraSetter>();
    EXPECT_EQ(canvas->worldCamera.Get(), cam);
}

TEST_F(CameraHelpersTest, RotationFollowsThePointerAndColliderBoundsFollowTheTransform) {
    eng::GameObject* arrow = scene.CreateObject("Arrow");
    auto* face = arrow->AddComponent<pelko::RotationToMousePos>();
    // The pointer at the right edge, mid-height: the world point (2.8125, 0).
    eng::Input::InjectPointer(eng::PointerPhase::Move, {540.0f, 480.0f});
    face->FaceMouse();
    ExpectVec(arrow->transform().Up(), {1, 0, 0});
    // Pointer y grows upwards in pixels: (270, 960) is the middle of the top edge, so the arrow's
    // up axis points straight up.
    eng::Input::InjectPointer(eng::PointerPhase::Move, {270.0f, 960.0f});
    face->FaceMouse();
    ExpectVec(arrow->transform().Up(), {0, 1, 0});
    // Input is static state shared by the whole program, so the injected pointer is cleared before
    // it can reach another test.
    eng::Input::Reset();

    eng::GameObject* box = scene.CreateObject("Box");
    box->transform().SetPosition({1, 2, 3});
    box->transform().SetLocalScale({2, 1, 1});
    box->transform().SetLocalEulerAngles({0, 0, 90});
    auto* c = box->AddComponent<eng::BoxCollider2D>(glm::vec2(1.0f, 0.5f));
    c->SetOffset({0.5f, 0});
    c->depth = 2.0f;
    // Scale applies first, then rotation, then position. The offset (0.5, 0) becomes (1, 0), turns
    // to (0, 1) and moves the centre from y = 2 to y = 3. The size (1, 0.5) becomes (2, 0.5) and,
    // after the quarter turn, 0.5 wide and 2 high.
    eng::Bounds b = c->bounds();
    ExpectVec(b.center, {1, 3, 3});  // the offset turned with the box
    ExpectVec(b.size, {0.5f, 2, 2});
    auto edges = pelko::SurfaceSnapper::FindEdges(*c);
    // The corners lie on the near face of the bounds: centre z 3 less half the depth of 2 gives z
    // = 2. Corner 0 has the lowest x and y, corner 2 the highest.
    ExpectVec(edges[0], {0.75f, 2, 2});
    ExpectVec(edges[2], {1.25f, 4, 2});
}

}  // namespace
