// The scrolling strips, their segments from the scenery manifests, and the news sign.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Armature.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"
#include "game/world/NewsController.h"
#include "game/world/SceneryTemplates.h"
#include "game/world/Scroller.h"
#include "game/world/ScrollingPart.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace pelko {
namespace {

using test::EngineTest;

// Exercises two moving pieces of the game world on a real engine scene. The Scroller tests call
// Initialise and Move by hand and read the resulting parts, checking that segments stay joined
// edge to edge and that the main segment appears at the right moment. Frames matter throughout:
// engine.Step() advances the clock that Move reads and finishes the destruction of removed
// segments, so a removed segment is still alive until the next Step. The manifest tests then read
// scenery descriptions from disk and register them as templates. The news tests let the engine
// update the sign itself, with the world state supplied by a subclass.
constexpr float kLeftBound = -3.5f;
// The distances expected below count on each engine.Step() advancing the clock by exactly this
// much.
constexpr float kDt = 1.0f / 60.0f;

// A segment of `width` with its edges at -width/2 and +width/2 of its origin.
void RegisterSegment(eng::TemplateLibrary& lib, const std::string& name, float width,
                     bool isBoss = false) {
    // The strip finds its segments by this name, so a test's prefab lists must use the names
    // registered here.
    eng::Template t;
    t.name = name;
    // Runs later, when a segment is created, so width and isBoss are captured by value; references
    // would dangle once RegisterSegment had returned.
    t.build = [width, isBoss](eng::GameObject& root) {
        auto* part = root.AddComponent<ScrollingPart>();
        // The edges are children of the segment and so travel with it. A width of 2 puts them at
        // -1 and +1 around the origin.
        eng::GameObject* l = root.AddChild("leftEdge");
        l->transform().SetLocalPosition({-width / 2, 0, 0});
        eng::GameObject* r = root.AddChild("rightEdge");
        r->transform().SetLocalPosition({width / 2, 0, 0});
        part->leftEdge = l;
        part->rightEdge = r;
        part->isBoss = isBoss;
    };
    lib.Register(std::move(t));
}

// Gives each test a strip that is set up but still empty: the test adjusts the fields it cares
// about and then calls Initialise itself.
class ScrollerTest : public EngineTest {
protected:
    void SetUp() override {
        // Widths differ so that a wrong spacing shows up: a strip that assumed one common width
        // would fail the edge checks. Only Arena carries isBoss, which tells it from the plain
        // Main.
        RegisterSegment(engine.Templates(), "Level", 2.0f);
        RegisterSegment(engine.Templates(), "Wide", 3.0f);
        RegisterSegment(engine.Templates(), "Main", 4.0f);
        RegisterSegment(engine.Templates(), "Arena", 5.0f, true);

        // The game manager only lends its leftBound here: it never starts.
        eng::GameObject* gmObj = scene.CreateObject("GameManager");
        // The order matters: the object is off while the component is added and disabled, so by
        // the time it is switched on again the manager is already disabled.
        gmObj->SetActive(false);
        manager = gmObj->AddComponent<GameManager>();
        manager->SetEnabled(false);
        gmObj->SetActive(true);
        eng::GameObject* bound = scene.CreateObject("leftBound");
        bound->transform().SetPosition({kLeftBound, 0, 0});
        manager->leftBound = bound;

        eng::GameObject* start = scene.CreateObject("startPos");
        // Start lies left of the bound at -3.5, so the first Level segment covers [-4, -2] and
        // needs 1.5 units of travel before its right edge reaches the bound.
        start->transform().SetPosition({-4.0f, -2.0f, 1.0f});
        eng::GameObject* holder = scene.CreateObject("environment");
        strip = holder->AddComponent<Scroller>();
        strip->startPos = start;
        strip->partsParent = holder;
        strip->partsCount = 3;
        strip->prefabs = {{"Level"}};
        strip->MainPartPrefabs = {{"Main"}};
    }

    // Reads the strip from left to right. A lapsed handle gives "<gone>" instead of being
    // dereferenced, so a comparison fails with a readable list.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& p : strip->parts) out.push_back(p ? p->gameObject().name() : "<gone>");
        return out;
    }
    // Compares neighbours only, from index 1 on, so an empty strip or a single segment passes;
    // tests that need a certain length check the size themselves.
    void ExpectEdgeToEdge() const {
        for (size_t i = 1; i < strip->parts.size(); ++i)
            EXPECT_NEAR(strip->parts[i]->LeftEdgeX(), strip->parts[i - 1]->RightEdgeX(), 1e-4f)
                << "segment " << i;
    }
    // Frames of Move until the first segment is recycled; returns the frames taken.
    int MoveUntilRecycled(float speed, int maxFrames = 2000) {
        // Kept only to compare addresses. The loop returns right after the Move that replaced the
        // front segment, before another Step, so callers see the strip in the middle of that
        // frame.
        const ScrollingPart* first = strip->parts.front().Get();
        for (int i = 1; i <= maxFrames; ++i) {
            // Step comes first because Move takes its distance from the frame time, and because
            // segments dropped in an earlier frame are destroyed here.
            engine.Step();
            strip->Move(speed);
            if (strip->parts.front().Get() != first) return i;
        }
        // Reached when nothing was recycled within maxFrames; real recycling needs far fewer,
        // about 30 frames for a Level segment at speed 3.
        return -1;
    }

    GameManager* manager = nullptr;
    Scroller* strip = nullptr;
};

TEST_F(ScrollerTest, InitialiseLaysOutSegmentsEdgeToEdgeFromStartPos) {
    // Two widths in the list: whichever template is picked for a place, the edges must still meet.
    strip->prefabs = {{"Level"}, {"Wide"}};
    strip->Initialise(true);
    ASSERT_EQ(strip->parts.size(), 3u);
    // The left edge, not the origin, goes to startPos; a Level segment therefore has its origin at
    // -3.
    EXPECT_NEAR(strip->parts[0]->LeftEdgeX(), -4.0f, 1e-4f);
    ExpectEdgeToEdge();
    for (const auto& p : strip->parts) {
        // partsParent was set to the strip's own object, so that is the parent expected here.
        EXPECT_EQ(p->gameObject().Parent(), &strip->gameObject());
        EXPECT_FLOAT_EQ(p->transform().Position().y, -2.0f);
        EXPECT_FLOAT_EQ(p->transform().Position().z, 1.0f);
    }
    EXPECT_FALSE(strip->mainPart);  // useMainPart is off
}

TEST_F(ScrollerTest, InvisibleStripStaysEmptyAndMoveDoesNothing) {
    strip->Initialise(true);
    // Copies the handles, since the second Initialise empties the strip's own list and the test
    // still has to see the objects die.
    std::vector<eng::Handle<ScrollingPart>> old = strip->parts;
    strip->Initialise(false);
    EXPECT_TRUE(strip->parts.empty());
    engine.Step();  // the old segments are really gone at the end of the frame
    for (const auto& p : old) EXPECT_FALSE(p);
    // With no segments there is no front or back to look at, so both Move and CheckForBoundsExit
    // have to cope with an empty list.
    strip->Move(100.0f);
    EXPECT_TRUE(strip->parts.empty());
    EXPECT_FALSE(strip->CheckForBoundsExit());
}

TEST_F(ScrollerTest, MoveShiftsEverySegmentBySpeedTimesFrameTime) {
    strip->Initialise(true);
    std::vector<float> before;
    for (const auto& p : strip->parts) before.push_back(p->transform().Position().x);
    // Provides the frame time: 1.5 units per second over 1/60 s is a shift of 0.025 to the left.
    engine.Step();
    strip->Move(1.5f);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(strip->parts[i]->transform().Position().x, before[i] - 1.5f * kDt, 1e-5f);
}

TEST_F(ScrollerTest, SegmentLeavingLeftBoundIsRecycledToTheRightEnd) {
    strip->Initialise(true);
    // A handle rather than a pointer, because the test must tell when the segment is destroyed.
    eng::Handle<ScrollingPart> first = strip->parts[0];
    const ScrollingPart* second = strip->parts[1].Get();
    const float speed = 3.0f;
    ASSERT_GT(MoveUntilRecycled(speed), 0);
    // Recycled in the first frame its right edge was strictly past the bound; it goes at the
    // end of this frame.
    ASSERT_TRUE(first);
    EXPECT_LT(first->RightEdgeX(), kLeftBound);
    // One step of 0.05 earlier the edge had not yet passed the bound. Together with the check
    // above this pins recycling to the first possible frame.
    EXPECT_GE(first->RightEdgeX() + speed * kDt, kLeftBound);
    ASSERT_EQ(strip->parts.size(), 3u);
    EXPECT_EQ(strip->parts[0].Get(), second);
    ExpectEdgeToEdge();
    // Leaving the list and being destroyed are two moments: the handle was still valid above and
    // lapses only with this Step.
    engine.Step();
    EXPECT_FALSE(first);
}

TEST_F(ScrollerTest, OneSegmentIsRecycledPerMoveEvenWhenSeveralHaveLeft) {
    strip->Initialise(true);
    engine.Step();
    // The segments' right edges go from -2, 0, 2 to -12, -10, -8. Newcomers add -6, -4 and -2, so
    // five segments leave in all before the front one reaches beyond -3.5.
    strip->Move(600.0f);  // 10 units in one frame: every segment is past the bound
    std::vector<const ScrollingPart*> seen;
    // Goes on while a segment is still past the bound; the limit of 10 only keeps a faulty strip
    // from looping for ever.
    for (int call = 0; call < 10 && strip->CheckForBoundsExit(); ++call) {
        ASSERT_EQ(strip->parts.size(), 3u);
        // The newcomer went to the then rightmost edge, so the chain still holds.
        ExpectEdgeToEdge();
        const ScrollingPart* leaving = strip->parts[0].Get();
        const ScrollingPart* next = strip->parts[1].Get();
        // Speed 0 shifts nothing, so the only thing this call can change is the recycling of one
        // segment.
        strip->Move(0.0f);
        EXPECT_EQ(strip->parts[0].Get(), next) << "exactly one segment per call";
        seen.push_back(leaving);
    }
    EXPECT_FALSE(strip->CheckForBoundsExit());
    // A loose lower limit: the first Move may already have recycled one of the five.
    EXPECT_GE(seen.size(), 3u);
    ExpectEdgeToEdge();
}

TEST_F(ScrollerTest, MainSegmentGoesAtItsInitIndexWhenTheStripUsesThem) {
    struct Case {
        bool useMainPart;
        int initIndex;
        std::vector<std::string> expected;
    };
    // The strip has three places, 0 to 2. Index 3 lies past the end, so that case starts without a
    // main segment although the strip uses them.
    const Case cases[] = {
        {true, 1, {"Level", "Main", "Level"}},
        {true, 0, {"Main", "Level", "Level"}},
        {false, 0, {"Level", "Level", "Level"}},
        {true, 3, {"Level", "Level", "Level"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "useMainPart " << c.useMainPart << " index " << c.initIndex);
        // Must come before Initialise: the previous case's main segment is still alive, and while
        // mainPart refers to it no new one would be placed. ChangePrefabs clears that reference.
        strip->ChangePrefabs({{"Level"}}, {{"Main"}});
        strip->useMainPart = c.useMainPart;
        strip->mainPartInitIndex = c.initIndex;
        strip->Initialise(true);
        EXPECT_EQ(Names(), c.expected);
        // Checks both directions at once: the segment mainPart refers to is named Main, and no
        // other is. With no main segment, no name may be Main.
        for (const auto& p : strip->parts)
            EXPECT_EQ(p.Get() == strip->mainPart.Get(), p->gameObject().name() == "Main");
        ExpectEdgeToEdge();
        // Ends the frame, so segments replaced by this case's Initialise are gone before the next
        // case.
        engine.Step();
    }
}

TEST_F(ScrollerTest, MainSegmentPastTheEndComesWithTheFirstRecycling) {
    strip->useMainPart = true;
    // Past the three places, so Initialise lays only Level segments and mainPart stays empty; that
    // leaves the first newcomer free to be the main one.
    strip->mainPartInitIndex = 5;
    strip->Initialise(true);
    EXPECT_FALSE(strip->mainPart);
    MoveUntilRecycled(3.0f);
    EXPECT_EQ(strip->parts.back()->gameObject().name(), "Main");
    EXPECT_EQ(strip->mainPart.Get(), strip->parts.back().Get());
}

TEST_F(ScrollerTest, MainSegmentRecursOnceItsPredecessorHasLapsed) {
    strip->useMainPart = true;
    strip->mainPartInitIndex = 0;
    strip->Initialise(true);
    // Main is 4 wide and covers [-4, 0], so it has to travel 3.5 units, about 70 frames at speed
    // 3, before it is recycled.
    ASSERT_EQ(Names(), (std::vector<std::string>{"Main", "Level", "Level"}));

    // The main segment leaves: its replacement, spawned in the same call, is ordinary.
    MoveUntilRecycled(3.0f);
    EXPECT_EQ(strip->parts.back()->gameObject().name(), "Level");
    // The choice of a newcomer depends on whether the mainPart handle is still valid. It was valid
    // during the recycling call, and this Step is what makes it lapse.
    engine.Step();  // end of frame: the main segment is really gone
    EXPECT_FALSE(strip->mainPart);
    // The next recycling brings a main segment again.
    MoveUntilRecycled(3.0f);
    EXPECT_EQ(strip->parts.back()->gameObject().name(), "Main");
    EXPECT_EQ(strip->mainPart.Get(), strip->parts.back().Get());
}

TEST_F(ScrollerTest, InitialiseWithoutChangePrefabsPlacesNoMainWhileTheOldOneLives) {
    strip->useMainPart = true;
    strip->mainPartInitIndex = 0;
    strip->Initialise(true);
    strip->Initialise(true);  // the old main segment dies only at the end of this frame
    EXPECT_EQ(Names(), (std::vector<std::string>{"Level", "Level", "Level"}));
    // Now the first main segment is destroyed and mainPart lapses with it, so the next newcomer
    // can be a main one.
    engine.Step();
    EXPECT_FALSE(strip->mainPart);
    MoveUntilRecycled(3.0f);
    EXPECT_EQ(strip->parts.back()->gameObject().name(), "Main");
}

TEST_F(ScrollerTest, ChangePrefabsForgetsMainPartAndLeavesLiveSegments) {
    strip->useMainPart = true;
    strip->mainPartInitIndex = 1;
    strip->Initialise(true);
    ASSERT_TRUE(strip->mainPart);
    // Taken before the lists change: the new lists count only for segments created later, so the
    // ones on the strip must keep their names.
    const std::vector<std::string> before = Names();
    strip->ChangePrefabs({{"Wide"}}, {{"Arena"}});
    EXPECT_FALSE(strip->mainPart);
    EXPECT_EQ(Names(), before);
}

TEST_F(ScrollerTest, BossArenaArrivesAsMainPartAfterChangePrefabs) {
    strip->useMainPart = true;
    strip->mainPartInitIndex = 1;
    strip->Initialise(true);
    // Clearing mainPart is what lets the arena come at once, although the old Main segment is
    // still on the strip at index 1.
    strip->ChangePrefabs({{"Wide"}}, {{"Arena"}});
    MoveUntilRecycled(3.0f);
    ASSERT_TRUE(strip->mainPart);
    // Only the Arena template sets isBoss, so this proves that the newcomer came from the new main
    // list.
    EXPECT_TRUE(strip->mainPart->isBoss);
    EXPECT_EQ(strip->mainPart.Get(), strip->parts.back().Get());
    ExpectEdgeToEdge();
    // Later recyclings bring ordinary boss-level segments: one arena at a time.
    MoveUntilRecycled(3.0f);
    EXPECT_EQ(strip->parts.back()->gameObject().name(), "Wide");
}

// Level segments of 2 from x = -4: [-4,-2] [-2,0] [0,2]. Those that begin at or past the unseen
// line go, and the arena follows the last one left.
TEST_F(ScrollerTest, SpawnMainPartNowLaysTheArenaAfterTheSegmentsInView) {
    struct Case {
        const char* what;
        float unseenX;
        std::vector<std::string> names;
        float arenaLeft;
    } cases[] = {
        {"the last segment is out of sight", -1.0f, {"Level", "Level", "Arena"}, 0.0f},
        {"a segment beginning on the line is out of sight", -2.0f, {"Level", "Arena"}, -2.0f},
        {"every segment in view", 5.0f, {"Level", "Level", "Level", "Arena"}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strip->prefabs = {{"Level"}};
        // Main segments are off while the strip is laid, so every case starts from three plain
        // Level segments.
        strip->useMainPart = false;
        strip->Initialise(true);
        strip->useMainPart = true;
        // Comes after Initialise, so the Level segments stay while the arena becomes the next main
        // segment. It also clears a mainPart left by the case before.
        strip->ChangePrefabs({{"Wide"}}, {{"Arena"}});
        strip->SpawnMainPartNow(c.unseenX);
        EXPECT_EQ(Names(), c.names);
        ASSERT_TRUE(strip->mainPart);
        EXPECT_TRUE(strip->mainPart->isBoss);
        EXPECT_EQ(strip->mainPart.Get(), strip->parts.back().Get());
        EXPECT_NEAR(strip->mainPart->LeftEdgeX(), c.arenaLeft, 1e-4f);
        ExpectEdgeToEdge();
        engine.Step();  // the dropped segments are destroyed at the frame's end
    }
}

TEST_F(ScrollerTest, SpawnMainPartNowLeavesAStripThatCannotTakeOne) {
    struct Case {
        const char* what;
        bool useMainPart;
        bool mainCurrent;
        float unseenX;
    } cases[] = {
        {"no main segments on this strip", false, false, -1.0f},
        {"a main segment is current", true, true, -1.0f},
        {"nothing in view: the first segment begins past the line", true, false, -4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strip->prefabs = {{"Level"}};
        strip->useMainPart = false;
        strip->Initialise(true);
        strip->ChangePrefabs({{"Wide"}}, {{"Arena"}});
        strip->useMainPart = c.useMainPart;
        // Set by hand after ChangePrefabs, which would have cleared it. An ordinary segment will
        // do, as only the presence of a current main segment matters.
        if (c.mainCurrent) strip->mainPart = strip->parts.back();
        const std::vector<std::string> before = Names();
        const ScrollingPart* main = strip->mainPart.Get();
        strip->SpawnMainPartNow(c.unseenX);
        EXPECT_EQ(Names(), before);
        EXPECT_EQ(strip->mainPart.Get(), main);
        // Keeps the hand-set reference from carrying over and blocking the next case for the wrong
        // reason.
        strip->mainPart.Reset();
    }
}

TEST_F(ScrollerTest, TemplateInBothListsIsMainEvenWhenDrawnAsOrdinary) {
    strip->useMainPart = false;
    // Main is also in MainPartPrefabs from SetUp. All three segments are therefore main ones, and
    // mainPart ends up at the last one laid, even with useMainPart off.
    strip->prefabs = {{"Main"}};
    strip->Initialise(true);
    EXPECT_EQ(strip->mainPart.Get(), strip->parts.back().Get());
}

TEST_F(ScrollerTest, MissingTemplatesAreReportedAndNothingIsCreated) {
    eng::LogCapture log;
    // First the empty list, then a list naming a template the library lacks: both must leave the
    // strip empty and log an error, the second with the missing name in it.
    strip->prefabs.clear();
    strip->Initialise(true);
    EXPECT_TRUE(strip->parts.empty());
    EXPECT_TRUE(log.Contains("no part templates", eng::LogLevel::Error));

    strip->prefabs = {{"NoSuchTemplate"}};
    strip->Initialise(true);
    EXPECT_TRUE(strip->parts.empty());
    EXPECT_TRUE(log.Contains("NoSuchTemplate", eng::LogLevel::Error));
}

// ---------------------------------------------------------------- scenery templates

const std::filesystem::path kScenery = std::filesystem::path(PELKO_SOURCE_DIR) / "assets/scenery";

TEST_F(ScrollerTest, SceneryPiecesFromTheManifestsChainEdgeToEdge) {
    eng::LogCapture log;
    // The real manifests must register without a single error. This is checked before the strip is
    // used, so that a failure points at the assets and not at the scrolling.
    RegisterSceneryTemplates(engine.Templates(), kScenery);
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0u);
    for (const std::string& name : SceneryTemplateNames(kScenery))
        EXPECT_TRUE(engine.Templates().Contains(name)) << name;

    strip->prefabs = {{"Politika_Level_0"}, {"Politika_Level_1"}, {"Politika_Level_2"}};
    strip->MainPartPrefabs = {{"Politika_BossMain_0"}};
    strip->useMainPart = true;
    // Four places with the boss segment third, so it has an ordinary neighbour on either side and
    // both its joints are checked.
    strip->mainPartInitIndex = 2;
    strip->partsCount = 4;
    strip->Initialise(true);
    ASSERT_EQ(strip->parts.size(), 4u);
    ExpectEdgeToEdge();
    ASSERT_TRUE(strip->mainPart);
    EXPECT_TRUE(strip->mainPart->isBoss);
    ASSERT_TRUE(strip->mainPart->bossParent);
    EXPECT_NEAR(strip->mainPart->X_Lenght(), 7.0f, 1e-4f);
    // The difference of two world positions, so the result does not depend on where along the
    // strip the segment was laid.
    const glm::vec3 stand = strip->mainPart->bossParent->transform().Position() -
                            strip->mainPart->transform().Position();
    EXPECT_NEAR(stand.x, 1.0f, 1e-4f);
    // The art plays its idle animation where it has one.
    for (const auto& p : strip->parts) {
        auto* art = p->GetComponent<eng::Armature>();
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->sortingLayer, kEnvironmentSortingLayer);
        if (art->HasAnimation("idle")) {
            EXPECT_TRUE(art->isPlaying());
        }
    }
}

// Separates two stages: reading rejects entries that are wrong in themselves, while a rig file
// that does not exist shows up only on registration.
TEST(SceneryManifestTest, BadEntriesAreReportedByFileAndNameAndTheRestRegisters) {
    test::TempDir dir;
    // The temporary stream closes at the end of the statement, so the manifest is fully written
    // before anything reads it.
    std::ofstream(dir.Path() / "manifest_a.json") << R"({
      "Good": {"rig": "good.json", "kind": "cloud", "width": 2},
      "NoWidth": {"rig": "good.json", "kind": "road"},
      "BadKind": {"rig": "good.json", "kind": "tree", "width": 2},
      "Escapes": {"rig": "../../etc/passwd", "kind": "road", "width": 2},
      "MissingRig": {"rig": "absent.json", "kind": "road", "width": 2}
    })";
    std::ofstream(dir.Path() / "manifest_b.json") << "{ not json";
    // Good needs a rig that really loads, so a cloud from the real scenery is copied in under the
    // name it refers to.
    std::filesystem::copy_file(
        std::filesystem::path(PELKO_SOURCE_DIR) / "assets/scenery/clouds/cloud_0.json",
        dir.Path() / "good.json");

    const SceneryManifestResult read = ReadSceneryManifests(dir.Path());
    std::set<std::string> names;
    for (const auto& e : read.entries) names.insert(e.name);
    EXPECT_EQ(names, (std::set<std::string>{"Good", "MissingRig"}));
    // Three bad entries in the first manifest and one for the second as a whole. MissingRig is not
    // among them, as its entry is well formed.
    ASSERT_EQ(read.errors.size(), 4u);
    // Both texts must occur in the same message; finding them in two different errors does not
    // count.
    auto reported = [&](const std::string& a, const std::string& b) {
        for (const auto& e : read.errors)
            if (e.find(a) != std::string::npos && e.find(b) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("manifest_a.json", "NoWidth"));
    EXPECT_TRUE(reported("manifest_a.json", "BadKind"));
    EXPECT_TRUE(reported("manifest_a.json", "Escapes"));
    EXPECT_TRUE(reported("manifest_b.json", "not valid JSON"));

    eng::LogCapture log;
    eng::TemplateLibrary lib;
    RegisterSceneryTemplates(lib, dir.Path());
    // MissingRig was read as an entry but drops out here, and its error names both the template
    // and the absent file.
    EXPECT_EQ(lib.Names(), (std::vector<std::string>{"Good"}));
    EXPECT_TRUE(log.Contains("MissingRig", eng::LogLevel::Error));
    EXPECT_TRUE(log.Contains("absent.json", eng::LogLevel::Error));
}

// ---------------------------------------------------------------- news sign

// The sign with the game manager's state given by the test.
class ScriptedNews : public NewsController {
public:
    WorldFlags flags;

protected:
    // The sign asks for the state through this method, so a test changes its behaviour by
    // assigning flags between frames.
    WorldFlags ReadWorldFlags() const override { return flags; }
};

class NewsTest : public EngineTest {
protected:
    void SetUp() override {
        sign = scene.CreateObject("News");
        // Set before the component is added, because the sign takes its StartPosition from the
        // object at that point.
        sign->transform().SetPosition({4.0f, -1.0f, 2.0f});
        news = sign->AddComponent<ScriptedNews>();
        news->MoveSpeed = 2.0f;
    }
    eng::GameObject* sign = nullptr;
    ScriptedNews* news = nullptr;
};

TEST_F(NewsTest, SignIsHiddenAtCreationAndStandsAtItsStartWhenShown) {
    // Adding the component switches the object off, so the other tests must activate the sign
    // before it can move.
    EXPECT_FALSE(sign->activeSelf());
    EXPECT_EQ(news->StartPosition, glm::vec2(4.0f, -1.0f));
    sign->SetActive(true);
    engine.Step();
    // StartPosition holds only x and y; once shown, the sign stands at z 0 and not at the 2 it was
    // created with.
    test::ExpectVec(sign->transform().Position(), {4.0f, -1.0f, 0.0f});
}

TEST_F(NewsTest, SlidesOnlyWhileTheHeroWalksOutsideABossFight) {
    struct Case {
        bool gameActive, isMoving, isBossFight, slides;
    };
    // Only the first row has the game active, the hero moving and no boss fight; each other row
    // breaks at least one of these.
    const Case cases[] = {
        {true, true, false, true},   {true, true, true, false},   {true, false, false, false},
        {false, true, false, false}, {false, false, true, false},
    };
    sign->SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gameActive << c.isMoving << c.isBossFight);
        // The sign is shared by all cases, so it has to return to x = 4 before each one.
        news->ResetNews();
        news->flags = {c.gameActive, c.isMoving, c.isBossFight};
        engine.RunFrames(30);
        // At 2 units per second, 30 frames are half a second, so a sliding sign ends at 4 - 1 = 3.
        const float expected = c.slides ? 4.0f - 2.0f * 30 * kDt : 4.0f;
        EXPECT_NEAR(sign->transform().Position().x, expected, 1e-4f);
        EXPECT_FLOAT_EQ(sign->transform().Position().y, -1.0f);
    }
}

TEST_F(NewsTest, ResetNewsPutsTheSignBack) {
    sign->SetActive(true);
    news->flags = {true, true, false};
    engine.RunFrames(20);
    // Makes sure that the sign has left its start, or the reset would prove nothing.
    ASSERT_LT(sign->transform().Position().x, 4.0f);
    news->ResetNews();
    test::ExpectVec(sign->transform().Position(), {4.0f, -1.0f, 0.0f});
}

TEST_F(NewsTest, WithoutAGameManagerTheSignKeepsStill) {
    eng::GameObject* plain = scene.CreateObject("Plain");
    // The real controller, not the scripted one, so the state is read the normal way in a scene
    // that has no game manager.
    auto* real = plain->AddComponent<NewsController>();
    plain->SetActive(true);
    engine.RunFrames(10);
    EXPECT_FLOAT_EQ(plain->transform().Position().x, real->StartPosition.x);
    EXPECT_FALSE(real->isSpriteVisible());  // no picture at all
}

}  // namespace
}  // namespace pelko
