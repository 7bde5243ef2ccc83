/*
 * Starts coroutines on Probe components, advances the engine frame by frame and checks when each
 * kind of wait resumes and what ends a routine early. The coroutines report through references to
 * the test's own locals, so a test reads their progress from counters, flags and vectors between
 * steps. StartRoutine runs the body at once up to its first wait, so a per-frame counter stands
 * one higher than the number of frames stepped. The returned handle tells whether the routine is
 * still running.
 */
#include <memory>
#include <stdexcept>

#include "engine/core/Routine.h"
#include "support/EngineFixture.h"

using namespace eng;
using pelko::test::EngineTest;
using pelko::test::PhaseRecorder;
using pelko::test::Probe;

namespace {

// doneFrame is written only once the wait is over. The caller presets it to -1, so a wait that
// never ends gives a negative difference and fails the range check.
Routine WaitGame(float seconds, long& doneFrame) {
    co_await WaitForSeconds{seconds};
    doneFrame = Time::FrameCount();
}

Routine WaitReal(float seconds, long& doneFrame) {
    co_await WaitForSecondsRealtime{seconds};
    doneFrame = Time::FrameCount();
}

// Counts before it waits, so the start itself gives 1. The loop has no exit: the routine ends only
// when something outside ends it.
Routine CountFrames(int& counter) {
    for (;;) {
        ++counter;
        co_await NextFrame{};
    }
}

// Sits in a coroutine's frame to show when that frame is torn down, since the destructor runs even
// if the body never reaches its end.
struct Sentinel {
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

Routine Child(int& counter, bool& childGone) {
    Sentinel s{&childGone};
    for (;;) {
        ++counter;
        co_await NextFrame{};
    }
}

// The flag after the await would be set only if Child finished by itself, which its endless loop
// rules out.
Routine Parent(int& counter, bool& childGone, bool& parentResumed) {
    co_await Child(counter, childGone);
    parentResumed = true;
}

Routine Steps(std::vector<int>& out) {
    out.push_back(1);
    co_await NextFrame{};
    out.push_back(2);
    co_await NextFrame{};
    out.push_back(3);
}

Routine OuterAwaitsInner(std::vector<int>& out) {
    out.push_back(0);
    co_await Steps(out);
    out.push_back(4);
}

Routine Throws(int& steps) {
    ++steps;
    co_await NextFrame{};
    ++steps;
    throw std::runtime_error("boom");
}

}  // namespace

class RoutineTest : public EngineTest {
protected:
    Probe* MakeProbe(const char* name = "probe") {
        return scene.CreateObject(name)->AddComponent<Probe>();
    }
};

TEST_F(RoutineTest, GameTimeWaitsStretchUnderTimeScaleRealTimeWaitsDoNot) {
    Probe* p = MakeProbe();
    engine.Step();
    Time::SetTimeScale(0.5f);
    long start = Time::FrameCount();
    long gameDone = -1, realDone = -1;
    p->StartRoutine(WaitGame(1.0f, gameDone));
    p->StartRoutine(WaitReal(1.0f, realDone));
    // Long enough for the slower wait, which needs about 120 frames.
    engine.RunFrames(200);
    // 60 frames a second: one real second is 60 frames, one game second at half speed is 120.
    EXPECT_NEAR(realDone - start, 60, 1);
    EXPECT_NEAR(gameDone - start, 120, 1);
    // The scale is set on the Time class, not on an object of this test, so it is put back to
    // normal here.
    Time::SetTimeScale(1.0f);
}

TEST_F(RoutineTest, RunsAtOnceUntilFirstWaitThenOncePerFrame) {
    Probe* p = MakeProbe();
    std::vector<int> out;
    // The outer routine pushes 0 and awaits Steps, whose body runs in the same call up to its own
    // first wait and pushes 1.
    p->StartRoutine(OuterAwaitsInner(out));
    EXPECT_EQ(out, (std::vector<int>{0, 1}));
    engine.Step();
    EXPECT_EQ(out, (std::vector<int>{0, 1, 2}));
    engine.Step();
    EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3, 4}));  // the caller resumes as soon as it ends
}

TEST_F(RoutineTest, NestedRoutineStopsWithItsParent) {
    Probe* p = MakeProbe();
    int counter = 0;
    bool childGone = false, parentResumed = false;
    RoutineHandle h = p->StartRoutine(Parent(counter, childGone, parentResumed));
    engine.RunFrames(3);
    // One count from the start plus one for each of the three frames.
    EXPECT_EQ(counter, 4);
    EXPECT_TRUE(h.IsRunning());
    p->StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    // Checked with no frame in between: stopping the parent destroys the awaited child's frame
    // within the StopRoutine call.
    EXPECT_TRUE(childGone);
    engine.RunFrames(3);
    EXPECT_EQ(counter, 4);
    EXPECT_FALSE(parentResumed);
}

TEST_F(RoutineTest, DestroyingComponentStopsRoutinesBeforeTheirNextStep) {
    Probe* p = MakeProbe();
    int perFrame = 0, endOfFrame = 0;
    p->StartRoutine(CountFrames(perFrame));
    // The counter is passed as a parameter, not captured. Parameters are kept in the coroutine's
    // frame, while captures live in the lambda object, a temporary that is gone after this
    // statement.
    p->StartRoutine([](int& n) -> Routine {
        for (;;) {
            co_await WaitForEndOfFrame{};
            ++n;
        }
    }(endOfFrame));
    engine.Step();
    int frameCount = perFrame, eofCount = endOfFrame;
    // Destroyed during Update: the end-of-frame step of this very frame must not run.
    p->onUpdate = [p] { p->scene().Destroy(p); };
    engine.Step();
    engine.RunFrames(3);
    // NextFrame waits resume after Update within a frame, so this count too must already stand
    // still in the frame of the destruction.
    EXPECT_EQ(perFrame, frameCount);
    EXPECT_EQ(endOfFrame, eofCount);
}

TEST_F(RoutineTest, DestroyingTheObjectStopsRoutinesOfAllItsComponents) {
    GameObject* obj = scene.CreateObject("parent");
    Probe* child = obj->AddChild("child")->AddComponent<Probe>();
    int n = 0;
    child->StartRoutine(CountFrames(n));
    scene.Destroy(obj);
    engine.RunFrames(2);
    // Only the count from the start: the routine belongs to a child's component, yet destroying
    // the parent object ends it.
    EXPECT_EQ(n, 1);
}

TEST_F(RoutineTest, NextFrameAndEndOfFrameResumeInFrameOrder) {
    std::vector<std::string> log;
    engine.EmplaceSystem<PhaseRecorder>(log);
    Probe* p = MakeProbe();
    engine.Step();
    p->onUpdate = [&] { log.push_back("update"); };
    p->onLate = [&] { log.push_back("late"); };
    p->StartRoutine([](std::vector<std::string>& l) -> Routine {
        co_await NextFrame{};
        l.push_back("next");
    }(log));
    p->StartRoutine([](std::vector<std::string>& l) -> Routine {
        co_await WaitForEndOfFrame{};
        l.push_back("end of frame");
        co_await WaitForEndOfFrame{};  // awaited at the end of a frame: the next frame's end
        l.push_back("end of next frame");
    }(log));
    // Drops what the recorder wrote during the warm-up frame, so the log holds exactly the two
    // frames below.
    log.clear();
    engine.Step();
    engine.Step();
    std::vector<std::string> expected{"update", "next",   "tweens", "late", "render",
                                      "end of frame", "update", "tweens", "late", "render",
                                      "end of next frame"};
    EXPECT_EQ(log, expected);
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndOthersGoOn) {
    LogCapture capture;
    Probe* p = MakeProbe();
    int steps = 0, other = 0;
    RoutineHandle bad = p->StartRoutine(Throws(steps), "Throws");
    p->StartRoutine(CountFrames(other));
    engine.RunFrames(4);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(bad.IsRunning());
    // One from the start plus four frames: the exception in the first frame did not keep the
    // routine started after it from resuming.
    EXPECT_EQ(other, 5);
    EXPECT_TRUE(capture.Contains("boom", LogLevel::Error));
    EXPECT_TRUE(capture.Contains("Throws", LogLevel::Error));
}

TEST_F(RoutineTest, ThrowingBeforeFirstWaitEndsAtStart) {
    LogCapture capture;
    Probe* p = MakeProbe();
    RoutineHandle h = p->StartRoutine([]() -> Routine {
        throw std::logic_error("early");
        // Never reached, but its presence makes the lambda a coroutine. Without it the throw would
        // happen while the argument is evaluated, before StartRoutine is entered.
        co_return;
    }());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(capture.Contains("early", LogLevel::Error));
}

TEST_F(RoutineTest, WaitUntilWhileAndForAnotherRoutine) {
    Probe* p = MakeProbe();
    bool flag = false;
    // Zero means "not resumed yet". The three waiters may finish in any order, as only the total
    // and non-zero places are checked.
    int order = 0, untilAt = 0, whileAt = 0, routineAt = 0;
    p->StartRoutine([](bool& f, int& o, int& at) -> Routine {
        co_await WaitUntil{[&f] { return f; }};
        at = ++o;
    }(flag, order, untilAt));
    p->StartRoutine([](bool& f, int& o, int& at) -> Routine {
        co_await WaitWhile{[&f] { return !f; }};
        at = ++o;
    }(flag, order, whileAt));
    RoutineHandle worker = p->StartRoutine([](bool& f) -> Routine {
        co_await WaitForSeconds{0.5f};
        f = true;
    }(flag));
    p->StartRoutine([](RoutineHandle w, int& o, int& at) -> Routine {
        co_await WaitForRoutine{w};
        at = ++o;
    }(worker, order, routineAt));
    engine.RunSeconds(0.4f);
    EXPECT_EQ(order, 0);
    // Now 0.6 seconds in: the worker passed its 0.5 second wait, set the flag and ended, which
    // releases all three waiters.
    engine.RunSeconds(0.2f);
    EXPECT_EQ(order, 3);
    EXPECT_GT(untilAt, 0);
    EXPECT_GT(whileAt, 0);
    EXPECT_GT(routineAt, 0);
}

TEST_F(RoutineTest, StoppingItselfEndsWithoutRunningTheRest) {
    Probe* p = MakeProbe();
    int after = 0;
    // The routine needs its own handle, which exists only after StartRoutine returns. The shared
    // pointer lets it be filled in later, and the first wait below makes sure that happens before
    // the routine reads it.
    auto handle = std::make_shared<RoutineHandle>();
    *handle = p->StartRoutine([](Probe* self, std::shared_ptr<RoutineHandle> h, int& a) -> Routine {
        co_await NextFrame{};
        // Called from inside the running body. C++ allows a coroutine to be destroyed only while
        // suspended, so this is a different case from stopping it from outside.
        self->StopRoutine(*h);
        co_await NextFrame{};  // never resumed
        ++a;
    }(p, handle, after));
    engine.RunFrames(3);
    EXPECT_FALSE(handle->IsRunning());
    EXPECT_EQ(after, 0);
}

TEST_F(RoutineTest, DeactivatingTheObjectEndsItsRoutinesAndInactiveObjectsStartNone) {
    LogCapture capture;
    Probe* p = MakeProbe("hero");
    int n = 0;
    RoutineHandle h = p->StartRoutine(CountFrames(n));
    p->gameObject().SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    RoutineHandle refused = p->StartRoutine(CountFrames(n));
    EXPECT_FALSE(refused.IsRunning());
    EXPECT_TRUE(capture.Contains("hero", LogLevel::Warning));
    // Still the single count from the first start: the refused routine did not run even up to its
    // first wait.
    EXPECT_EQ(n, 1);
}
