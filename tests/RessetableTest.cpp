/*
 * Drives the resettable component through an engine fixture and checks what it records, what it
 * puts back and when it stays out of the way. Most tests follow one path: build an object under a
 * displaced parent, let the component record the pose as it is added, disturb the transforms,
 * invoke the reset event and compare. Recording has to come before the disturbance, and the
 * component has to be connected to the event before it is invoked. A last test checks the delayed
 * removal of an object on its own.
 */
#include "game/world/Ressetable.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/RectTransform.h"
#include "game/world/SelfDestruct.h"
#include "support/EngineFixture.h"

using namespace eng;
using pelko::Ressetable;
using pelko::RessetableFlags;
using pelko::test::EngineTest;
using pelko::test::ExpectVec;

namespace {


// Takes degrees because the tests state and compare angles in degrees, while glm::angleAxis
// expects radians.
glm::quat TurnZ(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

}  // namespace

// GoogleTest builds a new fixture for each test, so `reset` starts without listeners there. Inside
// a looping test the same event serves every case.
class RessetableTest : public EngineTest {
protected:
    // Every resettable object logs its reminder; keep the console for real failures.
    LogCapture quiet;
    // The game manager's reset event.
    Event<> reset;

    // The offset makes world and local values differ: a child at local x 1 stands at world x 11,
    // so a mix-up of the two spaces shows.
    GameObject* MakeParent() {
        GameObject* p = scene.CreateObject("parent");
        p->transform().SetPosition({10, 0, 0});
        return p;
    }

    // An object under `parent`, 1 to the right of it, turned 20 degrees, scaled 2: its flags are
    // given before Awake records it.
    Ressetable* MakeChild(GameObject* parent, const RessetableFlags& flags) {
        GameObject* obj = parent->AddChild("obj");
        obj->transform().SetLocalPosition({1, 0, 0});
        obj->transform().SetLocalRotation(TurnZ(20));
        obj->transform().SetLocalScale({2, 2, 1});
        // The pose must be complete before this call, since an active object is recorded while the
        // component is being added. A transform set later would count as a disturbance, not as the
        // state to return to.
        auto* r = obj->AddComponent<Ressetable>(flags);
        r->ConnectTo(reset);
        return r;
    }
};

TEST_F(RessetableTest, TemplateObjectIsRecordedAtCreationWithItsBuildFlagsAndAsksToBeConnected) {
    Template t;
    t.name = "Sign";
    t.position = {3, 1, 0};
    t.build = [](GameObject& root) {
        auto* r = root.AddComponent<Ressetable>();
        r->useLocalPosition = true;  // set after AddComponent: Awake waits for the build
        r->resetPosition = true;
    };
    engine.Templates().Register(t);
    GameObject* parent = MakeParent();

    LogCapture capture;
    GameObject* sign = scene.Instantiate("Sign", parent);
    auto* r = sign->GetComponent<Ressetable>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->valuesSet);
    ExpectVec(r->backupPosition, {3, 1, 0});  // local, not the world (13, 1, 0)
    EXPECT_TRUE(capture.Contains("Attach This To Game Manager Event!", LogLevel::Error));

    // Recording again takes the present state.
    sign->transform().SetLocalPosition({4, 4, 0});
    // Replaces the backup of (3, 1, 0) with (4, 4, 0). ResetObject is then called directly, so
    // this check needs no connection to an event.
    r->SetResetValues();
    sign->transform().SetLocalPosition({0, 0, 0});
    r->ResetObject();
    ExpectVec(sign->transform().LocalPosition(), {4, 4, 0});
}

TEST_F(RessetableTest, RestoresWorldOrLocalValuesAfterTheParentMoved) {
    struct Case {
        const char* name;
        bool local;
        glm::vec3 position;  // expected world position after the reset
        float angle;         // expected world z angle after the reset
    };
    // Recorded: world (11, 0, 0) at 20 degrees under a parent at (10, 0, 0) unturned. Then the
    // parent moves to (20, 0, 0) and turns 90 degrees, and the object itself wanders off.
    const Case cases[] = {
        {"world", false, {11, 0, 0}, 20},
        {"local", true, {20, 1, 0}, 110},
    };
    // In the local case the recorded offset (1, 0, 0) turns with the parent's 90 degrees into (0,
    // 1, 0), giving (20, 1, 0), and the angle is 90 + 20 = 110. The world case ignores the
    // parent's move and returns to (11, 0, 0) at 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = MakeParent();
        RessetableFlags f;
        f.resetPosition = f.resetRotation = true;
        f.useLocalPosition = f.useLocalRotation = c.local;
        Ressetable* r = MakeChild(parent, f);
        Transform& t = r->transform();
        parent->transform().SetPosition({20, 0, 0});
        parent->transform().SetLocalRotation(TurnZ(90));
        t.SetLocalPosition({-5, 7, 0});
        t.SetLocalRotation(TurnZ(-45));
        reset.Invoke();
        ExpectVec(t.Position(), c.position);
        EXPECT_NEAR(t.EulerAngles().z, c.angle, 1e-3f);
        // The event outlives the case, so the old object is removed, and the step lets the
        // destruction finish before the next one is built.
        scene.Destroy(parent);
        engine.Step();
    }
}

TEST_F(RessetableTest, AnchoredPositionWinsOverLocalAndIgnoresTheWorldPosition) {
    GameObject* panel = MakeParent()->AddChild("panel");
    auto* rect = panel->AddComponent<RectTransform>();
    rect->SetAnchoredPosition({30, -40});
    panel->transform().SetLocalPosition({5, 5, 0});
    RessetableFlags f;
    // Both position flags are set on purpose, with different values behind them: a backup of (5,
    // 5, 0) would mean that the local position had won.
    f.resetPosition = f.useAnchoredPosition = f.useLocalPosition = true;
    auto* r = panel->AddComponent<Ressetable>(f);
    r->ConnectTo(reset);
    ExpectVec(r->backupPosition, {30, -40, 0});

    rect->SetAnchoredPosition({-1, 2});
    panel->transform().SetPosition({99, 99, 0});
    reset.Invoke();
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(30, -40));
    ExpectVec(panel->transform().Position(), {99, 99, 0});  // the layout places it, not we
}

TEST_F(RessetableTest, ScaleComesBackAsRecordedWorldOrLocalScale) {
    struct Case {
        const char* name;
        bool local;
        glm::vec3 world, localScale;  // after the reset, with the parent now scaled 4
    };
    const Case cases[] = {
        {"world scale", false, {2, 2, 1}, {0.5f, 0.5f, 1}},
        {"local scale", true, {8, 8, 1}, {2, 2, 1}},
    };
    // Recorded under an unscaled parent, world and local scale are both 2. Once the parent is
    // scaled by 4, keeping world 2 needs local 2 / 4 = 0.5, while keeping local 2 gives world 2 *
    // 4 = 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = MakeParent();
        // Siblings on both sides put the object at index 1. A restore that detached and reattached
        // it without putting the index back would leave it last, at 2.
        parent->AddChild("before");
        RessetableFlags f;
        f.resetScale = true;
        f.useLocalScale = c.local;
        Ressetable* r = MakeChild(parent, f);
        parent->AddChild("after");
        Transform& t = r->transform();
        ExpectVec(r->backupScale, {2, 2, 1});
        parent->transform().SetLocalScale({4, 4, 1});
        // Taken after the parent is scaled, when the object has already shifted to x = 10 + 4 * 1
        // = 14. The reset may change the scale only, so this position has to survive it.
        glm::vec3 worldPos = t.Position();
        reset.Invoke();
        ExpectVec(t.LossyScale(), c.world);
        ExpectVec(t.LocalScale(), c.localScale);
        EXPECT_EQ(t.Parent(), &parent->transform());
        EXPECT_EQ(t.SiblingIndex(), 1);
        ExpectVec(t.Position(), worldPos);
        EXPECT_NEAR(t.EulerAngles().z, 20.0f, 1e-3f);
        scene.Destroy(parent);
        engine.Step();
    }
}

TEST_F(RessetableTest, OnResetRunsAfterTheRestore) {
    RessetableFlags f;
    f.resetPosition = true;
    Ressetable* r = MakeChild(MakeParent(), f);
    // Starts at a value neither pose has: (-1, -1, -1) at the end means the listener never ran,
    // and (50, 50, 0) that it ran before the restore.
    glm::vec3 seen{-1.0f};
    r->onReset.AddListener([&] { seen = r->transform().Position(); });
    r->transform().SetPosition({50, 50, 0});
    reset.Invoke();
    ExpectVec(seen, {11, 0, 0});
}

TEST_F(RessetableTest, DestroyOnResetIsGoneAfterTheFirstResetAndNeverCalledAgain) {
    RessetableFlags f;
    f.destroyOnReset = f.resetPosition = true;
    Ressetable* r = MakeChild(MakeParent(), f);
    Handle<GameObject> obj = &r->gameObject();
    int onReset = 0;
    r->onReset.AddListener([&] { ++onReset; });
    r->transform().SetPosition({50, 50, 0});

    // Opened after MakeChild so that the reminder logged at creation is not counted. The single
    // error expected below is then the detach message alone.
    LogCapture capture;
    reset.Invoke();
    EXPECT_TRUE(capture.Contains("Detach This To Game Manager Event!", LogLevel::Error));
    ExpectVec(r->transform().Position(), {50, 50, 0});  // not restored: destroyed instead
    // Again in the same frame, before the object is really gone.
    reset.Invoke();
    // `r` must not be used past this step, because its object is gone. Only the handle can still
    // be asked, and it then tests false.
    engine.Step();
    EXPECT_FALSE(obj);
    reset.Invoke();
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_EQ(onReset, 0);
    EXPECT_TRUE(reset.Empty());
}

TEST_F(RessetableTest, SwitchedOffOrNotYetRecordedObjectIsLeftAlone) {
    RessetableFlags off;
    off.useRessetable = false;
    // Restoring and destroying are both requested, so a reset that ignored the off switch would
    // show in the position or in the missing object.
    off.resetPosition = off.destroyOnReset = true;
    Ressetable* r = MakeChild(MakeParent(), off);
    int onReset = 0;
    r->onReset.AddListener([&] { ++onReset; });
    r->transform().SetPosition({50, 50, 0});

    // An inactive object has not woken: nothing recorded yet.
    GameObject* sleeping = scene.CreateObject("sleeping");
    // Deactivated before the component is added, otherwise Awake would run and record the values.
    sleeping->SetActive(false);
    RessetableFlags on;
    on.resetPosition = on.destroyOnReset = true;
    auto* unrecorded = sleeping->AddComponent<Ressetable>(on);
    unrecorded->ConnectTo(reset);
    unrecorded->onReset.AddListener([&] { ++onReset; });
    EXPECT_FALSE(unrecorded->valuesSet);

    reset.Invoke();
    engine.Step();
    ExpectVec(r->transform().Position(), {50, 50, 0});
    EXPECT_NE(scene.Find("obj"), nullptr);
    EXPECT_FALSE(sleeping->IsDestroyed());
    EXPECT_EQ(onReset, 0);
}

class SelfDestructTest : public EngineTest {};

TEST_F(SelfDestructTest, RemovesItsObjectAfterTheDelay) {
    GameObject* obj = scene.CreateObject("smoke");
    Handle<GameObject> h = obj;
    obj->AddComponent<pelko::SelfDestruct>()->DestroySelf(0.5f);
    // The two runs end at 0.45 and 0.55 seconds, either side of the 0.5 delay, so the check does
    // not depend on the exact frame of removal.
    engine.RunSeconds(0.45f);
    EXPECT_TRUE(h);
    engine.RunSeconds(0.1f);
    EXPECT_FALSE(h);
}
