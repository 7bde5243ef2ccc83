/*
 * Runs a 2D physics layer through small scenes and compares the outcome with values worked out by
 * hand. Most tests place colliders and bodies through the fixture's helpers, step the engine or
 * the world, then read positions, velocities, masses and body counts. Contacts are gathered as
 * strings by a logging component, and tests often compare its whole list, so a repeated or stray
 * event fails just like a missing one. Two parameterized suites repeat one scene with different
 * body types or with different actions taken inside a contact callback. The last test drives Box2D
 * directly, without the engine.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <box2d/box2d.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/EngineFixture.h"

using namespace eng;
using pelko::test::EngineTest;
using pelko::test::Probe;

namespace {

// Writes down every contact its object is told of, as "trigger-enter Message".
class ContactLog : public Component {
public:
    std::vector<std::string> events;
    std::vector<std::string>* sink = nullptr;  // outlives the object
    // Optional reaction of a test to the contact. It runs after the event is stored, and an empty
    // function is skipped.
    std::function<void(std::string_view kind, GameObject& other)> then;

    // Matches the full text, kind and tag together, so "trigger-enter Zone" does not count exits
    // or contacts with other tags.
    int Count(std::string_view e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
    void OnTriggerEnter2D(GameObject& o) override { Add("trigger-enter", o); }
    void OnTriggerExit2D(GameObject& o) override { Add("trigger-exit", o); }
    void OnCollisionEnter2D(GameObject& o) override { Add("collision-enter", o); }
    void OnCollisionExit2D(GameObject& o) override { Add("collision-exit", o); }

private:
    // The four callbacks all end here. The entry holds the other object's tag, not its name, so
    // two objects with the same tag look alike in the log. The text is built before the reaction
    // runs, so whatever that does to either object cannot change what was recorded.
    void Add(std::string_view kind, GameObject& o) {
        std::string e = std::string(kind) + " " + o.tag();
        events.push_back(e);
        if (sink) sink->push_back(gameObject().name() + ": " + e);
        if (then) then(kind, o);  // last: it may destroy this object
    }
};

using Events = std::vector<std::string>;

}  // namespace

// Fixture with a physics world already in place and helpers that build up an object in layers: a
// bare tagged object, one with a box collider, then a body on top.
class PhysicsTest : public EngineTest {
protected:
    // Set up while the fixture is constructed, after the base class has made the engine, so the
    // world is there before a test body adds its first collider.
    PhysicsWorld& physics = engine.EmplaceSystem<PhysicsWorld>();

    GameObject* Object(const std::string& name, const std::string& tag, glm::vec2 pos) {
        GameObject* o = scene.CreateObject(name);
        o->SetTag(tag);
        o->transform().SetPosition(glm::vec3(pos, 0.0f));
        return o;
    }
    // Makes a collider without a body; a test that needs motion calls Body on the result. The size
    // is the full width and height, so {1, 4} reaches 0.5 to each side and 2 up and down.
    GameObject* Box(const std::string& name, const std::string& tag, glm::vec2 pos, glm::vec2 size,
                    bool trigger = false) {
        GameObject* o = Object(name, tag, pos);
        o->AddComponent<BoxCollider2D>(size)->SetIsTrigger(trigger);
        return o;
    }
    // A gravity scale of 0 lets a dynamic body keep a straight horizontal path, which keeps the
    // arithmetic of the contact tests simple.
    Rigidbody2D* Body(GameObject* o, BodyType type, float gravityScale = 1.0f) {
        auto* rb = o->AddComponent<Rigidbody2D>(type);
        rb->SetGravityScale(gravityScale);
        return rb;
    }
};

// The zone spans x from -0.5 to 0.5. The mover's circle reaches 0.3 ahead of its centre and its
// box only 0.25, so the two shapes enter and leave at different moments, yet one enter and one
// exit are expected.
TEST_F(PhysicsTest, TriggerEntersOnceWithTheOtherTagAndExitsWhenItLeaves) {
    GameObject* zone = Box("zone", "Checkpoint", {0, 0}, {1, 4}, true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* mover = Box("mover", "Player", {-3, 0}, {0.5f, 0.5f});
    mover->AddComponent<CircleCollider2D>(0.3f);  // two shapes of one object: still one pair
    auto* moverLog = mover->AddComponent<ContactLog>();
    Rigidbody2D* rb = Body(mover, BodyType::Dynamic, 0.0f);
    rb->SetVelocity({5, 0});

    // Three units at speed 5 take about 0.6 s, so the 2 s limit is only hit if the mover is slowed
    // or stopped.
    ASSERT_TRUE(engine.RunUntil([&] { return rb->position().x >= 0.0f; }, 2.0f));
    EXPECT_EQ(zoneLog->events, Events{"trigger-enter Player"});
    EXPECT_EQ(moverLog->events, Events{"trigger-enter Checkpoint"});

    ASSERT_TRUE(engine.RunUntil([&] { return rb->position().x >= 3.0f; }, 2.0f));
    // The extra parentheses keep the comma inside the braces from being read as a separator
    // between macro arguments.
    EXPECT_EQ(zoneLog->events, (Events{"trigger-enter Player", "trigger-exit Player"}));
    EXPECT_EQ(moverLog->events, (Events{"trigger-enter Checkpoint", "trigger-exit Checkpoint"}));
    EXPECT_NEAR(rb->velocity().x, 5.0f, 1e-4f) << "a trigger does not push";
}

struct HeroCase {
    const char* name;
    bool hasBody;
    // Ignored when hasBody is false.
    BodyType type;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const HeroCase& c, std::ostream* os) {
    *os << c.name;
}

class NewsSignTest : public PhysicsTest, public ::testing::WithParamInterface<HeroCase> {};

// The sign has no body and is moved by its transform every frame; the hero stands still. Box2D
// alone would miss the pair for a kinematic, static or body-less hero.
TEST_P(NewsSignTest, SlidingSignReachesTheStandingHeroOncePerSlide) {
    const HeroCase& hc = GetParam();
    GameObject* sign = Box("sign", "Message", {6, 0}, {1, 1}, true);
    auto* slide = sign->AddComponent<Probe>();
    // At 3 units per second the sign covers the 5 units from x = 6 to contact at x = 1 in about
    // 1.67 s. It moves through its transform alone, so the physics side has to pick up the new
    // place by itself.
    slide->onUpdate = [&] { sign->transform().Translate({-3.0f * Time::DeltaTime(), 0, 0}); };
    GameObject* hero = Box("hero", "Player", {0, 0}, {1, 2});
    if (hc.hasBody) Body(hero, hc.type, 0.0f);
    auto* log = hero->AddComponent<ContactLog>();
    float xAtContact = 0.0f;
    log->then = [&](std::string_view kind, GameObject& other) {
        // Exits are let through without action; otherwise putting the sign back would set off a
        // second reset.
        if (kind != "trigger-enter" || !other.CompareTag("Message")) return;
        xAtContact = other.transform().Position().x;
        other.transform().SetPosition({6, 0, 0});  // each question puts the sign back
    };

    ASSERT_TRUE(engine.RunUntil([&] { return !log->events.empty(); }, 3.0f)) << hc.name;
    // The sign has already been put back at x = 6 by now, but the exit that follows from this must
    // not have been reported yet.
    EXPECT_EQ(log->events, Events{"trigger-enter Message"});
    // Edges meet at x = 1; one frame of lag and the shapes' skin either side.
    EXPECT_GT(xAtContact, 0.9f);
    EXPECT_LT(xAtContact, 1.05f);

    // The first contact comes at about 1.67 s and the second at about 3.33 s. Running 2 s past the
    // first reaches the second but not a third, hence two enters, and two exits because each enter
    // sends the sign away.
    engine.RunSeconds(2.0f);
    EXPECT_EQ(log->Count("trigger-enter Message"), 2) << "once per slide";
    EXPECT_EQ(log->Count("trigger-exit Message"), 2);
    glm::vec3 p = hero->transform().Position();
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Heroes, NewsSignTest,
                         ::testing::Values(HeroCase{"dynamic", true, BodyType::Dynamic},
                                           HeroCase{"kinematic", true, BodyType::Kinematic},
                                           HeroCase{"static", true, BodyType::Static},
                                           HeroCase{"no body", false, BodyType::Static}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "no body" becomes "no_body".
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMass) {
    // A way to build a body and the mass it should end up with. The build function gets a bare
    // object, so the order in which colliders and body are added is part of the case.
    struct Case {
        const char* name;
        std::function<Rigidbody2D*(GameObject&)> build;
        float mass;
    };
    const float pi = std::numbers::pi_v<float>;
    std::vector<Case> cases{
        {"box 2x1, density 1.5",
         [](GameObject& o) {
             // Area times density: 2 * 1 * 1.5 = 3.
             o.AddComponent<BoxCollider2D>(glm::vec2(2, 1))->SetDensity(1.5f);
             return o.AddComponent<Rigidbody2D>();
         },
         3.0f},
        {"circle r 0.5, density 2",
         [](GameObject& o) {
             // The area is pi * 0.25, and density 2 makes the mass pi / 2.
             o.AddComponent<CircleCollider2D>(0.5f)->SetDensity(2.0f);
             return o.AddComponent<Rigidbody2D>();
         },
         pi / 2.0f},
        {"unit box scaled 2x3",
         [](GameObject& o) {
             // The collider's default size is 1x1 and its default density 1, so the scale alone
             // gives 2 * 3 = 6.
             o.transform().SetLocalScale({2, 3, 1});
             o.AddComponent<BoxCollider2D>();
             return o.AddComponent<Rigidbody2D>();
         },
         6.0f},
        {"two colliders",
         [](GameObject& o) {
             o.AddComponent<BoxCollider2D>(glm::vec2(1, 1));
             // Areas 1 and 2 add up to 3. The offset moves the centre of mass to x = 2, away from
             // the object's origin, and the velocity change must still be impulse over mass.
             o.AddComponent<BoxCollider2D>(glm::vec2(1, 2))->SetOffset({3, 0});
             return o.AddComponent<Rigidbody2D>();
         },
         3.0f},
        {"mass set",
         [](GameObject& o) {
             o.AddComponent<BoxCollider2D>(glm::vec2(1, 1));
             auto* rb = o.AddComponent<Rigidbody2D>();
             // An explicit mass replaces the 1 that the collider's area would give.
             rb->SetMass(4.0f);
             return rb;
         },
         4.0f},
        {"no collider", [](GameObject& o) { return o.AddComponent<Rigidbody2D>(); }, 1.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        GameObject* o = Object(c.name, "Boss", {x, 0});
        // Objects of earlier cases stay in the scene, so the next one is placed well clear of
        // them.
        x += 20.0f;
        Rigidbody2D* rb = c.build(*o);
        EXPECT_NEAR(rb->mass(), c.mass, 1e-4f) << c.name;
        rb->SetVelocity({1, 0});
        const glm::vec2 j{3.0f, -1.5f};
        rb->AddForce(j, ForceMode::Impulse);
        // No step runs in this test, so the impulse has to show in the velocity at once. For mass
        // 3 the result is 1 + 3 / 3 = 2 across and -1.5 / 3 = -0.5 down.
        glm::vec2 v = rb->velocity();
        EXPECT_NEAR(v.x, 1.0f + j.x / c.mass, 1e-4f) << c.name;
        EXPECT_NEAR(v.y, j.y / c.mass, 1e-4f) << c.name;
    }
}

TEST_F(PhysicsTest, ForceActsOverOneStepAndNotOnKinematicOrStaticBodies) {
    // The bodies below keep the default gravity scale of 1; without this, gravity would mix into
    // the y velocities.
    physics.SetGravity({0, 0});
    GameObject* o = Box("dyn", "Untagged", {0, 0}, {2, 1});  // mass 2
    auto* rb = Body(o, BodyType::Dynamic);
    rb->AddForce({10, 4});
    EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f) << "a force waits for the step";
    // Steps the world directly instead of running the engine, so exactly one step of a known
    // length passes between the readings.
    physics.FixedStep(0.02f);
    // Force over mass times the step: 10 / 2 * 0.02 = 0.1 across and 4 / 2 * 0.02 = 0.04 up.
    EXPECT_NEAR(rb->velocity().x, 10.0f / 2.0f * 0.02f, 1e-5f);
    EXPECT_NEAR(rb->velocity().y, 4.0f / 2.0f * 0.02f, 1e-5f);
    physics.FixedStep(0.02f);
    // Still 0.1 after the second step. A force that stayed on the body would have brought it to
    // 0.2.
    EXPECT_NEAR(rb->velocity().x, 0.1f, 1e-5f) << "forces do not carry over";

    for (BodyType t : {BodyType::Kinematic, BodyType::Static}) {
        // The kinematic box of the first pass is still at this spot when the static one is placed
        // on it. Contacts push neither kind, so the overlap does not disturb the position check.
        auto* other = Body(Box("other", "Untagged", {10, 0}, {1, 1}), t);
        other->AddForce({5, 5}, ForceMode::Impulse);
        other->AddForce({5, 5});
        physics.FixedStep(0.02f);
        EXPECT_EQ(other->velocity(), glm::vec2(0.0f));
        EXPECT_EQ(other->position(), glm::vec2(10, 0));
    }
}

TEST_F(PhysicsTest, GravityScaleScalesTheFallAndTheTransformFollows) {
    std::vector<Rigidbody2D*> rbs;
    for (int i = 0; i < 3; ++i) {
        GameObject* o = Box("b" + std::to_string(i), "Untagged", {i * 5.0f, 0}, {1, 1});
        // The helper places objects at z = 0, so the depth is set again here, before the body is
        // added, to show later that the simulation leaves it alone.
        o->transform().SetPosition({i * 5.0f, 0, 3});
        rbs.push_back(Body(o, BodyType::Dynamic, static_cast<float>(i)));
    }
    engine.RunSeconds(1.0f);
    // The expected values use the simulated time instead of a flat 1 s, because the fixed steps
    // need not add up to exactly the time asked for.
    float t = Time::FixedTime();
    ASSERT_GT(t, 0.9f);
    EXPECT_EQ(rbs[0]->position(), glm::vec2(0, 0)) << "gravity scale 0 keeps it still";
    EXPECT_EQ(rbs[0]->velocity(), glm::vec2(0, 0));
    EXPECT_NEAR(rbs[1]->velocity().y, -9.81f * t, 1e-3f);
    EXPECT_NEAR(rbs[2]->velocity().y, -2.0f * 9.81f * t, 2e-3f);
    float drop1 = -rbs[1]->position().y, drop2 = -rbs[2]->position().y;
    // Each step updates the velocity first and then moves by it, so n steps of length h fall g * h
    // * h * n * (n + 1) / 2, which is g * t * (t + h) / 2. At t = 1 and h = 0.02 that is about
    // 5.00, against 4.905 for a smooth fall, a gap wider than the tolerance.
    EXPECT_NEAR(drop1, 0.5f * 9.81f * t * (t + 0.02f), 1e-2f);  // stepwise integration
    EXPECT_NEAR(drop2, 2.0f * drop1, 1e-3f);
    for (Rigidbody2D* rb : rbs) {
        glm::vec3 p = rb->transform().Position();
        EXPECT_FLOAT_EQ(p.y, rb->position().y);
        EXPECT_FLOAT_EQ(p.z, 3.0f) << "z is the transform's";
    }

    physics.SetGravity({0, -20});
    rbs[1]->SetVelocity({0, 0});
    engine.RunSeconds(0.5f);
    // Only time since the change counts, as the velocity was reset to zero: half a second under
    // the new gravity gives about -10. The body already existed, so the new gravity must reach it
    // too.
    EXPECT_NEAR(rbs[1]->velocity().y, -20.0f * (Time::FixedTime() - t), 1e-3f);
}

TEST_F(PhysicsTest, BodyAddedAtRunTimeTakesOverTheCollidersAndFalls) {
    Box("ground", "Ground", {0, -5}, {10, 1});
    GameObject* shot = Box("shot", "Bullet", {0, 0}, {0.5f, 0.5f});
    auto* log = shot->AddComponent<ContactLog>();
    engine.RunSeconds(0.5f);
    EXPECT_EQ(shot->transform().Position(), glm::vec3(0.0f)) << "no body: it stays";
    // A collider without a Rigidbody2D still has a body of its own in the world, one for the
    // ground and one for the shot.
    EXPECT_EQ(physics.BodyCount(), 2u);

    auto* rb = shot->AddComponent<Rigidbody2D>();
    EXPECT_EQ(shot->GetComponent<BoxCollider2D>()->attachedRigidbody(), rb);
    EXPECT_EQ(physics.BodyCount(), 2u) << "the collider left its own body for the new one";
    // The mass comes from the collider that was there first: 0.5 * 0.5 at density 1.
    EXPECT_NEAR(rb->mass(), 0.25f, 1e-5f);

    ASSERT_TRUE(engine.RunUntil([&] { return log->Count("collision-enter Ground") > 0; }, 3.0f));
    engine.RunSeconds(1.0f);
    // Another second at rest must add nothing: no exit from small bounces and no second enter.
    EXPECT_EQ(log->events, Events{"collision-enter Ground"});
    // The ground's top is at -5 + 0.5 = -4.5, and half the shot's height puts its centre at -4.25.
    EXPECT_NEAR(shot->transform().Position().y, -4.25f, 0.05f) << "it rests on the ground";
}

TEST_F(PhysicsTest, BodyUnderAMovingParentFallsAndScrollsWithIt) {
    GameObject* strip = Object("strip", "Untagged", {0, 0});
    auto* scroll = strip->AddComponent<Probe>();
    scroll->onUpdate = [&] { strip->transform().Translate({-2.0f * Time::DeltaTime(), 0, 0}); };
    GameObject* shot = Box("shot", "Bullet", {1, 0}, {0.5f, 0.5f});
    shot->AddComponent<Rigidbody2D>();
    // The strip is still at the origin, so attaching the shot leaves it at x = 1 in the world.
    shot->transform().SetParent(&strip->transform());
    engine.RunSeconds(1.0f);
    glm::vec3 p = shot->transform().Position();
    // x comes from the parent and y from the simulation. With the strip near -2 the shot should be
    // near -1. The parent moves it every frame, so a fall past -4 also shows that such moves do
    // not reset the falling speed.
    EXPECT_NEAR(p.x, 1.0f + strip->transform().Position().x, 1e-3f);
    EXPECT_LT(strip->transform().Position().x, -1.9f);
    EXPECT_LT(p.y, -4.0f);
}

TEST_F(PhysicsTest, BodyTypesMoveAsTheirKindDoes) {
    auto* kin = Body(Box("kin", "Untagged", {0, 0}, {1, 1}), BodyType::Kinematic);
    kin->SetVelocity({2, 0});
    auto* stat = Body(Box("stat", "Untagged", {20, 0}, {1, 1}), BodyType::Static);
    // A velocity given to a static body is dropped; it reads back as zero below.
    stat->SetVelocity({2, 0});
    // The floor's top is at -2.5, so the crate, half a unit from centre to edge, comes to rest at
    // y = -2. The three groups stand 20 apart and do not meet.
    GameObject* floor = Box("floor", "Floor", {40, -3}, {4, 1});
    Body(floor, BodyType::Static);
    auto* floorLog = floor->AddComponent<ContactLog>();
    GameObject* crate = Box("crate", "Crate", {40, 0}, {1, 1});
    auto* crateLog = crate->AddComponent<ContactLog>();
    auto* dyn = Body(crate, BodyType::Dynamic);

    engine.RunSeconds(2.0f);
    float t = Time::FixedTime();
    EXPECT_NEAR(kin->position().x, 2.0f * t, 1e-3f) << "kinematic: its own velocity";
    EXPECT_FLOAT_EQ(kin->position().y, 0.0f) << "kinematic: no gravity";
    EXPECT_FLOAT_EQ(kin->transform().Position().x, kin->position().x);
    EXPECT_EQ(stat->position(), glm::vec2(20, 0)) << "static: never moves";
    EXPECT_EQ(stat->velocity(), glm::vec2(0, 0));
    EXPECT_NEAR(dyn->position().y, -2.0f, 0.05f) << "dynamic: falls and rests on the floor";
    EXPECT_EQ(crateLog->events, Events{"collision-enter Floor"});
    EXPECT_EQ(floorLog->events, Events{"collision-enter Crate"});

    // A kinematic body against a solid without a body: the collision is reported too.
    GameObject* wall = Box("wall", "Wall", {10, 0}, {1, 4});
    auto* wallLog = wall->AddComponent<ContactLog>();
    // The kinematic box is near x = 4 with its right edge at 4.5. The wall begins at 9.5, so the
    // gap of 5 closes in about 2.5 s at speed 2.
    ASSERT_TRUE(engine.RunUntil([&] { return !wallLog->events.empty(); }, 5.0f));
    EXPECT_EQ(wallLog->events, Events{"collision-enter Untagged"});

    // Dynamic made static mid-fall stops where it is.
    auto* faller = Body(Box("faller", "Untagged", {60, 0}, {1, 1}), BodyType::Dynamic);
    engine.RunSeconds(0.3f);
    faller->SetBodyType(BodyType::Static);
    glm::vec2 stopped = faller->position();
    engine.RunSeconds(0.3f);
    EXPECT_EQ(faller->position(), stopped);
    // Makes sure the body had really been falling before it was stopped; otherwise the check above
    // would pass for one that never moved.
    EXPECT_LT(stopped.y, -0.1f);
}

TEST_F(PhysicsTest, TransformAndBodyFollowEachOther) {
    physics.SetGravity({0, 0});
    GameObject* o = Box("spinner", "Untagged", {0, 0}, {1, 1});
    o->transform().SetEulerAngles({0, 180, 0});  // mirrored sprite
    auto* rb = Body(o, BodyType::Dynamic);
    rb->SetAngularVelocity(90.0f);
    engine.RunSeconds(1.0f);
    float turned = 90.0f * Time::FixedTime();
    EXPECT_NEAR(rb->rotation(), turned, 0.05f);
    glm::vec3 up = o->transform().Up();
    // Recovers the turn from the up vector, which for a turn by a is (-sin a, cos a): at 90
    // degrees it is (-1, 0) and atan2(1, 0) gives 90 back. The half turn about y leaves up
    // unchanged, so the mirrored sprite has to turn the same way as a plain one.
    EXPECT_NEAR(glm::degrees(std::atan2(-up.x, up.y)), turned, 0.05f);
    EXPECT_NEAR(o->transform().Forward().z, -1.0f, 1e-4f) << "the mirror survives the turn";

    // Game code moving the transform moves the body; the velocity is kept.
    rb->SetAngularVelocity(0.0f);
    rb->SetVelocity({1, 0});
    o->transform().SetPosition({5, 5, 0});
    // Read with no step in between, so the body must already answer with the place given to the
    // transform.
    EXPECT_EQ(rb->position(), glm::vec2(5, 5));
    float before = Time::FixedTime();
    engine.RunSeconds(0.5f);
    // Velocity 1 was set before the jump, so x is 5 plus the time simulated since; a jump that
    // cleared the velocity would leave it at 5.
    EXPECT_NEAR(rb->position().x, 5.0f + (Time::FixedTime() - before), 1e-4f);
    EXPECT_FLOAT_EQ(rb->position().y, 5.0f);

    // Setting the body's position moves the transform at once.
    rb->SetPosition({-2, 3});
    EXPECT_EQ(glm::vec2(o->transform().Position()), glm::vec2(-2, 3));
    EXPECT_EQ(rb->position(), glm::vec2(-2, 3));
}

TEST_F(PhysicsTest, UnsimulatedOrRotationFrozenBodiesHoldStill) {
    GameObject* zone = Box("zone", "Zone", {0, -2}, {4, 1}, true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* o = Box("crate", "Crate", {0, 0}, {1, 1});
    auto* rb = Body(o, BodyType::Dynamic);
    // Gravity stays on, so only the switched-off simulation keeps the crate at the origin for the
    // next second.
    rb->SetSimulated(false);
    engine.RunSeconds(1.0f);
    EXPECT_EQ(rb->position(), glm::vec2(0, 0));
    rb->SetSimulated(true);
    // The zone's top is at -1.5, so the crate touches it after falling 1 unit, in a little under
    // half a second.
    ASSERT_TRUE(engine.RunUntil([&] { return !zoneLog->events.empty(); }, 2.0f));
    EXPECT_EQ(zoneLog->events, Events{"trigger-enter Crate"});
    rb->SetSimulated(false);
    engine.RunFrames(3);
    EXPECT_EQ(zoneLog->events, (Events{"trigger-enter Crate", "trigger-exit Crate"}))
        << "a body out of the simulation touches nothing";

    physics.SetGravity({0, 0});
    rb->SetSimulated(true);
    rb->SetFreezeRotation(true);
    // With rotation frozen, the angular velocity set here must read back as zero and turn nothing,
    // while the mass of the 1x1 box stays 1.
    rb->SetAngularVelocity(90.0f);
    engine.RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(rb->rotation(), 0.0f);
    EXPECT_FLOAT_EQ(rb->angularVelocity(), 0.0f);
    EXPECT_NEAR(rb->mass(), 1.0f, 1e-6f);
}

// One action to take in the middle of contact reporting, and who should still be told afterwards.
struct CallbackCase {
    const char* name;
    // Run by the hero's first component on its trigger enter.
    std::function<void(Scene&, GameObject& hero, GameObject& zone)> act;
    // False where the action destroys or deactivates the hero itself: its remaining components
    // must then not be called.
    bool secondHeroComponentHears;
    bool zoneMayMiss;  // the zone is gone or inactive: told only if its turn came first
};

void PrintTo(const CallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class ContactCallbackTest : public PhysicsTest,
                            public ::testing::WithParamInterface<CallbackCase> {};

// The hero's two logs and the zone's log write to one shared list. The first hero log carries out
// the case's action during its own callback, while others may still be waiting to be told, so the
// list shows who was reached after the world had changed.
TEST_P(ContactCallbackTest, CallbackMayChangeTheWorldSafely) {
    const CallbackCase& cc = GetParam();
    Events all;
    GameObject* zone = Box("zone", "Zone", {0, 0}, {2, 2}, true);
    zone->AddComponent<ContactLog>()->sink = &all;
    GameObject* hero = Box("hero", "Player", {-3, 0}, {1, 1});
    // The hero's front edge starts at -2.5 and the zone's at -1, so they meet after about 0.4 s
    // and, if nothing interferes, part after about 1.1 s. The 3 s run covers both.
    Body(hero, BodyType::Dynamic, 0.0f)->SetVelocity({4, 0});
    auto* first = hero->AddComponent<ContactLog>();
    first->sink = &all;
    first->then = [&](std::string_view kind, GameObject& other) {
        if (kind == "trigger-enter") cc.act(scene, *hero, other);
    };
    hero->AddComponent<ContactLog>()->sink = &all;  // told after the first one acted

    engine.RunSeconds(3.0f);
    auto count = [&](const std::string& e) { return std::count(all.begin(), all.end(), e); };
    // Both hero logs write under the same object name, so 2 means the second was told as well and
    // 1 means only the first.
    EXPECT_EQ(count("hero: trigger-enter Zone"), cc.secondHeroComponentHears ? 2 : 1) << cc.name;
    // A zone that stays active is owed its enter exactly once, even when the hero was destroyed or
    // switched off in the same round.
    if (cc.zoneMayMiss)
        EXPECT_LE(count("zone: trigger-enter Player"), 1) << cc.name;
    else
        EXPECT_EQ(count("zone: trigger-enter Player"), 1) << cc.name;
    // Whether an exit follows depends on the action, but it must not be reported twice.
    EXPECT_LE(count("zone: trigger-exit Player"), 1) << cc.name;
    size_t active = 0;
    for (GameObject* o : scene.Roots()) active += o->activeInHierarchy() ? 1 : 0;
    // Each active object should own one body. Removing the hero's Rigidbody2D does not lower the
    // count, as its collider goes back to a body of its own, and a body added to the zone takes
    // the place of the one its collider had.
    EXPECT_EQ(physics.BodyCount(), active) << cc.name;
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ContactCallbackTest,
    ::testing::Values(
        CallbackCase{"destroy_self", [](Scene& s, GameObject& h, GameObject&) { s.Destroy(&h); },
                     false, false},
        CallbackCase{"destroy_other", [](Scene& s, GameObject&, GameObject& z) { s.Destroy(&z); },
                     true, true},
        CallbackCase{"destroy_both",
                     [](Scene& s, GameObject& h, GameObject& z) {
                         s.Destroy(&z);
                         s.Destroy(&h);
                     },
                     false, true},
        CallbackCase{"deactivate_self",
                     [](Scene&, GameObject& h, GameObject&) { h.SetActive(false); }, false, false},
        CallbackCase{"deactivate_other",
                     [](Scene&, GameObject&, GameObject& z) { z.SetActive(false); }, true, true},
        CallbackCase{"body_for_other",
                     [](Scene&, GameObject&, GameObject& z) {
                         // Moves the zone's collider to a new body while the contact is still
                         // being reported. The zone must hear its enter once, not again for the
                         // new body.
                         z.AddComponent<Rigidbody2D>(BodyType::Kinematic);
                     },
                     true, false},
        CallbackCase{
            "remove_own_body",
            [](Scene& s, GameObject& h, GameObject&) { s.Destroy(h.GetComponent<Rigidbody2D>()); },
            true, false},
        CallbackCase{"disable_own_collider",
                     [](Scene&, GameObject& h, GameObject&) {
                         // Switches off the collider that made the contact. The object stays
                         // active, so its second component is still told.
                         h.GetComponent<BoxCollider2D>()->SetEnabled(false);
                     },
                     true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DisabledColliderOrInactiveObjectStopsContacts) {
    GameObject* zone = Box("zone", "Zone", {0, 0}, {2, 2}, true);
    auto* zoneCollider = zone->GetComponent<BoxCollider2D>();
    GameObject* hero = Box("hero", "Player", {0, 0}, {1, 1});
    Body(hero, BodyType::Kinematic);
    auto* log = hero->AddComponent<ContactLog>();
    engine.RunFrames(3);
    EXPECT_EQ(log->events, Events{"trigger-enter Zone"});

    zoneCollider->SetEnabled(false);
    engine.RunFrames(3);
    EXPECT_EQ(log->events, (Events{"trigger-enter Zone", "trigger-exit Zone"}));
    // The shapes would still overlap here, 0.5 being less than the 1.5 at which they part, so the
    // silence is due to the disabled collider and not to distance.
    hero->transform().SetPosition({0.5f, 0, 0});
    engine.RunFrames(3);
    EXPECT_EQ(log->events.size(), 2u) << "a disabled collider touches nothing";

    zoneCollider->SetEnabled(true);
    engine.RunFrames(3);
    EXPECT_EQ(log->Count("trigger-enter Zone"), 2);

    zone->SetActive(false);
    engine.RunFrames(3);
    // The hero is told of the exit although the zone itself is inactive by then.
    EXPECT_EQ(log->Count("trigger-exit Zone"), 2);
    zone->SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(log->Count("trigger-enter Zone"), 3);
}

// Changes that rebuild a shape or hand it to another body must not show up as an exit and a new
// enter while the two objects still overlap.
TEST_F(PhysicsTest, ReshapingOrRehomingWhileTouchingReportsNothingNew) {
    GameObject* zone = Box("zone", "Zone", {0, 0}, {4, 4}, true);
    auto* zoneBox = zone->GetComponent<BoxCollider2D>();
    GameObject* hero = Box("hero", "Player", {0, 0}, {1, 1});
    auto* log = hero->AddComponent<ContactLog>();
    engine.RunFrames(3);
    ASSERT_EQ(log->events, Events{"trigger-enter Zone"});

    auto* pulse = zone->AddComponent<Probe>();
    pulse->onUpdate = [&] {
        // The scale stays between 0.9 and 1.1, so the zone's half width never drops below 1.8 and
        // the hero, reaching 0.5 from the centre, is covered throughout.
        float s = 1.0f + 0.1f * std::sin(static_cast<float>(Time::FrameCount()));
        zone->transform().SetLocalScale({s, s, 1});
    };
    engine.RunFrames(10);
    // The hero's collider passes from its own body to this new one in the middle of a contact.
    hero->AddComponent<Rigidbody2D>(BodyType::Kinematic);
    engine.RunFrames(3);
    zoneBox->SetOffset({0.1f, 0});
    engine.RunFrames(3);
    EXPECT_EQ(log->events, Events{"trigger-enter Zone"});

    zoneBox->SetSize({0.2f, 0.2f});
    // The zone is now a small box around x = 5, far from the hero's edge at 0.5 even while the
    // scale goes on pulsing.
    zoneBox->SetOffset({5, 0});
    engine.RunFrames(3);
    EXPECT_EQ(log->events, (Events{"trigger-enter Zone", "trigger-exit Zone"}))
        << "a shape that shrinks away leaves";

    // A trigger turned solid changes the kind of contact.
    zoneBox->SetOffset({0, 0});
    zoneBox->SetSize({4, 4});
    engine.RunFrames(3);
    // The pair never parts, yet the trigger contact has to be closed with an exit before the solid
    // one opens with a collision enter.
    zoneBox->SetIsTrigger(false);
    engine.RunFrames(3);
    EXPECT_EQ(log->events, (Events{"trigger-enter Zone", "trigger-exit Zone", "trigger-enter Zone",
                                   "trigger-exit Zone", "collision-enter Zone"}));
}

TEST_F(PhysicsTest, DestroyedObjectsLeaveNoBodiesAndSceneReloadClearsAll) {
    for (int i = 0; i < 4; ++i) {
        // Boxes 1 wide set 0.5 apart overlap their neighbours, so contacts are open when objects
        // are destroyed below. The odd ones are triggers, and only the first two get a
        // Rigidbody2D.
        GameObject* o = Box("b" + std::to_string(i), "Untagged", {i * 0.5f, 0}, {1, 1}, i % 2 == 1);
        if (i < 2) Body(o, BodyType::Dynamic);
        o->AddComponent<ContactLog>();
    }
    GameObject* child = scene.Find("b0")->AddChild("child");
    child->AddComponent<CircleCollider2D>(0.2f);  // joins its parent's body
    EXPECT_EQ(child->GetComponent<CircleCollider2D>()->attachedRigidbody(),
              scene.Find("b0")->GetComponent<Rigidbody2D>());
    // One body for each of the four boxes, with or without a Rigidbody2D; the child's circle adds
    // none.
    EXPECT_EQ(physics.BodyCount(), 4u);
    engine.RunFrames(5);
    scene.Destroy(scene.Find("b0"));
    scene.Destroy(scene.Find("b3"));
    engine.RunFrames(2);
    // b0 takes its child along, and b1 and b2 remain.
    EXPECT_EQ(physics.BodyCount(), 2u);

    engine.SetSceneBuilder([](Scene& s) {
        GameObject* o = s.CreateObject("fresh");
        o->AddComponent<BoxCollider2D>();
        o->AddComponent<Rigidbody2D>();
    });
    engine.ReloadScene();
    engine.Step();
    // Only the new scene's object counts: the two bodies left from the old scene must be gone.
    EXPECT_EQ(physics.BodyCount(), 1u);
    engine.RunSeconds(0.5f);
    EXPECT_LT(scene.Find("fresh")->transform().Position().y, -0.5f);
}

// Uses the plain engine fixture, because PhysicsTest would already have made the world. Components
// created first have to be picked up when the world appears, without being added again.
TEST_F(EngineTest, PhysicsWorldCreatedLateAdoptsBodiesAlreadyThere) {
    GameObject* o = scene.CreateObject("early");
    o->AddComponent<BoxCollider2D>();
    auto* rb = o->AddComponent<Rigidbody2D>();
    EXPECT_EQ(rb->mass(), 0.0f) << "no world yet";
    auto& physics = engine.EmplaceSystem<PhysicsWorld>();
    EXPECT_EQ(PhysicsWorld::Current(), &physics);
    EXPECT_EQ(physics.BodyCount(), 1u);
    EXPECT_NEAR(rb->mass(), 1.0f, 1e-6f);
    engine.RunSeconds(0.5f);
    EXPECT_LT(o->transform().Position().y, -0.5f);
}

TEST_F(PhysicsTest, BadValuesAreRefusedAndDegenerateShapesTouchNothing) {
    GameObject* o = Box("hero", "Player", {1, 2}, {1, 1});
    auto* rb = Body(o, BodyType::Dynamic, 0.0f);
    auto* log = o->AddComponent<ContactLog>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    {
        // Limits the count to the seven refused calls inside this block, one error for each;
        // nothing logged later can alter it.
        LogCapture capture;
        rb->SetPosition({nan, 0});
        rb->AddForce({inf, 0}, ForceMode::Impulse);
        rb->SetVelocity({0, nan});
        rb->SetMass(-1.0f);
        rb->SetMass(0.0f);
        o->GetComponent<BoxCollider2D>()->SetDensity(-2.0f);
        physics.SetGravity({nan, 0});
        EXPECT_EQ(capture.Count(LogLevel::Error), 7u);
    }
    // A refused call leaves the old value in place: the starting position, zero velocity, the mass
    // of 1 from the collider and the default gravity.
    EXPECT_EQ(rb->position(), glm::vec2(1, 2));
    EXPECT_EQ(rb->velocity(), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
    EXPECT_EQ(physics.gravity(), glm::vec2(0.0f, -9.81f));

    // Zero size, or an object scaled to nothing (a pop-in tween's start), has no shape.
    GameObject* flat = Box("flat", "Flat", {1, 2}, {0, 1}, true);
    GameObject* popped = Box("popped", "Popped", {1, 2}, {1, 1}, true);
    popped->transform().SetLocalScale({0, 0, 0});
    engine.RunFrames(3);
    EXPECT_FALSE(flat->GetComponent<BoxCollider2D>()->HasShape());
    EXPECT_TRUE(log->events.empty());
    // The shape comes back with the scale, and as the hero is already standing there, an enter
    // follows without either object moving.
    popped->transform().SetLocalScale({1, 1, 1});
    engine.RunFrames(3);
    EXPECT_EQ(log->events, Events{"trigger-enter Popped"});
    o->transform().SetPosition({nan, 0, 0});
    // No expectation comes after this; the test passes if the frames run through.
    engine.RunFrames(3);  // a non-finite transform is not given to the simulation
}

// Box2D's step profile goes unmeasured (the game never reads it and timing each step was a
// tenth of a frame): a pile of bodies that takes well over a millisecond a step reads zero.
TEST(PhysicsProfile, Box2DStepsAreNotTimed) {
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef groundDef;
    b2PolygonShape ground;
    // SetAsBox takes half sizes, so this ground is 100 wide and 2 high, with its top at y = 1.
    ground.SetAsBox(50.0f, 1.0f);
    world.CreateBody(&groundDef)->CreateFixture(&ground, 0.0f);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    for (int i = 0; i < 300; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // Ten rows of 30 unit boxes, stacked edge to edge from the ground up. Box 31, for example,
        // is the second in the second row, at x = -14 and y = 2.5.
        def.position.Set(static_cast<float>(i % 30) - 15.0f, 1.5f + static_cast<float>(i / 30));
        world.CreateBody(&def)->CreateFixture(&box, 1.0f);
    }
    float measured = 0.0f;
    for (int i = 0; i < 20; ++i) {
        world.Step(1.0f / 50.0f, 8, 3);
        const b2Profile& p = world.GetProfile();
        // The profile describes only the latest step, so it is added up after each one. The times
        // are not negative, so a single measured phase in any of the 20 steps would lift the sum
        // above zero.
        measured += p.step + p.collide + p.solve + p.solveInit + p.solveVelocity + p.solvePosition +
                    p.broadphase + p.solveTOI;
    }
    // An exact comparison is right here, because a sum of untouched zeros has no rounding error.
    EXPECT_EQ(measured, 0.0f);
}
