/*
 * Tests skeletal animation at three levels: sampling a rig's pose at a given time, playing it on a
 * component that an engine steps, and rejecting malformed rig data. The fixture's Make puts an
 * Armature with the test rig on a scene object; Play poses it at once, and running frames then
 * moves it on. Pose tests call SamplePose directly and need no frames, while playback tests allow
 * a frame or two of error. Expected angles rest on the rig's data: the arm's setup rotation is 10
 * degrees, and Swing adds 0 to 90 over one second. Loader tests compare the file name and member
 * path in the error text.
 */
#include "engine/anim/Armature.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Easing.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "support/EngineFixture.h"

namespace pelko::test {
namespace {

using eng::Armature;
using eng::RigData;

// Must stay above kTestRig, which is built from it: globals of one source file are initialised in
// order of declaration.
const std::filesystem::path kRigs = std::filesystem::path(PELKO_TEST_FIXTURES) / "rigs";
const std::filesystem::path kTestRig = kRigs / "test_rig.json";

// The name goes to both the parser and the rig reader, so a syntax error and a content error would
// name the same source. Each call builds a new rig, unlike Load, which returns the same object for
// the same file.
std::shared_ptr<const RigData> RigFromText(const char* json) {
    return std::make_shared<RigData>(
        RigData::FromJson(eng::ParseJsonText(json, "inline.json"), "inline.json"));
}

// One frame of game time, the tolerance of anything measured by running frames.
constexpr float kFrame = 1.0f / 60.0f;

class ArmatureTest : public EngineTest {
protected:
    // Pass an object to put several armatures on it, or one on a child; without one, a new object
    // is created. The armatures share one loaded rig, but their pose, speed and current animation
    // are separate.
    Armature* Make(eng::GameObject* obj = nullptr) {
        if (!obj) obj = scene.CreateObject("Rig");
        return obj->AddComponent<Armature>(RigData::Load(kTestRig));
    }
    // Local rotation in degrees, setup rotation included. The rig must have a bone "arm", since
    // the result of FindBonePose is used without a null check.
    static float ArmRotation(const Armature& a) { return a.FindBonePose("arm")->rotation; }
    // Steps until the armature stops playing; the game time that took.
    float SecondsUntilStopped(const Armature& a, float max = 10.0f) {
        // Measured in game time, so the speed of the machine does not matter. The result is a
        // whole number of frames, which is why callers allow two frames of error. If max runs out,
        // the expectation fails and the time spent is still returned.
        float start = eng::Time::GameTime();
        EXPECT_TRUE(engine.RunUntil([&] { return !a.isPlaying(); }, max));
        return eng::Time::GameTime() - start;
    }
};

TEST_F(ArmatureTest, ReportsDurationsOfNamedAnimations) {
    Armature* a = Make();
    EXPECT_FLOAT_EQ(a->Duration("Swing"), 1.0f);
    // The length of one pass: "Twice" has a stored count of 2 and runs for 1 s, yet its duration
    // is 0.5.
    EXPECT_FLOAT_EQ(a->Duration("Twice"), 0.5f);
    EXPECT_FLOAT_EQ(a->Duration("Eased"), 2.0f);
    EXPECT_TRUE(a->HasAnimation("Spin"));
    // Names are matched with their case.
    EXPECT_FALSE(a->HasAnimation("spin"));

    // A missing name is a content fault: logged, and 0.
    eng::LogCapture log;
    EXPECT_EQ(a->Duration("Nope"), 0.0f);
    EXPECT_TRUE(log.Contains("Nope", eng::LogLevel::Error));
}

// Runs Swing past its end in two stretches, 0.5 s and 0.7 s, to look at it halfway and again 0.2 s
// after it should have finished.
TEST_F(ArmatureTest, OnceHoldsItsLastPose) {
    Armature* a = Make();
    std::vector<std::string> completed;
    a->OnComplete().AddListener([&](const std::string& n) { completed.push_back(n); });

    a->Play("Swing", 1);
    // It starts at once from its first frame: setup rotation 10 plus the first key, 0.
    EXPECT_FLOAT_EQ(ArmRotation(*a), 10.0f);
    EXPECT_TRUE(a->isPlaying());

    engine.RunSeconds(0.5f);
    // Swing turns 90 degrees a second, so one frame is 1.5 degrees; the tolerance of 2.25 lets the
    // time be off by one frame but not by two.
    EXPECT_NEAR(ArmRotation(*a), 10.0f + 45.0f, 90.0f * kFrame * 1.5f);
    EXPECT_TRUE(completed.empty());

    engine.RunSeconds(0.7f);
    EXPECT_FALSE(a->isPlaying());
    // Exact, as the pose is clamped to the last key. Running on to 1.2 s would give 10 + 108 =
    // 118, and wrapping round to 0.2 s would give 28.
    EXPECT_FLOAT_EQ(ArmRotation(*a), 100.0f);
    EXPECT_EQ(completed, std::vector<std::string>{"Swing"});

    // 90 frames are 1.5 s, longer than the animation, so a hidden restart or a second completion
    // would show up here.
    engine.RunFrames(90);
    EXPECT_FLOAT_EQ(ArmRotation(*a), 100.0f);
    EXPECT_EQ(completed.size(), 1u);
    EXPECT_EQ(a->LastAnimationName(), "Swing");
}

TEST_F(ArmatureTest, LoopRunsUntilReplaced) {
    Armature* a = Make();
    int completions = 0;
    a->OnComplete().AddListener([&](const std::string&) { ++completions; });

    a->Play("Spin", 0);
    // Spin takes 1 s a turn: 3.25 s is three finished passes and a quarter of the fourth, so the
    // arm stands at 10 + 90 = 100 degrees.
    engine.RunSeconds(3.25f);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(a->CompletedLoops(), 3);
    EXPECT_NEAR(ArmRotation(*a), 10.0f + 0.25f * 360.0f, 360.0f * kFrame * 1.5f);
    // Wrapping round is not a completion; a listener waiting for the end of a looping animation is
    // not called.
    EXPECT_EQ(completions, 0);

    // Playing it again starts it over.
    a->Play("Spin", 0);
    // Read before another frame runs: Play itself resets the time, the loop count and the pose.
    EXPECT_FLOAT_EQ(ArmRotation(*a), 10.0f);
    EXPECT_EQ(a->CompletedLoops(), 0);
    // Moves the arm half a turn away from its start, so that the next check can tell Swing's first
    // pose from what Spin left behind.
    engine.RunSeconds(0.5f);

    a->Play("Swing", 1);
    EXPECT_FLOAT_EQ(ArmRotation(*a), 10.0f);
    EXPECT_EQ(a->LastAnimationName(), "Swing");
    EXPECT_NEAR(SecondsUntilStopped(*a), 1.0f, 2 * kFrame);
    // The one completion is Swing's own. Replacing Spin in mid-loop did not report Spin as
    // complete.
    EXPECT_EQ(completions, 1);
}

TEST_F(ArmatureTest, RepeatCounts) {
    Armature* a = Make();
    int completions = 0;
    a->OnComplete().AddListener([&](const std::string&) { ++completions; });

    // -1: the stored count, 2 passes of 0.5 s, then the last pose holds.
    a->Play("Twice", -1);
    // 0.75 s lies in the middle of the second 0.5 s pass: one loop done and 0.25 s to go, which
    // the next checks confirm.
    engine.RunSeconds(0.75f);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(a->CompletedLoops(), 1);
    EXPECT_NEAR(SecondsUntilStopped(*a), 0.25f, 2 * kFrame);
    // The last pose, setup 10 plus 30, is held after the final pass instead of going back to the
    // first key.
    EXPECT_FLOAT_EQ(ArmRotation(*a), 40.0f);
    // Completion is reported once for the whole play, not once per pass.
    EXPECT_EQ(completions, 1);

    // An explicit count overrides the stored one.
    a->Play("Swing", 3);
    EXPECT_NEAR(SecondsUntilStopped(*a), 3.0f, 2 * kFrame);
    // The final pass counts as well, so the count equals the number asked for once playback has
    // ended.
    EXPECT_EQ(a->CompletedLoops(), 3);
    EXPECT_EQ(completions, 2);

    // A stored 0 loops forever.
    a->Play("Spin", -1);
    // Five full turns of a 1 s animation; the completion count has to stay at the 2 of the earlier
    // plays.
    engine.RunSeconds(5.0f);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(completions, 2);
}

TEST_F(ArmatureTest, PlaybackSpeedChangesTheRateNotTheDuration) {
    Armature* a = Make();
    a->SetPlaybackSpeed(2.0f);
    EXPECT_FLOAT_EQ(a->PlaybackSpeed(), 2.0f);
    a->Play("Swing", 1);
    // Twice the speed covers 1 s of animation in 0.5 s of game time. Duration, checked next, stays
    // in animation time, so code that waits for it must divide by the speed itself.
    EXPECT_NEAR(SecondsUntilStopped(*a), 0.5f, 2 * kFrame);
    EXPECT_FLOAT_EQ(a->Duration("Swing"), 1.0f);
    EXPECT_FLOAT_EQ(ArmRotation(*a), 100.0f);

    // The speed stays for later animations too, until it is set again.
    a->Play("Twice", -1);
    // Two passes of 0.5 s at speed 2 take 0.5 s. Had Play reset the speed to 1, this would take 1
    // s.
    EXPECT_NEAR(SecondsUntilStopped(*a), 0.5f, 2 * kFrame);
    a->SetPlaybackSpeed(0.5f);
    a->Play("Swing", 1);
    EXPECT_NEAR(SecondsUntilStopped(*a), 2.0f, 2 * kFrame);
}

TEST_F(ArmatureTest, SpeedZeroFreezes) {
    Armature* a = Make();
    a->Play("Swing", 1);
    engine.RunSeconds(0.25f);
    // Taken from the running pose and not computed, since the test is about the pose not changing
    // and not about the exact frame it stopped on.
    float frozen = ArmRotation(*a);
    a->SetPlaybackSpeed(0.0f);
    engine.RunSeconds(2.0f);
    // Speed 0 is a pause, not a stop: isPlaying stays true and no end is reached, so waiting for
    // the end would not return until the speed is raised.
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FLOAT_EQ(ArmRotation(*a), frozen);

    a->SetPlaybackSpeed(1.0f);
    // The 2 s spent frozen do not count. 0.25 s of Swing had played, so 0.75 s remain.
    EXPECT_NEAR(SecondsUntilStopped(*a), 0.75f, 2 * kFrame);

    // A negative speed would run time backwards past the first frame: taken as 0.
    eng::LogCapture log;
    a->SetPlaybackSpeed(-3.0f);
    EXPECT_EQ(a->PlaybackSpeed(), 0.0f);
    // Counts warnings from the whole capture, so another one logged by this call would fail the
    // test too.
    EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1u);
}

TEST_F(ArmatureTest, LastAnimationName) {
    Armature* a = Make();
    // Empty until the first Play, not null or an error.
    EXPECT_EQ(a->LastAnimationName(), "");
    a->Play("Twice");
    // Replaces "Twice" before a single frame has run; the later call wins at once.
    a->Play("Swing", 1);
    EXPECT_EQ(a->LastAnimationName(), "Swing");
    // Called for its stepping alone: it runs Swing to its end, and the name must outlast that.
    SecondsUntilStopped(*a);
    EXPECT_EQ(a->LastAnimationName(), "Swing");

    // An unknown name is logged and recorded, and what was shown stays.
    eng::LogCapture log;
    a->Play("Nope", 1);
    EXPECT_TRUE(log.Contains("Nope", eng::LogLevel::Error));
    EXPECT_EQ(a->LastAnimationName(), "Nope");
    // The two answers differ on purpose: LastAnimationName is the name last asked for,
    // CurrentAnimation the data still shown. Swing has already finished here and is still the
    // current one.
    EXPECT_EQ(a->CurrentAnimation()->name, "Swing");
    EXPECT_FLOAT_EQ(ArmRotation(*a), 100.0f);
}

TEST_F(ArmatureTest, StopAllKeepsThePoseAndResetGoesBackToSetup) {
    Armature* a = Make();
    int completions = 0;
    a->OnComplete().AddListener([&](const std::string&) { ++completions; });
    a->Play("Eased", 1);
    // 1.5 s into the 2 s of "Eased" is past its stepped key at 1 s, so the hand has moved as well.
    // The arm is at 10 + 100 * 0.75 * 0.75 = 66.25 degrees.
    engine.RunSeconds(1.5f);
    float rot = ArmRotation(*a);
    glm::vec2 hand = a->FindBonePose("hand")->position;
    eng::Color bottom = a->SlotColor("bottom");
    // Guards the test itself: if the arm still had its setup rotation, the comparisons after
    // StopAll and Reset would prove nothing.
    ASSERT_GT(rot, 10.0f);

    a->StopAll();
    EXPECT_FALSE(a->isPlaying());
    engine.RunSeconds(1.0f);
    EXPECT_FLOAT_EQ(ArmRotation(*a), rot);
    EXPECT_EQ(a->FindBonePose("hand")->position, hand);
    EXPECT_EQ(a->SlotColor("bottom"), bottom);
    // Stopping by hand is not a completion, so listeners that chain animations are not triggered
    // by StopAll.
    EXPECT_EQ(completions, 0);

    a->Reset();
    EXPECT_EQ(a->CurrentAnimation(), nullptr);
    EXPECT_FLOAT_EQ(ArmRotation(*a), 10.0f);
    EXPECT_EQ(a->FindBonePose("hand")->position, glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(a->FindBonePose("hand")->scale, glm::vec2(2.0f, 2.0f));
    EXPECT_EQ(a->SlotColor("bottom"), eng::Color(1.0f, 1.0f, 1.0f, 0.5f));
    // Frames after a Reset must not sample the old animation again and overwrite the setup pose.
    engine.RunFrames(10);
    EXPECT_FLOAT_EQ(ArmRotation(*a), 10.0f);
    EXPECT_EQ(a->LastAnimationName(), "Eased");
}

TEST_F(ArmatureTest, SeveralArmaturesOnOneObjectAreIndependent) {
    eng::GameObject* obj = scene.CreateObject("Hero");
    Armature* hero = Make(obj);
    Armature* effect = Make(obj);
    Armature* child = Make(obj->AddChild("Saucer"));
    // Two, not three: the armature on the child object is not counted among the parent's
    // components.
    EXPECT_EQ(obj->GetComponents<Armature>().size(), 2u);

    hero->Play("Spin", 0);
    effect->SetPlaybackSpeed(0.5f);
    effect->Play("Swing", 1);
    child->Play("Twice", -1);
    engine.RunSeconds(0.5f);
    hero->StopAll();
    float heroRot = ArmRotation(*hero);

    engine.RunSeconds(0.5f);
    EXPECT_FALSE(hero->isPlaying());
    EXPECT_FLOAT_EQ(ArmRotation(*hero), heroRot);
    EXPECT_TRUE(effect->isPlaying());
    // Half speed for 1 s is 0.5 s of Swing, hence 45 degrees. The tolerance of 1.5 degrees is two
    // frames at this speed.
    EXPECT_NEAR(ArmRotation(*effect), 10.0f + 45.0f, 90.0f * kFrame);
    // Its two passes of 0.5 s have just run out, although its parent's armatures were stopped or
    // slowed in the meantime.
    EXPECT_FALSE(child->isPlaying());
    EXPECT_EQ(hero->LastAnimationName(), "Spin");
    EXPECT_EQ(effect->LastAnimationName(), "Swing");
    EXPECT_FLOAT_EQ(hero->PlaybackSpeed(), 1.0f);
}

TEST_F(ArmatureTest, CompletionCanChainTheNextAnimation) {
    // The usual "sit down once, then sit" pattern.
    Armature* a = Make();
    // Play is called from inside the completion callback. The armature therefore must not touch
    // its playing state after notifying, or it would stop the animation that the listener has just
    // started.
    a->OnComplete().AddListener([a](const std::string& n) {
        if (n == "Swing") a->Play("Spin", 0);
    });
    a->Play("Swing", 1);
    // Swing ends after 1 s, which leaves half a second for Spin to be running in.
    engine.RunSeconds(1.5f);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(a->LastAnimationName(), "Spin");
}

TEST(ArmaturePose, InterpolatesWithTheEaseOfTheEarlierKey) {
    auto rig = RigData::Load(kTestRig);
    const eng::AnimationData* eased = rig->FindAnimation("Eased");
    std::vector<eng::BonePose> bones;
    std::vector<eng::Color> colors;
    const auto arm = static_cast<size_t>(rig->FindBone("arm"));
    const auto hand = static_cast<size_t>(rig->FindBone("hand"));
    const auto bottom = static_cast<size_t>(rig->FindSlot("bottom"));

    // The vectors go in empty and are filled by the call, indexed like the rig's bones and slots;
    // calling again overwrites the previous pose.
    eng::SamplePose(*rig, eased, 1.0f, bones, colors);
    // Halfway in time through an inQuad key is a quarter of the way in value.
    EXPECT_FLOAT_EQ(bones[arm].rotation, 10.0f + 100.0f * eng::EaseValue(eng::Ease::InQuad, 0.5f));
    // The same value as a plain number, 10 + 100 * 0.25, so that a mistake in EaseValue cannot
    // cancel itself out in the line above.
    EXPECT_FLOAT_EQ(bones[arm].rotation, 35.0f);
    // Translation adds to the setup position, scale multiplies the setup scale.
    EXPECT_EQ(bones[hand].position, glm::vec2(5.0f, 2.0f));
    EXPECT_FLOAT_EQ(bones[hand].scale.x, 2.0f * 2.0f);
    EXPECT_FLOAT_EQ(bones[hand].scale.y, 2.0f * 0.75f);
    // A colour timeline replaces the setup colour.
    EXPECT_FLOAT_EQ(colors[bottom].r, 0.5f);
    EXPECT_FLOAT_EQ(colors[bottom].b, 0.5f);
    EXPECT_FLOAT_EQ(colors[bottom].a, 0.5f);

    // A stepped key holds its value until the next key.
    eng::SamplePose(*rig, eased, 0.99f, bones, colors);
    // A hundredth of a second before the key at 1.0 the hand is still at its setup position;
    // interpolation would have brought it almost to (5, 2). At exactly 1.0, sampled above, the new
    // key already applies.
    EXPECT_EQ(bones[hand].position, glm::vec2(1.0f, 0.0f));
    // Past the last key its value holds.
    eng::SamplePose(*rig, eased, 2.0f, bones, colors);
    EXPECT_FLOAT_EQ(bones[arm].rotation, 110.0f);
    EXPECT_EQ(bones[hand].position, glm::vec2(5.0f, 2.0f));
}

TEST(ArmaturePose, WorldMatricesFollowTheBoneTree) {
    // "arm" is authored before its parent "root": parents are still composed first.
    auto rig = RigData::Load(kTestRig);
    std::vector<eng::BonePose> bones;
    std::vector<eng::Color> colors;
    // Without an animation the result is the setup pose, and the time has no effect.
    eng::SamplePose(*rig, nullptr, 0.0f, bones, colors);
    const eng::BonePose& arm = bones[static_cast<size_t>(rig->FindBone("arm"))];
    const eng::BonePose& hand = bones[static_cast<size_t>(rig->FindBone("hand"))];
    // A bone's matrix applied to the origin gives the position of its joint.
    glm::vec2 elbow = arm.world.Apply({0.0f, 0.0f});
    EXPECT_FLOAT_EQ(elbow.x, 1.0f);
    glm::vec2 wrist = hand.world.Apply({0.0f, 0.0f});
    // The hand sits at (1, 0) in the arm's space, and the arm is turned 10 degrees about (1, 0): 1
    // + cos 10 = 1.985 across and sin 10 = 0.174 up.
    EXPECT_NEAR(wrist.x, 1.0f + std::cos(glm::radians(10.0f)), 1e-5f);
    EXPECT_NEAR(wrist.y, std::sin(glm::radians(10.0f)), 1e-5f);
    EXPECT_NEAR(hand.world.MaxScale(), 2.0f, 1e-5f);
}

TEST_F(ArmatureTest, DrawsSlotsInOrderThroughTheBoneMatrices) {
    eng::GameObject* obj = scene.CreateObject("Rig");
    obj->transform().SetPosition({3.0f, 4.0f, 0.0f});
    Armature* a = Make(obj);

    std::vector<eng::SlotDraw> draws;
    a->CollectDrawCommands(draws);
    ASSERT_EQ(draws.size(), 2u);
    // By "order", not authored order.
    EXPECT_EQ(draws[0].slot->name, "bottom");
    EXPECT_EQ(draws[1].slot->name, "top");
    EXPECT_EQ(draws[0].color, eng::Color(1.0f, 1.0f, 1.0f, 0.5f));
    // world adds the object's position to the bone matrix, so the wrist of the setup pose moves by
    // (3, 4) to about (4.985, 4.174).
    glm::vec2 wrist = draws[1].world.Apply({0.0f, 0.0f});
    EXPECT_NEAR(wrist.x, 3.0f + 1.0f + std::cos(glm::radians(10.0f)), 1e-5f);
    EXPECT_NEAR(wrist.y, 4.0f + std::sin(glm::radians(10.0f)), 1e-5f);

    // The bounds are in the armature's own space, before the object's transform. Points are
    // therefore taken through local below and not through world.
    auto bounds = a->LocalBounds();
    ASSERT_TRUE(bounds.has_value());
    EXPECT_TRUE(bounds->Contains({-1.0f, -0.5f}));
    // The hand's circle, radius 0.25 in hand units, twice that in the armature's.
    EXPECT_TRUE(bounds->Contains(draws[1].local.Apply({0.0f, 0.24f})));
    // 0.24 and 0.3 lie on either side of the radius of 0.25, so the box must fit the circle
    // closely and not merely contain it.
    EXPECT_FALSE(bounds->Contains(draws[1].local.Apply({0.0f, 0.3f})));

    // There is no renderer: the list just gathers vertices, which the test reads back. The scale
    // makes one unit 50 pixels.
    eng::DrawList dl(nullptr, eng::Affine2::Scale({50.0f, 50.0f}), {540.0f, 960.0f});
    a->Draw(dl);
    // An empty list would let the loop below pass without checking a single vertex.
    ASSERT_FALSE(dl.pendingVertices().empty());
    // Everything lands inside the bounds (plus the anti-alias fringe), in each slot's colour
    // times its slot colour: the red hand circle and the half-transparent blue body.
    eng::Rect px{bounds->x * 50.0f - 2.0f, bounds->y * 50.0f - 2.0f, bounds->w * 50.0f + 4.0f,
                 bounds->h * 50.0f + 4.0f};
    bool red = false, blue = false;
    for (const SDL_Vertex& v : dl.pendingVertices()) {
        EXPECT_TRUE(px.Contains({v.position.x, v.position.y}));
        // One matching vertex is enough, as those on the anti-aliased fringe have a different
        // alpha. For the blue one, a slot alpha of 0.5 becomes 128 of 255.
        red |= v.color.r == 255 && v.color.g == 0 && v.color.b == 0 && v.color.a == 255;
        blue |= v.color.r == 0 && v.color.b == 255 && v.color.a == 128;
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);

    // The tint multiplies every slot: fully transparent draws nothing.
    a->color.a = 0.0f;
    // Without this the vertices of the first Draw would still be pending and the check for
    // emptiness would fail.
    dl.Clear();
    a->Draw(dl);
    EXPECT_TRUE(dl.pendingVertices().empty());
    draws.clear();
    a->CollectDrawCommands(draws);
    EXPECT_TRUE(draws.empty());
}

// Reads the rig from the source tree's assets and not from the test fixtures, so renaming an
// animation or changing bone or slot counts there has to be matched here.
TEST(ArmatureRig, SampleRigPlays) {
    auto rig =
        RigData::Load(std::filesystem::path(PELKO_SOURCE_DIR) / "assets/rigs/sample_blob.json");
    ASSERT_NE(rig->FindAnimation("Idle"), nullptr);
    ASSERT_NE(rig->FindAnimation("Jamp"), nullptr);
    // A stored 0 loops forever and 1 plays a single pass; Play with -1 picks these up.
    EXPECT_EQ(rig->FindAnimation("Idle")->repeat, 0);
    EXPECT_EQ(rig->FindAnimation("Jamp")->repeat, 1);
    EXPECT_FLOAT_EQ(rig->FindAnimation("Jamp")->duration, 1.0f);
    EXPECT_EQ(rig->bones.size(), 2u);
    EXPECT_EQ(rig->drawOrder.size(), 3u);
}

TEST(ArmatureRig, LoadsOnceAndNamesTheFileOfABadRig) {
    auto first = RigData::Load(kTestRig);
    // A different spelling of the same path must give the same object, so the cache has to compare
    // normalised paths and not the text as passed.
    EXPECT_EQ(RigData::Load(kRigs / "." / "test_rig.json"), first);

    try {
        RigData::Load(kRigs / "bad_parent.json");
        FAIL() << "no error";
    } catch (const eng::JsonError& e) {
        // Looked for anywhere in the message, since the file may be given with its directories in
        // front.
        EXPECT_NE(std::string(e.what()).find("bad_parent.json: bones[0].parent: unknown parent"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(RigData::Load(kRigs / "missing.json"), eng::JsonError);

    // On an armature a bad rig is an error in the log, and the armature stays empty and safe.
    eng::Engine engine;
    Armature* a = engine.GetScene().CreateObject("Rig")->AddComponent<Armature>();
    eng::LogCapture log;
    // Unlike RigData::Load, which throws, the component turns the error into a log entry and a
    // false result.
    EXPECT_FALSE(a->LoadRig(kRigs / "bad_parent.json"));
    EXPECT_TRUE(log.Contains("bad_parent.json", eng::LogLevel::Error));
    a->Play("Idle", 0);
    EXPECT_EQ(a->Duration("Idle"), 0.0f);
    engine.RunFrames(3);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->FindBonePose("a"), nullptr);
}

TEST(ArmatureRig, ZeroLengthOnceFinishesOnItsFirstFrame) {
    // With no "repeat" given and -1 passed to Play, the default count applies, and it is a single
    // pass. A duration of 0 must also not be divided by when the position is worked out.
    auto rig = RigFromText(R"({"bones": [{"name": "a"}],
        "animations": {"Pose": {"duration": 0,
            "bones": {"a": {"rotate": [{"time": 0, "value": 45}]}}}}})");
    eng::Engine engine;
    Armature* a = engine.GetScene().CreateObject("Rig")->AddComponent<Armature>(rig);
    int completions = 0;
    a->OnComplete().AddListener([&](const std::string&) { ++completions; });
    a->Play("Pose", -1);
    // More frames than needed, to show that completion is not reported again on the later ones.
    engine.RunFrames(3);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(a->FindBonePose("a")->rotation, 45.0f);
}

// One malformed rig and the error it must cause. The fields are pointers to string literals, so
// the cases can be copied freely.
struct BadRig {
    // Also becomes the test's name, so it must stay unique after punctuation and spaces are
    // replaced.
    const char* what;
    const char* json;
    const char* path;    // member path named in the error
    const char* detail;  // part of the message after it
};

// GoogleTest finds this through the argument's namespace, so it must stay beside BadRig. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const BadRig& c, std::ostream* os) {
    *os << c.what;
}

class BadRigTest : public ::testing::TestWithParam<BadRig> {};

TEST_P(BadRigTest, NamesTheFileAndThePath) {
    const BadRig& c = GetParam();
    try {
        RigData::FromJson(eng::ParseJsonText(c.json, "bad.json"), "bad.json");
        FAIL() << "no error for " << c.what;
    } catch (const eng::JsonError& e) {
        std::string msg = e.what();
        // rfind from position 0 tries that one position, which makes it a "starts with" test. The
        // trailing colon keeps a longer member path from matching a shorter one.
        EXPECT_EQ(msg.rfind(std::string("bad.json: ") + c.path + ": ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.detail), std::string::npos) << msg;
    }
}

// Wraps the body of one animation, "A", in a rig with bone "a" and slot "s", so the fault under
// test is in the animation. The body must be a string literal, as the three pieces are joined by
// the compiler; it brings its own braces, and the tail closes "animations" and the rig.
#define ANIM(body)                                                                                   \
    R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "animations": {"A": )" body \
    "}}"

// Each rig is meant to break one rule, since loading ends at the first error thrown. Positions in
// path data count from 1: in "M 0 0 L 1 1 Z 2 2" the first 2 after Z is character 15. A stored
// repeat of -1 is refused, although Play takes -1 to mean the stored count.
INSTANTIATE_TEST_SUITE_P(
    Rigs, BadRigTest,
    ::testing::Values(
        BadRig{"unknown parent", R"({"bones": [{"name": "a"}, {"name": "b", "parent": "x"}]})",
               "bones[1].parent", "unknown parent bone 'x'"},
        BadRig{"cycle",
               R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})",
               "bones[0].parent", "cycle: a -> b -> a"},
        BadRig{"own parent", R"({"bones": [{"name": "a", "parent": "a"}]})", "bones[0].parent",
               "cycle"},
        BadRig{"duplicate bone", R"({"bones": [{"name": "a"}, {"name": "a"}]})", "bones[1].name",
               "duplicate bone 'a'"},
        BadRig{"no bones", R"({"bones": []})", "bones", "at least one bone"},
        BadRig{"slot on unknown bone",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "leg"}]})",
               "slots[0].bone", "unknown bone 'leg'"},
        BadRig{"unknown shape",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a",
                   "shapes": [{"type": "star", "fill": "#fff000"}]}]})",
               "slots[0].shapes[0].type", "unknown shape type \"star\""},
        BadRig{"bad colour",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a",
                   "shapes": [{"type": "circle", "radius": 1, "fill": [255, 0, 0]}]}]})",
               "slots[0].shapes[0].fill[0]", "from 0 to 1"},
        BadRig{"flat image",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a",
                   "image": "face.svg", "size": [0, 1]}]})",
               "slots[0].size", "greater than 0"},
        BadRig{"bad path data",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a",
                   "shapes": [{"type": "path", "d": "M 0 0 X 1 1", "stroke": "#000000"}]}]})",
               "slots[0].shapes[0].d", "unknown command 'X'"},
        BadRig{"path numbers after Z",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a",
                   "shapes": [{"type": "path", "d": "M 0 0 L 1 1 Z 2 2", "fill": "#000000"}]}]})",
               "slots[0].shapes[0].d", "expected a command at character 15"},
        BadRig{"short hex colour",
               R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a",
                   "color": "#fff"}]})",
               "slots[0].color", "\"#rrggbb\" or \"#rrggbbaa\""},
        BadRig{"keys not ascending", ANIM(R"({"duration": 1, "bones": {"a": {"rotate": [
                   {"time": 0.5, "value": 1}, {"time": 0.2, "value": 2}]}}})"),
               "animations.A.bones.a.rotate[1].time", "ascending"},
        BadRig{"key beyond the duration", ANIM(R"({"duration": 1, "bones": {"a": {"translate": [
                   {"time": 0, "x": 1}, {"time": 1.5, "x": 2}]}}})"),
               "animations.A.bones.a.translate[1].time", "beyond the animation's duration"},
        BadRig{"unknown ease", ANIM(R"({"duration": 1, "bones": {"a": {"scale": [
                   {"time": 0, "x": 1, "ease": "wobbly"}]}}})"),
               "animations.A.bones.a.scale[0].ease", "unknown ease \"wobbly\""},
        BadRig{"unknown timeline", ANIM(R"({"duration": 1, "bones": {"a": {"rotation": []}}})"),
               "animations.A.bones.a.rotation", "unknown bone timeline 'rotation'"},
        BadRig{"animated unknown bone",
               ANIM(R"({"duration": 1, "bones": {"ghost": {"rotate": []}}})"),
               "animations.A.bones.ghost", "unknown bone 'ghost'"},
        BadRig{"animated unknown slot",
               ANIM(R"({"duration": 1, "slots": {"ghost": {"color": []}}})"),
               "animations.A.slots.ghost", "unknown slot 'ghost'"},
        BadRig{"negative duration", ANIM(R"({"duration": -1})"), "animations.A.duration",
               "0 or more"},
        BadRig{"missing duration", ANIM(R"({"repeat": 2})"), "animations.A",
               "missing member \"duration\""},
        BadRig{"negative repeat", ANIM(R"({"duration": 1, "repeat": -1})"), "animations.A.repeat",
               "loop forever"}),
    [](const ::testing::TestParamInfo<BadRig>& info) {
        // GoogleTest takes no spaces in test names, so "unknown parent" becomes "unknown_parent".
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

#undef ANIM

}  // namespace
}  // namespace pelko::test
