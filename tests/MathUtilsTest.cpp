/*
 * Checks the game's vector and geometry helpers together with the engine parts they rely on: the
 * random source, camera basis, navigation mesh, terrain and target frame rate. Most tests run a
 * table of inputs against results worked out by hand. Ground geometry lies in the x-z plane, and y
 * is height, which many helpers ignore or pass through. Several helpers read process-wide state,
 * so the tests that change it also seed, clear or restore it.
 */
#include "game/meta/MathUtils.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/CameraBasis.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/Terrain.h"
#include "game/meta/VectorExtensions.h"

namespace pelko {
namespace {

// Allows for the rounding of sine and cosine: a quarter turn in floats gives a tiny number where
// the exact result has 0.
constexpr float kNear = 1e-5f;

// Each component is compared on its own, so a result may be off by eps along every axis at once.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float eps = kNear) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// A square in the x-z plane from (x0, z0) to (x1, z1), at height y.
std::vector<glm::vec3> Square(float x0, float z0, float x1, float z1, float y = 0.0f) {
    // The corners go round the edge in order. Two squares side by side therefore run along their
    // shared edge in opposite directions.
    return {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
}

// ---- VectorExtensions ----

TEST(VectorExtensions, PlaneRotationIsCounterClockwise) {
    struct Case {
        glm::vec2 v;
        float angle;
        glm::vec2 expected;
    };
    // Angles are in degrees and positive ones turn x towards y: (1, 0) by 90 gives (0, 1), and (0,
    // 2) gives (-2, 0). Length is kept.
    const Case cases[] = {
        {{1, 0}, 90, {0, 1}},  {{1, 0}, 180, {-1, 0}}, {{1, 0}, -90, {0, -1}},
        {{0, 2}, 90, {-2, 0}}, {{3, 4}, 0, {3, 4}},    {{1, 1}, 360, {1, 1}},
    };
    for (const Case& c : cases) {
        glm::vec2 r = VectorExtensions::Rotate(c.v, c.angle);
        EXPECT_NEAR(r.x, c.expected.x, kNear) << c.angle;
        EXPECT_NEAR(r.y, c.expected.y, kNear) << c.angle;
    }
}

TEST(VectorExtensions, RotationsAroundEachAxis) {
    // Each rotation leaves the component on its own axis alone. Positive angles turn y towards z
    // around X, x towards z around Y, and x towards y around Z. The turn around Y is thus opposite
    // to the right-hand rule that the other two follow, so a standard rotation matrix cannot
    // simply replace it.
    ExpectNear(VectorExtensions::RotateAroundX({0, 1, 0}, 90), {0, 0, 1});
    ExpectNear(VectorExtensions::RotateAroundX({7, 0, 1}, 90), {7, -1, 0});
    ExpectNear(VectorExtensions::RotateAroundY({1, 0, 0}, 90), {0, 0, 1});
    ExpectNear(VectorExtensions::RotateAroundY({0, 5, 1}, 90), {-1, 5, 0});
    ExpectNear(VectorExtensions::RotateAroundZ({1, 0, 0}, 90), {0, 1, 0});
    ExpectNear(VectorExtensions::RotateAroundZ({0, 1, 3}, 90), {-1, 0, 3});
}

TEST(VectorExtensions, CombinedRotationGoesXThenYThenZ) {
    // x by 90: (0,1,0) -> (0,0,1); y by 90: -> (-1,0,0); z by 90: -> (0,-1,0).
    glm::vec3 v(0, 1, 0);
    ExpectNear(VectorExtensions::Rotate(v, glm::vec3(90, 90, 90)), {0, -1, 0});
    ExpectNear(VectorExtensions::Rotate(v, 90.0f, 90.0f, 90.0f), {0, -1, 0});
    // A vector off the axes with three different angles: applying the rotations in another order
    // would give a different result.
    glm::vec3 w(0.3f, -1.2f, 2.5f);
    glm::vec3 stepwise = VectorExtensions::RotateAroundZ(
        VectorExtensions::RotateAroundY(VectorExtensions::RotateAroundX(w, 10), 20), 30);
    ExpectNear(VectorExtensions::Rotate(w, 10.0f, 20.0f, 30.0f), stepwise);
    ExpectNear(VectorExtensions::Rotate(w, glm::vec3(10, 20, 30)), stepwise);
}

TEST(VectorExtensions, RandomizeLookDirectionDrawsFromTheGameRandomSource) {
    const glm::vec3 dir(0, 0.5f, 2);
    eng::Random::Global().Seed(1234);
    // Replays the global stream. One draw per call is expected, so an extra draw would put every
    // later pass out of step.
    eng::Random reference(1234);
    for (int i = 0; i < 50; ++i) {
        glm::vec3 r = VectorExtensions::RandomizeLookDirection(dir, 30);
        float a = reference.Range(-30.0f, 30.0f);
        ExpectNear(r, VectorExtensions::RotateAroundY(dir, a));
        EXPECT_FLOAT_EQ(r.y, dir.y);
        // Turning around y keeps the height, so the angle in space is never larger than the turn
        // itself. The extra 0.01 covers rounding.
        EXPECT_LE(std::fabs(MathUtils::SignedAngle(dir, r)), 30.01f);
    }
    ExpectNear(VectorExtensions::RandomizeLookDirection(dir, 0), dir);
}

TEST(VectorExtensions, XYInputBecomesAGroundDirection) {
    // x is kept, the input's y becomes z, and the input's z is dropped: (0.5, -2, 9) gives (0.5,
    // 0, -2).
    ExpectNear(VectorExtensions::ChangeXYInputToXZ({1, 0, 0}), {1, 0, 0});
    ExpectNear(VectorExtensions::ChangeXYInputToXZ({0, 1, 0}), {0, 0, 1});
    ExpectNear(VectorExtensions::ChangeXYInputToXZ({0.5f, -2, 9}), {0.5f, 0, -2});

    // A camera tilted down: forward flattened onto the ground and not normalised again.
    const glm::vec3 forward(0, -0.6f, 0.8f);
    const glm::vec3 right(0.8f, 0.1f, 0);
    // The input's x scales right and its y scales forward: (0.8, 0.1, 0) + (0, -0.6, 0.8) is (0.8,
    // -0.5, 0.8), and the height is then set to 0.
    ExpectNear(VectorExtensions::ChangeXYInputToXZ({1, 1, 0}, forward, right), {0.8f, 0, 0.8f});

    // The lambda refers to this test's local vectors, so the source must be removed again before
    // they go out of scope.
    eng::SetMainCameraBasisSource([&] { return eng::CameraBasis{forward, right}; });
    ExpectNear(VectorExtensions::ChangeXYInputToXZ({1, 1, 0}), {0.8f, 0, 0.8f});
    // With no camera source the input falls back to the world axes, x and z.
    eng::SetMainCameraBasisSource({});
    ExpectNear(VectorExtensions::ChangeXYInputToXZ({1, 1, 0}), {1, 0, 1});
}

// ---- Angles and comparisons ----

TEST(MathUtils, ClampedAngle) {
    struct Case {
        float in;
        float out;
    };
    // Whole turns are added or taken away until the angle is in range: 190 - 360 = -170, and a
    // million leaves 280, which becomes -80. Both ends belong to the range, so 180 and -180 each
    // stay as they are, and 540 and -540 end on the side they came from.
    const Case cases[] = {{540, 180},  {-190, 170},    {180, 180},       {-180, -180}, {190, -170},
                          {0, 0},      {720, 0},       {-540, -180},     {360, 0},     {181, -179},
                          {-181, 179}, {45.5f, 45.5f}, {1e6f, 280 - 360}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(MathUtils::ClampedAngle(c.in), c.out) << c.in;

    // Too large for 360 to change it: still comes back, within range.
    float huge = MathUtils::ClampedAngle(1e30f);
    EXPECT_GE(huge, -180.0f);
    EXPECT_LE(huge, 180.0f);
    // Infinity has no remainder after whole turns, so the result is NaN rather than some angle
    // that looks usable.
    EXPECT_TRUE(std::isnan(MathUtils::ClampedAngle(std::numeric_limits<float>::infinity())));
}

TEST(MathUtils, SignedAngleTakesTheSignOfTheCrossProductY) {
    struct Case {
        glm::vec3 a;
        glm::vec3 b;
        float angle;
    };
    // The sign comes from a.z * b.x - a.x * b.z. For x against z that is 0 * 0 - 1 * 1 = -1, hence
    // -90; swapping the two gives 90. Length does not matter, as the (2, 0, 0) row shows. A zero
    // vector gives 0 and not NaN.
    const Case cases[] = {
        {{1, 0, 0}, {1, 0, 0}, 0},    {{1, 0, 0}, {0, 0, 1}, -90}, {{0, 0, 1}, {1, 0, 0}, 90},
        {{1, 0, 0}, {-1, 0, 0}, 180},  // cross y is 0: counts as positive
        {{0, 0, 0}, {1, 0, 0}, 0},    {{2, 0, 0}, {1, 0, 1}, -45}, {{0, 1, 0}, {0, 0, 1}, 90},
        {{3, 1, 2}, {3, 1, 2}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MathUtils::SignedAngle(c.a, c.b), c.angle, 1e-3f) << c.angle;
}

TEST(MathUtils, CrossYCompAndIsOnLeft) {
    EXPECT_FLOAT_EQ(MathUtils::CrossYComp({1, 0, 0}, {0, 0, 1}), -1);
    EXPECT_FLOAT_EQ(MathUtils::CrossYComp({0, 0, 1}, {1, 0, 0}), 1);
    // The heights 9 and -7 play no part: only a.z * b.x - a.x * b.z counts, here 12 - 10 = 2.
    EXPECT_FLOAT_EQ(MathUtils::CrossYComp({2, 9, 3}, {4, -7, 5}), 3 * 4 - 2 * 5);

    const glm::vec3 forward(0, 0, 1);
    EXPECT_TRUE(MathUtils::isOnLeft(forward, {0, 0, 0}, {-1, 0, 3}));
    EXPECT_FALSE(MathUtils::isOnLeft(forward, {0, 0, 0}, {1, 0, 3}));
    EXPECT_FALSE(MathUtils::isOnLeft(forward, {0, 0, 0}, {0, 5, 3}));  // on the line
    // The point is taken relative to the position: (5, 0, 4) less (2, 0, 2) is (3, 0, 2). Its
    // cross product with forward has y = 0 * 3 - 1 * 2 = -2, and negative means left. Zero is not
    // left, so a point straight ahead gives false.
    EXPECT_TRUE(MathUtils::isOnLeft({1, 0, 0}, {2, 0, 2}, {5, 0, 4}));
}

TEST(MathUtils, EpsEqualsIsInclusive) {
    // 1, 1.5 and 0.5 are exact in binary, so the difference is exactly eps and the test really
    // hits the boundary.
    EXPECT_TRUE(MathUtils::EpsEquals(1.0f, 1.5f, 0.5f));
    EXPECT_TRUE(MathUtils::EpsEquals(1.5f, 1.0f, 0.5f));
    EXPECT_FALSE(MathUtils::EpsEquals(1.0f, 1.6f, 0.5f));

    // Components are compared one by one. These points are about 0.71 apart, more than eps, but no
    // single component differs by more than 0.5.
    EXPECT_TRUE(MathUtils::EpsEquals(glm::vec3(1, 2, 3), glm::vec3(1.5f, 1.5f, 3), 0.5f));
    EXPECT_FALSE(MathUtils::EpsEquals(glm::vec3(1, 2, 3), glm::vec3(1, 2, 3.75f), 0.5f));
    EXPECT_FALSE(MathUtils::EpsEquals(glm::vec3(1, 2, 3), glm::vec3(1, 2.75f, 3), 0.5f));

    EXPECT_TRUE(
        MathUtils::EpsEquals(glm::vec4(0, 0.5f, 1, 1), glm::vec4(0.25f, 0.5f, 1, 0.75f), 0.25f));
    // Only the fourth component differs, so it has to count like the others.
    EXPECT_FALSE(MathUtils::EpsEquals(glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 0.5f), 0.25f));
    EXPECT_FALSE(MathUtils::EpsEquals(glm::vec4(0, 0, 0.5f, 1), glm::vec4(0, 0, 1, 1), 0.25f));
}

// ---- Lines and polygons ----

TEST(MathUtils, LinesIntersectInTheXZPlane) {
    // The height is read off the first line: it climbs from 2 to 4 and is at 3 halfway, where the
    // lines cross. The second line's height of 9 is ignored.
    ExpectNear(MathUtils::GetLinesIntersection({0, 2, 0}, {2, 4, 0}, {1, 9, -1}, {1, 9, 1}),
               {1, 3, 0});
    ExpectNear(MathUtils::GetLinesIntersection({0, 0, 0}, {1, 0, 1}, {0, 0, 4}, {4, 0, 0}),
               {2, 0, 2});
    // Lines are unbounded: the crossing may lie beyond the given points.
    ExpectNear(MathUtils::GetLinesIntersection({0, 0, 0}, {1, 0, 0}, {5, 0, 1}, {5, 0, 2}),
               {5, 0, 0});

    // Parallel lines have no crossing and no error is raised. A caller has to test the result with
    // isfinite before using it.
    glm::vec3 parallel =
        MathUtils::GetLinesIntersection({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1});
    EXPECT_FALSE(std::isfinite(parallel.x));
    EXPECT_FALSE(std::isfinite(parallel.z));
}

TEST(MathUtils, IsPointOnLine) {
    struct Case {
        glm::vec3 a;
        glm::vec3 b;
        glm::vec3 p;
        bool on;
    };
    // The tolerance is 0.1, both beside the line and past its ends: 0.05 off is still on it, 0.2
    // off is not. On the sloped line the expected z at x = 5 is 5, so 5.2 misses.
    const Case cases[] = {
        // An ordinary line along x.
        {{0, 0, 0}, {10, 0, 0}, {5, 0, 0.05f}, true},
        {{0, 0, 0}, {10, 0, 0}, {5, 7, 0}, true},  // y is not tested
        {{0, 0, 0}, {10, 0, 0}, {5, 0, 0.2f}, false},
        {{0, 0, 0}, {10, 0, 0}, {10.05f, 0, 0}, true},
        {{0, 0, 0}, {10, 0, 0}, {10.2f, 0, 0}, false},  // past the end
        {{0, 0, 0}, {10, 0, 0}, {-0.2f, 0, 0}, false},
        // A sloped line.
        {{0, 0, 0}, {10, 0, 10}, {5, 0, 5}, true},
        {{0, 0, 0}, {10, 0, 10}, {5, 0, 5.2f}, false},
        {{0, 0, 0}, {10, 0, 10}, {11, 0, 11}, false},
        // B.x - A.x <= 0.1: counted as parallel to z; only z is tested.
        {{5, 0, 0}, {0, 0, 0}, {100, 0, 0}, true},
        {{5, 0, 0}, {0, 0, 0}, {100, 0, 0.5f}, false},
        {{0, 0, 0}, {0, 0, 10}, {3, 0, 5}, true},
        {{0, 0, 0}, {0.1f, 0, 10}, {-4, 0, 10.05f}, true},
        {{0, 0, 0}, {0, 0, 10}, {0, 0, 10.2f}, false},
        {{0, 0, 10}, {0, 0, 0}, {0, 0, -0.05f}, true},
    };
    // Looping by index lets a failure name its row, since the points alone are hard to tell apart.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(MathUtils::IsPointOnLine(c.a, c.b, c.p), c.on) << "case " << i;
    }
}

TEST(MathUtils, PolyContainsPointIsHalfOpen) {
    // Counting bottom and left edges but not top and right ones means a point on the border
    // between two adjoining squares belongs to just one of them.
    const std::vector<glm::vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // An L: the square (0,0)-(2,2) without its top right quarter.
    const std::vector<glm::vec2> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    struct Case {
        // Points to one of the polygons above, so the rows share them without copying.
        const std::vector<glm::vec2>* poly;
        glm::vec2 p;
        bool inside;
    };
    const Case cases[] = {
        {&square, {0.5f, 0.5f}, true},   {&square, {0.5f, 1}, false},  // top edge
        {&square, {0.5f, 0}, true},                                    // bottom edge
        {&square, {0, 0.5f}, true},                                    // left edge
        {&square, {1, 0.5f}, false},                                   // right edge
        {&square, {1.5f, 0.5f}, false},  {&square, {-0.1f, 0.5f}, false},
        {&square, {0.5f, -0.1f}, false}, {&ell, {0.5f, 1.5f}, true},
        {&ell, {1.5f, 0.5f}, true},      {&ell, {1.5f, 1.5f}, false},  // the missing quarter
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathUtils::PolyContainsPoint(*c.poly, c.p), c.inside) << c.p.x << "," << c.p.y;
    // A polygon without corners contains nothing, and the edge loop must cope with having no last
    // corner.
    EXPECT_FALSE(MathUtils::PolyContainsPoint(std::vector<glm::vec2>{}, {0, 0}));
}

// ---- Navigation mesh and line of sight ----

class NavMeshTest : public ::testing::Test {
protected:
    // The active mesh is shared by the whole process. Clearing it on both sides keeps polygons
    // from leaking in from earlier tests or out to later ones.
    void SetUp() override { eng::NavMesh::Active().Clear(); }
    void TearDown() override { eng::NavMesh::Active().Clear(); }
    // The same mesh that ObjectIsSight and GetClosestSightPos consult, so polygons added here
    // affect them too.
    eng::NavMesh& mesh = eng::NavMesh::Active();
};

TEST_F(NavMeshTest, SharedEdgesAreInteriorInEitherDirection) {
    mesh.AddPolygon(Square(0, 0, 1, 1));
    // Wound the other way, and off by less than the tolerance at the shared edge.
    mesh.AddPolygon({{1.00005f, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}});
    EXPECT_EQ(mesh.PolygonCount(), 2u);
    // Two squares have eight edges. The shared one is counted once in each, so matching it removes
    // two and leaves six.
    EXPECT_EQ(mesh.BoundaryEdgeCount(), 6u);
}

TEST_F(NavMeshTest, RaycastOverTwoAdjacentPolygons) {
    mesh.AddPolygon(Square(0, 0, 1, 1));
    mesh.AddPolygon(Square(1, 0, 2, 1));
    struct Case {
        glm::vec3 from;
        glm::vec3 to;
        bool blocked;
    };
    // A ray is clear only if its whole length stays on the mesh. Touching or following the outer
    // border is allowed; leaving it or starting outside is not.
    const Case cases[] = {
        {{0.5f, 0, 0.5f}, {1.5f, 0, 0.5f}, false},   // across the shared edge
        {{0.1f, 3, 0.1f}, {1.9f, -2, 0.9f}, false},  // y is ignored
        {{0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, false},
        {{0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, true},  // leaves through the far edge
        {{0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}, true},  // leaves through the top
        {{3, 0, 0.5f}, {0.5f, 0, 0.5f}, true},     // starts off the mesh
        {{0, 0, 0}, {2, 0, 0}, false},             // along the border
        {{0, 0, 0.5f}, {2, 0, 0.5f}, false},       // from edge to edge
        {{1.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(mesh.Raycast(cases[i].from, cases[i].to), cases[i].blocked) << "case " << i;
}

TEST_F(NavMeshTest, RaycastStopsAtGapsAndNotches) {
    mesh.AddPolygon(Square(0, 0, 1, 1));
    EXPECT_TRUE(mesh.Raycast({0.5f, 0, 0.5f}, {1.5f, 0, 0.5f}));  // the neighbour is missing

    // Two rooms with a gap between them.
    mesh.AddPolygon(Square(2, 0, 3, 1));
    EXPECT_TRUE(mesh.Raycast({0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}));

    // A U: the path leaves the mesh and comes back in.
    mesh.Clear();
    // The arms cover x from 0 to 1 and from 2 to 3, joined only where z is below 1. At z = 2.5
    // both ends are on the mesh but the stretch from x = 1 to 2 is not, so checking the end points
    // alone would miss it. At z = 0.5 the base fills that stretch.
    mesh.AddPolygon(Square(0, 0, 1, 3));
    mesh.AddPolygon(Square(1, 0, 2, 1));
    mesh.AddPolygon(Square(2, 0, 3, 3));
    EXPECT_TRUE(mesh.Raycast({0.5f, 0, 2.5f}, {2.5f, 0, 2.5f}));
    EXPECT_FALSE(mesh.Raycast({0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}));
    EXPECT_FALSE(mesh.Raycast({0.5f, 0, 2.5f}, {0.5f, 0, 0.5f}));
}

TEST_F(NavMeshTest, EmptyMeshBlocksAndBadPolygonsAreRefused) {
    // With no polygons even a ray of zero length is blocked, because its start is off the mesh.
    EXPECT_TRUE(mesh.Raycast({0, 0, 0}, {0, 0, 0}));
    eng::LogCapture log;
    // A polygon needs at least three corners and finite coordinates. Each refusal logs one error
    // and adds nothing.
    mesh.AddPolygon({{0, 0, 0}, {1, 0, 0}});
    mesh.AddPolygon({{0, 0, 0}, {1, 0, 0}, {0, 0, std::numeric_limits<float>::quiet_NaN()}});
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 2u);
    EXPECT_EQ(mesh.PolygonCount(), 0u);
    mesh.AddPolygon(Square(0, 0, 1, 1));
    // An infinite end point counts as blocked, even though the start is on the mesh.
    EXPECT_TRUE(mesh.Raycast({0.5f, 0, 0.5f}, {std::numeric_limits<float>::infinity(), 0, 0}));
}

TEST_F(NavMeshTest, ObjectIsSightUsesTheActiveMesh) {
    mesh.AddPolygon(Square(0, 0, 1, 1));
    mesh.AddPolygon(Square(1, 0, 2, 1));
    // Sight is the opposite of a blocked ray, so a start off the mesh sees nothing, even when the
    // target is on it.
    EXPECT_TRUE(MathUtils::ObjectIsSight({0.5f, 0, 0.5f}, {1.5f, 0, 0.5f}));
    EXPECT_FALSE(MathUtils::ObjectIsSight({0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}));
    EXPECT_FALSE(MathUtils::ObjectIsSight({-1, 0, 0.5f}, {0.5f, 0, 0.5f}));
}

// Distance is measured on the ground. From (5, 5) the candidates (2, 0) and (0, 2) are both at
// squared distance 34, and the earlier angle wins. From (0.3, 0.4), which is 0.5 from T, (0, 2) is
// the nearest at 2.65 against 3.05 for (2, 0), so the result lies 0.5 from T towards it.
TEST_F(NavMeshTest, ClosestSightPosPicksTheNearestCandidateThatSees) {
    const glm::vec3 T(0, 0, 0);
    // Large enough to hold all four candidates, so only distance decides in the checks that
    // follow.
    mesh.AddPolygon(Square(-5, -5, 5, 5));
    // Candidates every 90 degrees at radius 2: (2,0), (0,2), (-2,0), (0,-2).
    ExpectNear(MathUtils::GetClosestSightPos({10, 1, 1}, T, 2, 90), {2, 1, 0});
    // The squared distance to (0, -2) is 1 + 49 = 50, against 1 + 81 = 82 for (-2, 0).
    ExpectNear(MathUtils::GetClosestSightPos({-1, 0, -9}, T, 2, 90), {0, 0, -2});
    // A tie keeps the first candidate.
    ExpectNear(MathUtils::GetClosestSightPos({5, 0, 5}, T, 2, 90), {2, 0, 0});
    // Closer to the target than the circle: pulled in to currPos's distance from T, on the
    // chosen candidate's side.
    ExpectNear(MathUtils::GetClosestSightPos({0.3f, 0, 0.4f}, T, 2, 90), {0, 0, 0.5f});

    // Only the candidate at 0 degrees is on the mesh: the nearer ones cannot see.
    mesh.Clear();
    mesh.AddPolygon(Square(-1, -1, 3, 1));
    // (-2, 0) would be nearest, but it lies outside the mesh, which starts at x = -1. Sight is a
    // condition that comes before distance.
    ExpectNear(MathUtils::GetClosestSightPos({-4, 0, 0}, T, 2, 90), {2, 0, 0});
}

TEST_F(NavMeshTest, ClosestSightPosFallsBackToTheTarget) {
    const glm::vec3 T(1, 2, 3);
    // No mesh: nothing can see.
    ExpectNear(MathUtils::GetClosestSightPos({9, 0, 9}, T, 2, 45), T);
    // The mesh now covers every candidate, so the fallbacks below come from the step alone and not
    // from missing sight.
    mesh.AddPolygon(Square(-10, -10, 10, 10));
    // A step that leaves no candidates, or one that would divide by zero.
    ExpectNear(MathUtils::GetClosestSightPos({9, 0, 9}, T, 2, 400), T);
    ExpectNear(MathUtils::GetClosestSightPos({9, 0, 9}, T, 2, 0), T);
    // A negative step must also end in the fallback, not in a loop that never reaches a full
    // circle.
    ExpectNear(MathUtils::GetClosestSightPos({9, 0, 9}, T, 2, -30), T);
}

// ---- Terrain texture weights ----

class TerrainTest : public ::testing::Test {
protected:
    // 10 x 20 world units over a 5 x 4 alpha map with three layers, placed at (100, 0, 200):
    // each cell is 2 x 5 units.
    eng::Terrain terrain{{10, 0, 20}, 5, 4, 3};
    // Subtracted from a world position before the cell is found, so cell (0, 0) starts here and
    // not at the world origin.
    const glm::vec3 tPos{100, 0, 200};
};

TEST_F(TerrainTest, TextureMixReadsTheCellUnderThePosition) {
    terrain.SetWeights(2, 2, {0.2f, 0.5f, 0.3f});
    // (104.5 - 100) / 2 = 2.25 and (211 - 200) / 5 = 2.2, both rounded down to cell (2, 2).
    std::vector<float> mix = MathUtils::GetTextureMix(terrain, tPos, {104.5f, 0, 211});
    EXPECT_EQ(mix, (std::vector<float>{0.2f, 0.5f, 0.3f}));
    EXPECT_EQ(MathUtils::GetMainTexture(terrain, tPos, {104.5f, 0, 211}), 1);
    EXPECT_EQ(MathUtils::GetTextureMix(terrain, tPos, {105.9f, 0, 214.9f}), mix);
    // x = 106 is exactly 3 cells in and belongs to the next cell, whose weights were not set.
    // Cells include their lower edge and not their upper one.
    EXPECT_NE(MathUtils::GetTextureMix(terrain, tPos, {106.0f, 0, 211}), mix);
}

TEST_F(TerrainTest, MainTexture) {
    struct Case {
        std::vector<float> weights;
        int main;
    };
    // The largest weight wins and a tie keeps the lower index. A layer must also be above 0 to be
    // chosen: in the row with -1, -2 and 0 nothing qualifies, so the answer stays 0.
    const Case cases[] = {
        {{0.1f, 0.2f, 0.7f}, 2}, {{0.4f, 0.4f, 0.2f}, 0}, {{0.2f, 0.4f, 0.4f}, 1},
        {{0, 0, 0}, 0},          {{-1, -2, 0}, 0},        {{0, 0, 0.01f}, 2},
    };
    for (const Case& c : cases) {
        terrain.SetWeights(0, 0, c.weights);
        EXPECT_EQ(MathUtils::GetMainTexture(terrain, tPos, {100.5f, 0, 200.5f}), c.main);
    }
}

TEST_F(TerrainTest, PositionsOffTheTerrainReadTheNearestEdgeCell) {
    // Three corners get different main layers, so each result below shows which cell was read.
    terrain.SetWeights(0, 3, {0, 0, 1});
    terrain.SetWeights(4, 0, {0, 1, 0});
    terrain.SetWeights(4, 3, {1, 0, 0});
    EXPECT_EQ(MathUtils::GetMainTexture(terrain, tPos, {50, 0, 500}), 2);
    // The position has to be limited before it becomes an integer, because converting a float
    // beyond the integer range is undefined in C++.
    EXPECT_EQ(MathUtils::GetMainTexture(terrain, tPos, {1e30f, 0, -1e30f}), 1);
    // The far corner works out as cell (5, 4), one past the last in both directions, and is pulled
    // back to (4, 3).
    EXPECT_EQ(MathUtils::GetMainTexture(terrain, tPos, {110, 0, 220}), 0);  // the far corner
    EXPECT_EQ(MathUtils::GetTextureMix(terrain, tPos, {110, 0, 220}),
              (std::vector<float>{1, 0, 0}));
    // A NaN position and a zero-sized terrain still read a cell of the map.
    EXPECT_EQ(MathUtils::GetTextureMix(terrain, tPos, {std::nanf(""), 0, 0}).size(), 3u);
    // With no size the cell calculation divides by zero, and the result must still land inside the
    // map.
    terrain.SetSize({0, 0, 0});
    EXPECT_EQ(MathUtils::GetTextureMix(terrain, tPos, {104, 0, 204}).size(), 3u);
}

TEST_F(TerrainTest, EmptyMapAndBadBlocks) {
    eng::Terrain empty;
    // A terrain without a map has no weights to return, and the main texture is then 0, the same
    // answer as when no layer stands out.
    EXPECT_TRUE(MathUtils::GetTextureMix(empty, {}, {1, 2, 3}).empty());
    EXPECT_EQ(MathUtils::GetMainTexture(empty, {}, {1, 2, 3}), 0);

    eng::LogCapture log;
    // Each of the six calls breaks one limit and logs one error. This block would reach column 5
    // of a map whose last column is 4; reads that fail return an empty list.
    EXPECT_TRUE(terrain.GetAlphamaps(4, 3, 2, 1).empty());
    EXPECT_TRUE(terrain.GetAlphamaps(-1, 0, 1, 1).empty());
    terrain.SetWeight(5, 0, 0, 1.0f);
    terrain.SetWeight(0, 0, 3, 1.0f);
    terrain.SetAlphamapResolution(-1, 2, 2);
    terrain.SetAlphamapResolution(100000, 100000, 8);
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 6u);
    // A refused resolution leaves the old map in place.
    EXPECT_EQ(terrain.AlphamapWidth(), 5);
    // Columns 3 to 4 and rows 2 to 3 touch the far corner and just fit, so the bounds check must
    // not be one too strict.
    EXPECT_EQ(terrain.GetAlphamaps(3, 2, 2, 2).size(), 2u * 2u * 3u);
}

TEST_F(TerrainTest, AlphamapBlocksAreLaidOutRowByRow) {
    terrain.SetWeight(1, 0, 2, 0.25f);
    terrain.SetWeight(0, 1, 0, 0.75f);
    std::vector<float> block = terrain.GetAlphamaps(0, 0, 2, 2);
    // Stops the test on a wrong size, because the indexing below would read past the end.
    ASSERT_EQ(block.size(), 12u);
    // A weight sits at (row * width + column) * layers + layer. Column 1 of row 0, layer 2, is (0
    // + 1) * 3 + 2 = 5; column 0 of row 1, layer 0, is (2 + 0) * 3 = 6. Swapping rows and columns
    // would exchange the two cells.
    EXPECT_FLOAT_EQ(block[(0 * 2 + 1) * 3 + 2], 0.25f);
    EXPECT_FLOAT_EQ(block[(1 * 2 + 0) * 3 + 0], 0.75f);
    EXPECT_FLOAT_EQ(terrain.GetWeight(1, 0, 2), 0.25f);
    // Reading a single weight outside the map gives 0.
    EXPECT_FLOAT_EQ(terrain.GetWeight(9, 9, 0), 0.0f);
}

// ---- Engine-driven values ----

TEST(MathUtils, NavmeshUpdateRateIsAQuarterOfTheTargetFrameRate) {
    // The target frame rate is process-wide, so it is kept here and put back at the end for later
    // tests.
    const int saved = eng::Time::TargetFrameRate();
    struct Case {
        int fps;
        int rate;
    };
    // The division drops the remainder: 30 / 4 gives 7, and 3 / 4 gives 0, so a caller that
    // divides by this rate must allow for zero.
    const Case cases[] = {{60, 15}, {30, 7}, {3, 0}, {120, 30}};
    for (const Case& c : cases) {
        eng::Time::SetTargetFrameRate(c.fps);
        EXPECT_EQ(MathUtils::NavmeshUpdateRate(), c.rate) << c.fps;
    }
    // The checks above do not stop the test when they fail, so this line is reached even after a
    // mismatch.
    eng::Time::SetTargetFrameRate(saved);
}

}  // namespace
}  // namespace pelko
