/*
 * Runs tweens on a headless engine and checks where they end, when they end and which callbacks
 * fire. A test starts a tween, steps the engine frame by frame, and reads the result from an
 * object's transform or from a local variable that the tween writes. The frame order matters
 * throughout: component updates come first, then the tween phase, then late updates, and a routine
 * waiting on a tween resumes in the frame after it ended. Callbacks capture locals by reference,
 * so those locals must stay alive for as long as the engine is stepped with the tween running.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Easing.h"
#include "support/EngineFixture.h"

using namespace eng;
using pelko::test::EngineTest;
using pelko::test::Probe;

namespace {

// The fixed frame time of the headless engine is 1/60 s.
constexpr int kFps = 60;

// The tween is taken by value so that the coroutine frame holds its own handle across the
// suspension. The frame number goes out through a reference, so the caller's variable has to
// outlive the routine.
Routine AwaitTween(Tween t, long& resumedFrame) {
    co_await t.WaitForCompletion();
    resumedFrame = Time::FrameCount();
}

}  // namespace

class TweenTest : public EngineTest {
protected:
    // The base class is built first, so engine is already usable here. The check avoids adding a
    // second TweenManager when one is current.
    TweenTest() {
        if (!TweenManager::Current()) engine.EmplaceSystem<TweenManager>();
    }

    GameObject* Make(const char* name, const glm::vec3& at = glm::vec3(0.0f)) {
        GameObject* o = scene.CreateObject(name);
        o->transform().SetPosition(at);
        return o;
    }

    // Frames stepped until `t` is no longer active (at most `limit`).
    int FramesUntilDone(const Tween& t, int limit = 10 * kFps) {
        // Returns 0 for a tween that has already ended. The default limit of 600 frames, ten
        // seconds, keeps an endless tween from hanging the test; a caller that cares how it ended
        // checks IsComplete() as well.
        int frames = 0;
        while (t.IsActive() && frames < limit) {
            engine.Step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(TweenTest, MoveArrivesExactlyAndOnTimeWithOneCompletion) {
    GameObject* o = Make("mover", {1.0f, 2.0f, 0.0f});
    const glm::vec3 end(-3.3f, 0.7f, 0.1f);
    int completions = 0;
    Tween t = Tweens::Move(o, end, 1.0f).OnComplete([&] { ++completions; });
    EXPECT_TRUE(t.IsActive());
    // One second at 1/60 s per step is 60 frames. One frame of slack is allowed because the summed
    // float steps may reach 1.0 slightly early or late.
    EXPECT_NEAR(FramesUntilDone(t), kFps, 1);
    EXPECT_TRUE(t.IsComplete());
    // An exact comparison on purpose-unfriendly decimals: the last step has to land on the end
    // value itself, since interpolated arithmetic could miss it by a rounding error.
    EXPECT_EQ(o->transform().Position(), end);
    // Runs on past the end to show that completion is not reported again and that the position is
    // left alone.
    engine.RunFrames(30);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(o->transform().Position(), end);
}

TEST_F(TweenTest, LocalMoveAndScaleWorkInTheParentsSpace) {
    GameObject* parent = Make("parent", {10.0f, 0.0f, 0.0f});
    GameObject* child = parent->AddChild("child");
    Tweens::LocalMove(child, {1.0f, 1.0f, 0.0f}, 0.5f);
    Tween s = Tweens::Scale(child, 0.25f, 0.5f);
    FramesUntilDone(s);
    // Only the scale tween was waited for; one more frame leaves room for the move of the same
    // length to finish too.
    engine.Step();
    EXPECT_EQ(child->transform().LocalPosition(), glm::vec3(1.0f, 1.0f, 0.0f));
    // The child's local x of 1 plus the parent's 10 gives a world x of 11. Had the move used world
    // space, the local position would have come out as -9.
    EXPECT_NEAR(child->transform().Position().x, 11.0f, 1e-5f);
    EXPECT_EQ(child->transform().LocalScale(), glm::vec3(0.25f));
}

TEST_F(TweenTest, MoveXLeavesYAndZToWhoeverElseMovesThem) {
    GameObject* o = Make("walker", {0.0f, 1.0f, 2.0f});
    // Something else (physics, another tween) lifts the object every frame meanwhile.
    Probe* lifter = o->AddComponent<Probe>();
    // Runs in the update phase, before the tween writes. If MoveX stored the whole start position
    // and wrote it back, this lift would be lost in every frame.
    lifter->onUpdate = [o] { o->transform().Translate({0.0f, 0.1f, 0.0f}); };
    Tween t = Tweens::MoveX(o, 5.0f, 0.5f).SetEase(Ease::Linear);
    engine.Step();
    // Counts the frame stepped by hand too, since the lifter ran in it. With 30 frames in total, y
    // should be 1 + 0.1 * 30 = 4.
    int frames = 1 + FramesUntilDone(t);
    glm::vec3 p = o->transform().Position();
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_NEAR(p.y, 1.0f + 0.1f * frames, 1e-4f);
    EXPECT_EQ(p.z, 2.0f);
}

TEST_F(TweenTest, EaseShapesTheWayNotTheEnd) {
    struct Case {
        const char* name;
        std::optional<Ease> ease;  // none: the default ease
        float atHalf;              // value of a 0 -> 1 tween half-way
        bool dipsBelowStart;
    };
    // The half-way values follow from the curves. Out quad gives 1 - (1 - 0.5)^2 = 0.75. In back
    // gives 0.25 * (1.35079 - 1.70158), about -0.088, so it is still below its start at that
    // point.
    const Case cases[] = {
        {"linear", Ease::Linear, 0.5f, false},
        {"default (out quad)", std::nullopt, 0.75f, false},
        {"in back", Ease::InBack, 0.5f * 0.5f * (2.70158f * 0.5f - 1.70158f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = 0.0f, lowest = 0.0f;
        Tween t = Tweens::Float(0.0f, 1.0f, 1.0f, [&](float v) {
            value = v;
            lowest = std::min(lowest, v);
        });
        if (c.ease) t.SetEase(*c.ease);
        engine.RunFrames(kFps / 2);
        EXPECT_NEAR(value, c.atHalf, 1e-3f);
        FramesUntilDone(t);
        EXPECT_EQ(value, 1.0f);
        // The -0.01 margin separates a real dip below the start from rounding noise round zero.
        EXPECT_EQ(lowest < -0.01f, c.dipsBelowStart);
    }
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enumeration by number, which relies on the values running without gaps from 0 to
    // OutBounce. A curve added after OutBounce is not covered until this bound is moved.
    for (int i = 0; i <= static_cast<int>(Ease::OutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
        EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);  // clamped
        EXPECT_EQ(EaseValue(e, 1.5f), 1.0f);
    }
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f);  // overshoot, then settle
}

TEST_F(TweenTest, YoyoLoopsComeBackAndRestartLoopsRunAgain) {
    float yoyo = 0.0f, restart = 0.0f, yoyoPeak = 0.0f;
    int yoyoDone = 0;
    float biggestStep = 0.0f;  // a yoyo turns round, it never jumps back to the start
    // The step size must be measured before yoyo is overwritten, because yoyo still holds the
    // previous frame's value at that point.
    auto track = [&](float v) {
        biggestStep = std::max(biggestStep, std::abs(v - yoyo));
        yoyo = v;
        yoyoPeak = std::max(yoyoPeak, v);
    };
    Tween y = Tweens::Float(0.0f, 1.0f, 0.5f, track).SetLoops(2, LoopType::Yoyo);
    y.OnComplete([&] { ++yoyoDone; });
    Tween r = Tweens::Float(0.0f, 1.0f, 0.5f, [&](float v) { restart = v; })
                  .SetLoops(3)
                  .SetEase(Ease::Linear);
    // Each run lasts 0.5 s, so after 45 frames both tweens are half-way through their second run.
    // The yoyo has 15 frames left of its two runs, while the restarting one still has a third run
    // to go.
    engine.RunFrames(kFps / 2 + kFps / 4);  // 0.75 s: the yoyo is on its way back
    EXPECT_GT(yoyoPeak, 0.99f);
    EXPECT_LT(yoyo, 0.9f);
    EXPECT_NEAR(restart, 0.5f, 0.02f);  // second run, half-way
    EXPECT_NEAR(FramesUntilDone(y), kFps / 4, 1);
    EXPECT_EQ(yoyo, 0.0f);
    // With the default ease the steepest step is the first of 30, 1 - (29/30)^2, or about 0.066.
    // Jumping back to the start would show up as a step of nearly 1.
    EXPECT_LT(biggestStep, 0.1f);
    EXPECT_EQ(yoyoDone, 1);
    EXPECT_TRUE(r.IsActive());
    FramesUntilDone(r);
    EXPECT_EQ(restart, 1.0f);
}

TEST_F(TweenTest, BlinkWithAnEvenYoyoCountEndsAtTheStartingValue) {
    float opacity = 1.0f;
    float lowest = 1.0f;
    // The getter supplies the start value, 1, and the setter receives each new one. Runs alternate
    // 1 to 0.25 and back, so six of them make three full blinks.
    Tween t = Tweens::To<float>([&] { return opacity; },
                                [&](float v) {
                                    opacity = v;
                                    lowest = std::min(lowest, v);
                                },
                                0.25f, 0.2f)
                  .SetLoops(6, LoopType::Yoyo);
    // Six runs of 0.2 s take 1.2 s, or 72 frames. The one-frame tolerance also covers the cast,
    // which cuts off a product that falls just under 72.
    EXPECT_NEAR(FramesUntilDone(t), static_cast<int>(6 * 0.2f * kFps), 1);
    EXPECT_EQ(opacity, 1.0f);
    EXPECT_NEAR(lowest, 0.25f, 0.01f);
}

TEST_F(TweenTest, EndlessLoopRunsUntilKilledAndAPlainKillNeverCompletes) {
    GameObject* o = Make("spinner");
    int completions = 0;
    Tween t = Tweens::Scale(o, 2.0f, 0.25f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
        ++completions;
    });
    // Ten seconds is 40 runs of 0.25 s, so a loop count of -1 must not be used up along the way.
    engine.RunSeconds(10.0f);
    EXPECT_TRUE(t.IsActive());
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsComplete());
    // A plain Kill leaves the scale wherever the loop had brought it; this copy is what later
    // frames must not change.
    glm::vec3 frozen = o->transform().LocalScale();
    engine.RunFrames(10);
    EXPECT_EQ(o->transform().LocalScale(), frozen);
    EXPECT_EQ(completions, 0);

    // Kill(true) jumps to the end and completes once.
    Tween u = Tweens::Scale(o, 3.0f, 0.25f).SetLoops(-1).OnComplete([&] { ++completions; });
    engine.Step();
    u.Kill(true);
    // The second call meets a tween that has already ended and must do nothing, otherwise
    // completions would reach 2.
    u.Kill(true);
    EXPECT_TRUE(u.IsComplete());
    EXPECT_EQ(o->transform().LocalScale(), glm::vec3(3.0f));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TweenDiesSilentlyWithItsTarget) {
    GameObject* parent = Make("parent");
    GameObject* child = parent->AddChild("child");
    GameObject* late = Make("late");
    int calls = 0;
    auto count = [&] { ++calls; };
    // The target is the child, but it is the parent that gets destroyed below, so the tween has to
    // notice that its target goes away together with the parent.
    Tween onChild = Tweens::Move(child, {5.0f, 0.0f, 0.0f}, 1.0f).OnUpdate(count).OnComplete(count);
    Tween onLate = Tweens::Jump(late, {5.0f, 0.0f, 0.0f}, 1.0f, 1, 1.0f).OnComplete(count);
    // A value tween with a component as target dies with the component's object.
    Probe* probe = late->AddComponent<Probe>();
    float value = 0.0f;
    Tween onProbe = Tweens::To<float>(
        probe, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
    engine.Step();
    // The first step already counted one update from the child's tween. Clearing the counter means
    // that a later nonzero value can only come from a callback after the destruction.
    calls = 0;

    // Marked during Update: the tween phase of the same frame already skips it.
    Probe* killer = Make("killer")->AddComponent<Probe>();
    // These handles test false once their object is gone. Both probes run their functions every
    // frame, so the test keeps Destroy from being called on an object that no longer exists.
    Handle<GameObject> parentRef(parent), lateRef(late);
    killer->onUpdate = [&] {
        if (parentRef) scene.Destroy(parentRef.Get());
    };
    // Destroyed after the tween phase: at the next tween step the object is really gone.
    probe->onLate = [&] {
        if (lateRef) scene.Destroy(lateRef.Get());
    };
    engine.Step();
    EXPECT_FALSE(onChild.IsActive());
    EXPECT_TRUE(onLate.IsActive());  // still there until the next step
    // Two seconds is longer than any of these tweens, so one that had outlived its target would
    // have completed and been counted by now.
    engine.RunFrames(kFps * 2);
    EXPECT_FALSE(onLate.IsActive());
    EXPECT_FALSE(onProbe.IsActive());
    EXPECT_FALSE(onLate.IsComplete());
    EXPECT_EQ(calls, 0);
    // Ending is not enough: the manager must also have dropped all three tweens from its active
    // list.
    EXPECT_EQ(TweenManager::Current()->ActiveCount(), 0u);
}

TEST_F(TweenTest, InactiveTargetKeepsTweening) {
    GameObject* o = Make("hidden");
    // The active flag does not pause a tween or end it; only destroying the target does that.
    o->SetActive(false);
    Tween t = Tweens::Move(o, {2.0f, 0.0f, 0.0f}, 0.5f);
    FramesUntilDone(t);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(o->transform().Position().x, 2.0f);
}

TEST_F(TweenTest, KillAllStopsOnlyThatTargetsTweens) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    int done = 0;
    Tween aMove = Tweens::Move(a, {1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { ++done; });
    Tween aScale = Tweens::Scale(a, 2.0f, 1.0f).OnComplete([&] { ++done; });
    Tween bMove = Tweens::Move(b, {1.0f, 0.0f, 0.0f}, 1.0f);
    engine.Step();
    EXPECT_TRUE(Tweens::IsTweening(a));
    // The return value is the number of tweens ended, here the move and the scale on a. The move
    // on b is untouched, and without the second argument no completion is reported.
    EXPECT_EQ(Tweens::KillAll(a), 2);
    EXPECT_FALSE(aMove.IsActive());
    EXPECT_FALSE(aScale.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_TRUE(bMove.IsActive());
    EXPECT_EQ(done, 0);

    // Completing: every tween of the target jumps to its end and reports completion.
    Tweens::Move(a, {3.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { ++done; });
    Tweens::Scale(a, 4.0f, 1.0f).OnComplete([&] { ++done; });
    // Neither handle was kept, so the tweens are found through their target. No frame has run
    // since they were started, and yet both values must jump straight to 3 and 4.
    EXPECT_EQ(Tweens::KillAll(a, true), 2);
    EXPECT_EQ(a->transform().Position().x, 3.0f);
    EXPECT_EQ(a->transform().LocalScale(), glm::vec3(4.0f));
    EXPECT_EQ(done, 2);

    // A scene reload ends every tween, free ones too.
    Tween free = Tweens::Float(0.0f, 1.0f, 1.0f, [](float) {});
    // Both tweens here are still running: one has no target at all and the other belongs to b.
    // Objects made before the reload are not used again after it.
    engine.LoadScene();
    EXPECT_FALSE(free.IsActive());
    EXPECT_FALSE(bMove.IsActive());
}

TEST_F(TweenTest, CompletionCallbackKillsTheTargetsOtherTweens) {
    // A thrown blob: shrink and fly; on arrival it is re-placed at scale 1 and its shrink is
    // killed without completing, so the new scale stays.
    GameObject* blob = Make("blob");
    int spins = 0;
    Tween shrink = Tweens::Scale(blob, 0.0f, 0.5f).SetEase(Ease::InBack);
    Tween fly =
        Tweens::Move(blob, {2.0f, 2.0f, 0.0f}, 0.4f).OnUpdate([&] { ++spins; }).OnComplete([&] {
            blob->transform().SetLocalScale(glm::vec3(1.0f));
            blob->transform().SetPosition({0.0f, 0.0f, 0.0f});
            // Ends the shrink without completing it. Passing true would jump the scale to its end
            // value of 0 and undo the reset just above. The fly tween is inside its own completion
            // at this moment and must still count as complete afterwards.
            Tweens::KillAll(blob);
        });
    // One second takes the test past the shrink's planned end at 0.5 s, so a shrink that was still
    // running would have overwritten the scale of 1.
    engine.RunFrames(kFps);
    EXPECT_TRUE(fly.IsComplete());
    EXPECT_FALSE(shrink.IsActive());
    EXPECT_FALSE(shrink.IsComplete());
    EXPECT_EQ(blob->transform().LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(blob->transform().Position(), glm::vec3(0.0f));
    // The update callback runs once per frame of the flight: 0.4 s at 60 frames per second is 24
    // calls.
    EXPECT_NEAR(spins, static_cast<int>(0.4f * kFps), 1);
}

TEST_F(TweenTest, CallbacksCanChainNewTweensAndKillThemselves) {
    // A banner: each step starts when the previous one completes.
    GameObject* banner = Make("banner");
    std::vector<std::string> steps;
    Tweens::Scale(banner, 1.0f, 0.25f).OnComplete([&] {
        steps.push_back("grown");
        Tweens::Scale(banner, 0.25f, 0.0f).OnComplete([&] {  // zero length: ends at its first step
            steps.push_back("shrunk");
            banner->SetActive(false);
        });
    });
    // The first tween lasts exactly these 15 frames. The one started in its callback must not be
    // stepped in the same tween phase, so "shrunk" is still missing here and appears only with the
    // next step.
    engine.RunFrames(kFps / 4);
    EXPECT_EQ(steps, std::vector<std::string>{"grown"});
    engine.Step();
    EXPECT_EQ(steps, (std::vector<std::string>{"grown", "shrunk"}));
    EXPECT_EQ(banner->transform().LocalScale(), glm::vec3(0.25f));
    EXPECT_FALSE(banner->activeSelf());

    // A tween that kills itself from its own update, once, and one that completes itself.
    Tween self;
    int updates = 0, completions = 0;
    // The lambda captures self by reference, so when it runs it sees the handle assigned by this
    // statement and not the empty one from the declaration.
    self = Tweens::Float(0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([&] {
        ++updates;
        self.Kill();
    });
    // Zero length: its first step is its last, and the update completes it first.
    Tween finisher = Tweens::Float(0.0f, 1.0f, 0.0f, [](float) {});
    // Completing from inside the update happens in the very step that would also complete the
    // tween on its own; completions must still end at 1.
    finisher.OnUpdate([&] { finisher.Kill(true); });
    finisher.OnComplete([&] {
        ++completions;
        // From here on the manager alone has to keep the tween, and with it the running callback,
        // alive until the call returns.
        finisher = Tween{};  // drops the last outside handle mid-callback
    });
    engine.RunFrames(5);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenTest, ThrowingCallbackStopsOnlyItsOwnTween) {
    // Collects log output while it is in scope, so the error can be searched for at the end.
    LogCapture log;
    GameObject* o = Make("o");
    Tween bad = Tweens::Float(0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([] {
        throw std::runtime_error("bad update");
    });
    Tween good = Tweens::Move(o, {1.0f, 0.0f, 0.0f}, 0.1f);
    // Runs 12 frames, twice the length of the good tween. The exception must be caught and logged
    // inside the tween phase: it may neither leave RunFrames nor keep the other tween from
    // finishing.
    engine.RunFrames(kFps / 5);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_FALSE(bad.IsComplete());
    EXPECT_TRUE(good.IsComplete());
    EXPECT_TRUE(log.Contains("bad update", LogLevel::Error));
}

TEST_F(TweenTest, RoutineAwaitingATweenResumesAfterItEnds) {
    GameObject* o = Make("o");
    Probe* p = o->AddComponent<Probe>();
    Tween t = Tweens::Move(o, {1.0f, 0.0f, 0.0f}, 0.5f);
    long resumed = -1;
    p->StartRoutine(AwaitTween(t, resumed));
    long endFrame = Time::FrameCount() + FramesUntilDone(t);
    EXPECT_EQ(resumed, -1);  // resumes in the routine phase, the frame after the tween phase
    engine.Step();
    EXPECT_EQ(resumed, endFrame + 1);

    // A killed tween, and one that could not start, release their waiters too.
    Tween killed = Tweens::Move(o, {2.0f, 0.0f, 0.0f}, 5.0f);
    // The value -1 means that the routine has not resumed yet; real frame numbers are not
    // negative.
    long killedResumed = -1, nullResumed = -1;
    p->StartRoutine(AwaitTween(killed, killedResumed));
    {
        LogCapture log;
        // A null target still returns a usable handle, inactive from the start, and logs an error.
        // Waiting on it must let the routine continue instead of suspending it for good.
        Tween none = Tweens::Move(nullptr, {0.0f, 0.0f, 0.0f}, 1.0f);
        EXPECT_FALSE(none.IsActive());
        EXPECT_TRUE(log.Contains("null object", LogLevel::Error));
        p->StartRoutine(AwaitTween(none, nullResumed));
    }
    // Three frames are enough for the routine on the tween that never started, while the one on
    // the five-second move must still be waiting.
    engine.RunFrames(3);
    EXPECT_EQ(killedResumed, -1);
    EXPECT_NE(nullResumed, -1);
    killed.Kill();
    engine.Step();
    // The kill came between two frames, so the waiting routine resumes in the very next one, which
    // is the current frame number after the step.
    EXPECT_EQ(killedResumed, Time::FrameCount());
}

TEST_F(TweenTest, JumpArrivesOnOneArcOfThePowersHeight) {
    GameObject* o = Make("jumper", {0.0f, 1.0f, 0.0f});
    const glm::vec3 end(4.0f, 1.0f, 0.0f);
    float peak = -1e9f, xAtPeak = 0.0f;
    int rises = 0;
    float lastY = 1.0f;
    bool rising = false;
    // The linear ease puts the top of the arc at half the distance: x is 4 * 0.5 = 2 there, and y
    // is the starting 1 plus the power of 2, which makes 3.
    Tween t = Tweens::Jump(o, end, 2.0f, 1, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        glm::vec3 p = o->transform().Position();
        if (p.y > peak) {
            peak = p.y;
            xAtPeak = p.x;
        }
        // Counts changes from not rising to rising, so a single arc gives 1 and a second hop would
        // give 2. It needs the previous frame's rising and lastY, so both are updated only
        // afterwards.
        if (p.y > lastY && !rising) ++rises;
        rising = p.y > lastY;
        lastY = p.y;
    });
    EXPECT_NEAR(FramesUntilDone(t), kFps, 1);
    EXPECT_EQ(o->transform().Position(), end);
    EXPECT_NEAR(peak, 1.0f + 2.0f, 0.01f);
    EXPECT_NEAR(xAtPeak, 2.0f, 0.1f);
    EXPECT_EQ(rises, 1);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartValueWhenItStarts) {
    GameObject* o = Make("o");
    Tween t = Tweens::Move(o, {3.0f, 0.0f, 0.0f}, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f);
    // A quarter of a second is half of the delay, so the object must not have moved yet.
    engine.RunFrames(kFps / 4);
    EXPECT_EQ(o->transform().Position().x, 0.0f);
    o->transform().SetPosition({1.0f, 0.0f, 0.0f});  // moved by someone else during the delay
    // Brings the total to 45 frames, or 0.75 s: the delay plus half of the run. Starting from 1
    // gives 1 + 2 * 0.5 = 2, whereas a start value read at creation would give 1.5.
    engine.RunFrames(kFps / 4 + kFps / 4);
    EXPECT_NEAR(o->transform().Position().x, 2.0f, 0.05f);  // half-way from 1, not from 0
    // The delay is added to the duration: 45 frames already run plus the remaining 15 make 60.
    EXPECT_NEAR(kFps * 3 / 4 + FramesUntilDone(t), kFps, 1);
    EXPECT_EQ(o->transform().Position().x, 3.0f);
}

TEST_F(TweenTest, TimeScaleStretchesGameTimeTweensButNotRealTimeOnes) {
    Time::SetTimeScale(0.5f);
    GameObject* o = Make("o");
    float value = 0.0f;
    Tween game = Tweens::Move(o, {1.0f, 0.0f, 0.0f}, 1.0f);
    // SetUpdate(true) makes this tween follow real time. At half speed the game-time tween needs 2
    // s, or 120 frames, for its one second, while this one still finishes after 60.
    Tween real = Tweens::Float(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).SetUpdate(true);
    int frames = 0, realFrames = -1;
    while (game.IsActive() && frames < 10 * kFps) {
        engine.Step();
        ++frames;
        // The negative start value makes this record only the first frame in which the real-time
        // tween is found to have ended.
        if (!real.IsActive() && realFrames < 0) realFrames = frames;
    }
    EXPECT_NEAR(realFrames, kFps, 1);
    EXPECT_NEAR(frames, 2 * kFps, 1);
    EXPECT_EQ(value, 1.0f);
    // The time scale is static state shared through Time, so it is put back to normal at the end.
    Time::SetTimeScale(1.0f);
}

TEST_F(TweenTest, VectorValueTweensReachTheirEnd) {
    glm::vec4 colour(1.0f, 1.0f, 1.0f, 1.0f);
    glm::vec2 anchor(0.0f, 0.0f);
    Tween c = Tweens::To<glm::vec4>([&] { return colour; }, [&](glm::vec4 v) { colour = v; },
                                    glm::vec4(1.0f, 0.0f, 0.0f, 0.5f), 0.2f);
    Tween a = Tweens::To<glm::vec2>([&] { return anchor; }, [&](glm::vec2 v) { anchor = v; },
                                    glm::vec2(3.0f, -1.0f), 0.2f);
    FramesUntilDone(c);
    // Only the colour tween was stepped to its end. The anchor tween has the same length and must
    // end within the same frame.
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(colour, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(anchor, glm::vec2(3.0f, -1.0f));
}
