/*
 * Drives a scene through engine frames and checks when destruction takes effect, in which order
 * callbacks run, and how changes to the hierarchy act on transforms, activity and starting. The
 * tests build small trees, hook Probe callbacks or use components that write to a shared FrameLog,
 * advance the engine and compare the result. Destruction is deferred: a destroyed object or
 * component can still be reached through its handle until the frame ends, so a frame has to pass
 * before a handle is expected to be empty.
 */
#include <glm/gtc/quaternion.hpp>

#include "engine/core/RectTransform.h"
#include "support/EngineFixture.h"

using namespace eng;
using pelko::test::EngineTest;
using pelko::test::ExpectVec;
using pelko::test::Probe;

class SceneTest : public EngineTest {};

TEST_F(SceneTest, HandleOfObjectDestroyedThisFrameReadsAliveUntilTheFrameEnds) {
    GameObject* doomed = scene.CreateObject("doomed");
    Handle<GameObject> h = doomed;
    Handle<Probe> comp = doomed->AddComponent<Probe>();
    Probe* watcher = scene.CreateObject("watcher")->AddComponent<Probe>();
    bool aliveInUpdate = false, aliveInLate = false, aliveAtEnd = false;
    watcher->onUpdate = [&] {
        // The callback runs in every frame but acts only in the second, so the first step shows
        // the handle alive in the ordinary way.
        if (Time::FrameCount() != 2) return;
        scene.Destroy(h.Get());
        aliveInUpdate = static_cast<bool>(h);
    };
    watcher->onLate = [&] {
        if (Time::FrameCount() == 2) aliveInLate = h && comp;
    };
    watcher->StartRoutine([](Handle<GameObject> target, bool& out) -> Routine {
        co_await NextFrame{};
        co_await WaitForEndOfFrame{};
        out = static_cast<bool>(target);
    }(h, aliveAtEnd));
    engine.Step();
    EXPECT_TRUE(h);
    engine.Step();
    EXPECT_TRUE(aliveInUpdate);
    EXPECT_TRUE(aliveInLate);
    EXPECT_TRUE(aliveAtEnd);
    EXPECT_FALSE(h);
    // Only the object was destroyed; the handle to its component empties with it.
    EXPECT_FALSE(comp);
    EXPECT_EQ(scene.Find("doomed"), nullptr);
}

TEST_F(SceneTest, LifecycleRunsInOrder) {
    std::vector<std::string> log;
    GameObject* obj = scene.CreateObject("obj");
    // Switched off before the component is added, so Awake waits for activation and finds the
    // hooks below in place.
    obj->SetActive(false);
    auto* p = obj->AddComponent<Probe>();
    p->onAwake = [&] { log.push_back("awake"); };
    p->onEnable = [&] { log.push_back("enable"); };
    p->onStart = [&] { log.push_back("start"); };
    p->onUpdate = [&] { log.push_back("update"); };
    p->onDisable = [&] { log.push_back("disable"); };
    p->onDestroy = [&] { log.push_back("destroy"); };
    engine.Step();
    EXPECT_TRUE(log.empty()) << "an inactive object wakes only when activated";
    obj->SetActive(true);
    engine.Step();
    p->SetEnabled(false);
    engine.Step();  // a disabled component gets no Update
    p->SetEnabled(true);
    scene.Destroy(obj);
    engine.Step();
    // Start appears once although the component is enabled twice. Destroy was called between two
    // frames, yet the object still gets the next frame's Update, and only then disable and
    // destroy.
    std::vector<std::string> expected{"awake",  "enable", "start",   "update", "disable",
                                      "enable", "update", "disable", "destroy"};
    EXPECT_EQ(log, expected);
}

TEST_F(SceneTest, ComponentAddedDuringUpdateStartsNextFrame) {
    Probe* host = scene.CreateObject("host")->AddComponent<Probe>();
    Probe* added = nullptr;
    int addedUpdates = 0;
    host->onUpdate = [&] {
        // Without this guard the host would create another object in every frame.
        if (added) return;
        added = scene.CreateObject("late")->AddComponent<Probe>();
        added->onUpdate = [&] { ++addedUpdates; };
    };
    engine.Step();
    // The new component gets no Update in the frame that created it, even though its hook was set
    // at once.
    EXPECT_EQ(addedUpdates, 0);
    engine.Step();
    EXPECT_EQ(addedUpdates, 1);
}

TEST_F(SceneTest, AttachingKeepsWorldPositionRotationAndScale) {
    GameObject* parent = scene.CreateObject("parent");
    parent->transform().SetPosition({10, 5, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    GameObject* child = scene.CreateObject("child");
    child->transform().SetPosition({3, 4, 0});
    child->transform().SetLocalScale({4, 4, 1});
    // Keeps world values by default, so the local ones are worked out again from the parent's.
    child->transform().SetParent(&parent->transform());
    ExpectVec(child->transform().Position(), {3, 4, 0});
    ExpectVec(child->transform().LossyScale(), {4, 4, 1});
    // World scale 4 under a parent of scale 2 leaves a local scale of 2.
    ExpectVec(child->transform().LocalScale(), {2, 2, 1});
    parent->transform().SetPosition({11, 5, 0});
    // The parent moved by 1 along x and carries the child from 3 to 4.
    ExpectVec(child->transform().Position(), {4, 4, 0});
    // Without keeping world values the local ones stay.
    GameObject* other = scene.CreateObject("other");
    other->transform().SetLocalPosition({1, 0, 0});
    other->transform().SetParent(&parent->transform(), false);
    ExpectVec(other->transform().LocalPosition(), {1, 0, 0});
    // Local (1, 0, 0) is doubled to (2, 0, 0), turned by 90 degrees to (0, 2, 0) and added to the
    // parent's (11, 5, 0).
    ExpectVec(other->transform().Position(), {11, 7, 0});
}

TEST_F(SceneTest, ParentCycleIsRefused) {
    GameObject* a = scene.CreateObject("a");
    GameObject* b = a->AddChild("b");
    a->transform().SetParent(&b->transform());
    // The refused call leaves both links as they were: a stays a root and b stays its child.
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a);
}

TEST_F(SceneTest, ActivityInTheHierarchyFollowsEveryChange) {
    GameObject* a = scene.CreateObject("a");
    GameObject* b = a->AddChild("b");
    GameObject* c = b->AddChild("c");
    GameObject* other = scene.CreateObject("other");
    EXPECT_TRUE(c->activeInHierarchy());
    a->SetActive(false);
    // The state of c itself was never touched; it is inactive through its grandparent.
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(other->activeInHierarchy());
    c->transform().SetParent(&other->transform());  // moved out from under the hidden one
    EXPECT_TRUE(c->activeInHierarchy());
    other->SetActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    // With no parent, c depends on its own state alone, although the object it leaves is still
    // switched off.
    c->transform().SetParent(nullptr);
    EXPECT_TRUE(c->activeInHierarchy());
    // The old parent a is still off here, so leaving it is what makes b active.
    b->transform().SetParent(nullptr);
    EXPECT_TRUE(b->activeInHierarchy());
    // Under construction from a template counts as inactive, for the whole tree.
    Template t;
    t.name = "Tree";
    bool seenInactive = false;
    // Runs inside Instantiate. The result is carried out in a flag because the same objects are
    // active by the time Instantiate returns.
    t.build = [&](GameObject& root) {
        GameObject* leaf = root.AddChild("leaf");
        seenInactive = !leaf->activeInHierarchy() && !root.activeInHierarchy();
    };
    engine.Templates().Register(t);
    GameObject* tree = scene.Instantiate("Tree");
    EXPECT_TRUE(seenInactive);
    EXPECT_TRUE(tree->FindChild("leaf")->activeInHierarchy());
    // Moved under another tree, it follows that tree.
    GameObject* kept = tree->FindChild("leaf");
    kept->transform().SetParent(&a->transform());
    // The new parent a has been off since the start of the test, so the leaf goes inactive on the
    // move and comes back when a is switched on.
    EXPECT_FALSE(kept->activeInHierarchy());
    a->SetActive(true);
    EXPECT_TRUE(kept->activeInHierarchy());
}

TEST_F(SceneTest, InstantiateBuildsTheWholeTreeBeforeAwake) {
    bool childSeenInAwake = false;
    Template t;
    t.name = "Boss";
    t.position = {0, -2, 1};
    t.tag = "Boss";
    t.build = [&](GameObject& root) {
        // Added before the child exists. Were Awake to run right here, the hook would not be set
        // yet and the child could not be found.
        auto* p = root.AddComponent<Probe>();
        root.AddChild("Saucer")->AddComponent<Probe>();
        // The pointer p is captured by value because it is a local of the build function, which
        // has returned by the time Awake runs.
        p->onAwake = [&, p] { childSeenInAwake = p->gameObject().FindChild("Saucer") != nullptr; };
    };
    engine.Templates().Register(t);
    GameObject* parent = scene.CreateObject("bossParent");
    parent->transform().SetPosition({8, 0, 0});

    GameObject* local = scene.Instantiate("Boss", parent);
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(childSeenInAwake);
    // The template's position counts as local to the parent: (0, -2, 1) under (8, 0, 0).
    ExpectVec(local->transform().Position(), {8, -2, 1});
    EXPECT_EQ(local->tag(), "Boss");

    glm::quat turn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    GameObject* placed = scene.Instantiate("Boss", {1, 2, 3}, turn, parent);
    // A position given in the call is a world position and replaces the template's, so the
    // parent's 8 along x does not shift it.
    ExpectVec(placed->transform().Position(), {1, 2, 3});
    EXPECT_NEAR(placed->transform().EulerAngles().z, 30.0f, 1e-3f);
    EXPECT_EQ(placed->Parent(), parent);

    LogCapture capture;
    EXPECT_EQ(scene.Instantiate("NoSuchTemplate"), nullptr);
    EXPECT_TRUE(capture.Contains("NoSuchTemplate", LogLevel::Error));
}

TEST_F(SceneTest, DelayedDestroyWaitsGameTime) {
    Handle<GameObject> h = scene.CreateObject("coin");
    scene.Destroy(h.Get(), 0.5f);
    // 0.45 seconds falls short of the delay and the 0.1 after it goes past, each by 0.05 seconds
    // or about three frames, so rounding of frame times cannot tip the result.
    engine.RunSeconds(0.45f);
    EXPECT_TRUE(h);
    engine.RunSeconds(0.1f);
    EXPECT_FALSE(h);
}

TEST_F(SceneTest, DestroyingAComponentKeepsItsObject) {
    GameObject* obj = scene.CreateObject("obj");
    Handle<Probe> p = obj->AddComponent<Probe>();
    scene.Destroy(p.Get());
    // Still alive right after the call, since removal waits for the end of a frame.
    EXPECT_TRUE(p);
    engine.Step();
    EXPECT_FALSE(p);
    EXPECT_EQ(obj->GetComponent<Probe>(), nullptr);
    EXPECT_NE(scene.Find("obj"), nullptr);
}

TEST_F(SceneTest, ReloadBuildsTheSceneAnew) {
    int builds = 0;
    engine.SetSceneBuilder([&](Scene& s) {
        ++builds;
        s.CreateObject("manager");
    });
    engine.LoadScene();
    Handle<GameObject> first = scene.Find("manager");
    engine.ReloadScene();
    engine.Step();
    EXPECT_EQ(builds, 2);
    // A new object of the same name exists by now, but the handle stands for the old one and does
    // not pass over to it.
    EXPECT_FALSE(first);
    EXPECT_NE(scene.Find("manager"), nullptr);
    // Exactly one object: the reload clears the old scene before building, rather than adding to
    // it.
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

namespace {
// Logs its per-frame callbacks by name; one class per set of callbacks it has code for.
struct FrameLog {
    std::vector<std::string> lines;
};
// Overrides FixedUpdate alone, so its name must never show up in the update or late lines.
class FixedOnly : public Component {
public:
    FixedOnly(FrameLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    void FixedUpdate() override { log_.lines.push_back("fixed " + name_); }

private:
    FrameLog& log_;
    std::string name_;
};
// Overrides all three passes. The onUpdate hook is called after the line is logged, so a change it
// makes can affect only what comes later in the frame.
class EveryPass : public Component {
public:
    EveryPass(FrameLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    std::function<void()> onUpdate;
    void FixedUpdate() override { log_.lines.push_back("fixed " + name_); }
    void Update() override {
        log_.lines.push_back("update " + name_);
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { log_.lines.push_back("late " + name_); }

private:
    FrameLog& log_;
    std::string name_;
};
}  // namespace

// The frame meets components object by object in creation order, each object's in the order
// they were added, whatever was added, switched off or destroyed in between.
TEST_F(SceneTest, FramePassesFollowObjectCreationOrderThroughChanges) {
    FrameLog log;
    GameObject* first = scene.CreateObject("first");
    GameObject* second = scene.CreateObject("second");
    GameObject* third = scene.CreateObject("third");
    first->AddComponent<EveryPass>(log, "a");
    auto* b = second->AddComponent<EveryPass>(log, "b");
    third->AddComponent<FixedOnly>(log, "c");
    // Writes nothing to the log; it puts a component of another kind among the logging ones.
    scene.CreateObject("plain")->AddComponent<Probe>();
    engine.RunSeconds(0.1f);  // started, and past a fixed step

    // Added to the oldest object later, it still runs before the second object's.
    first->AddComponent<FixedOnly>(log, "a2");
    auto* d = third->AddComponent<EveryPass>(log, "d");
    engine.Step();
    log.lines.clear();
    float step = Time::FixedDeltaTime();
    // A frame as long as one fixed step adds exactly one step to whatever time was left over, so
    // each fixed line appears once.
    engine.Frame(step);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"fixed a", "fixed a2", "fixed b", "fixed c",
                                                   "fixed d", "update a", "update b", "update d",
                                                   "late a", "late b", "late d"}));

    // The second object hides the third during its Update: the third misses the rest of the
    // frame. A destroyed component is gone from the next frame on.
    b->onUpdate = [&] { third->SetActive(false); };
    log.lines.clear();
    // A frame of zero length brings no fixed step, which leaves only the update and late passes to
    // compare.
    engine.Frame(0.0f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"update a", "update b", "late a", "late b"}));
    b->onUpdate = nullptr;
    third->SetActive(true);
    scene.Destroy(second->GetComponent<EveryPass>());
    // Lets the destruction take effect and the third object rejoin the passes before the log is
    // cleared for the comparison.
    engine.Frame(0.0f);
    log.lines.clear();
    engine.Frame(step);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"fixed a", "fixed a2", "fixed c", "fixed d",
                                                   "update a", "update d", "late a", "late d"}));
    d->SetEnabled(false);
    scene.Destroy(first);
    engine.Frame(0.0f);
    log.lines.clear();
    engine.Frame(step);
    // Disabling d acts on that component alone, so c on the same object goes on, while destroying
    // the first object removed both a and a2.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"fixed c"}));
}

// Start runs before the first Update however a waiting component becomes ready.
TEST_F(SceneTest, AComponentStartsWhenItBecomesReadyLater) {
    int starts = 0;
    // All probes add to the same counter, so each check below also shows that the earlier ones did
    // not start a second time.
    auto count = [&](Probe* p) { p->onStart = [&] { ++starts; }; };

    // Switched off before its first frame, then on again.
    Probe* disabled = scene.CreateObject("disabled")->AddComponent<Probe>();
    count(disabled);
    disabled->SetEnabled(false);
    engine.RunFrames(3);
    EXPECT_EQ(starts, 0);
    disabled->SetEnabled(true);
    engine.Step();
    EXPECT_EQ(starts, 1);

    // Awake under a parent that was hidden before the frame, then moved under a shown one.
    GameObject* hidden = scene.CreateObject("hidden");
    GameObject* moved = hidden->AddChild("moved");
    // The parent is still active here and is hidden only on the next line, before a frame has run,
    // so the component is left awake but not started.
    count(moved->AddComponent<Probe>());
    hidden->SetActive(false);
    engine.RunFrames(3);
    EXPECT_EQ(starts, 1);
    moved->transform().SetParent(nullptr);
    engine.Step();
    EXPECT_EQ(starts, 2);

    // Shown again after its object was hidden before its first frame.
    GameObject* later = scene.CreateObject("later");
    count(later->AddComponent<Probe>());
    later->SetActive(false);
    engine.RunFrames(3);
    later->SetActive(true);
    engine.Step();
    EXPECT_EQ(starts, 3);
    engine.RunFrames(3);
    // Three more frames change nothing: a component starts once.
    EXPECT_EQ(starts, 3);
}

// An object's RectTransform is the first one it has that is not going.
TEST_F(SceneTest, RectTransformLookupFollowsAddingAndDestroying) {
    GameObject* obj = scene.CreateObject("ui");
    EXPECT_EQ(obj->GetComponent<RectTransform>(), nullptr);
    // An unrelated component comes first, so the lookup has to go by type and not by position.
    obj->AddComponent<Probe>();
    auto* first = obj->AddComponent<RectTransform>();
    auto* second = obj->AddComponent<RectTransform>();
    EXPECT_EQ(obj->GetComponent<RectTransform>(), first);
    scene.Destroy(first);
    // No frame has passed. The lookup skips a destroyed component at once, although a handle to
    // one would still read alive.
    EXPECT_EQ(obj->GetComponent<RectTransform>(), second);
    engine.Step();
    EXPECT_EQ(obj->GetComponent<RectTransform>(), second);
    scene.Destroy(second);
    engine.Step();
    EXPECT_EQ(obj->GetComponent<RectTransform>(), nullptr);
    auto* third = obj->AddComponent<RectTransform>();
    // The lookup came back empty just before, and that result must not stick once a new one is
    // added.
    EXPECT_EQ(obj->GetComponent<RectTransform>(), third);
}
