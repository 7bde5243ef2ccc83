/*
 * Drives coroutines from frame to frame through one shared RoutineState per started routine. Start
 * runs the coroutine to its first wait; the awaitable builds a Wait, and Park stores it in the
 * state with the coroutine to resume. The two frame phases test these waits and hand the ready
 * ones to Run, which resumes the leaf and finishes the routine if it ended, threw or was stopped.
 * Ended entries stay listed until Compact runs outside any pass.
 */
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    detail::RoutineState* s = p.state;
    if (!s) return std::noop_coroutine();
    // A nested routine's exception ends the whole chain: the parent is never resumed, so it cannot
    // catch it, and Run logs the error.
    if (p.error) {
        s->error = p.error;
        s->done = true;
        return std::noop_coroutine();
    }
    if (p.parent) {
        // The parent is now the innermost coroutine; returning its handle resumes it directly,
        // without waiting for a scheduler pass.
        s->leaf = p.parent;
        return p.parent;
    }
    s->done = true;
    return std::noop_coroutine();
}

bool RoutineHandle::IsRunning() const {
    auto s = state_.lock();
    return s && !s->done && !s->stopRequested;
}

namespace detail {

void Park(std::coroutine_handle<Routine::promise_type> h, Wait w) {
    RoutineState* s = h.promise().state;
    if (!s) return;
    s->leaf = h;
    s->wait = std::move(w);
}

}  // namespace detail

using detail::Wait;
using detail::WaitKind;

Wait NextFrame::MakeWait() const { return {WaitKind::NextFrame, Time::FrameCount() + 1, 0.0, {}}; }

Wait WaitForEndOfFrame::MakeWait() const {
    auto* sched = RoutineScheduler::Current();
    // In frame 10 this waits for the end of frame 10, or of frame 11 once that phase has begun.
    bool passed = sched && sched->EndOfFramePassed();
    return {WaitKind::EndOfFrame, Time::FrameCount() + (passed ? 1 : 0), 0.0, {}};
}

Wait WaitForSeconds::MakeWait() const {
    // The frame bound makes even a wait of zero seconds last until the next frame.
    return {WaitKind::GameSeconds, Time::FrameCount() + 1, Time::GameTimeExact() + seconds, {}};
}

Wait WaitForSecondsRealtime::MakeWait() const {
    return {WaitKind::RealSeconds, Time::FrameCount() + 1, Time::RealTimeExact() + seconds, {}};
}

Wait WaitUntil::MakeWait() const {
    return {WaitKind::Until, Time::FrameCount() + 1, 0.0, predicate};
}

Wait WaitWhile::MakeWait() const {
    auto p = predicate;
    return {WaitKind::Until, Time::FrameCount() + 1, 0.0, [p] { return !p(); }};
}

Wait WaitForRoutine::MakeWait() const {
    // The copied handle holds the state weakly, so an ended routine or an empty handle lets the
    // wait end at the next check.
    auto h = handle;
    return {WaitKind::Until, Time::FrameCount() + 1, 0.0, [h] { return !h.IsRunning(); }};
}

RoutineScheduler::RoutineScheduler() : previous_(current_) { current_ = this; }

RoutineScheduler::~RoutineScheduler() {
    StopAll();
    routines_.clear();
    if (current_ == this) current_ = previous_;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner, std::string name) {
    // Release leaves the Routine empty, so the coroutine frame now belongs to the state and is
    // destroyed in Finish.
    auto h = routine.Release();
    if (!h) return {};
    auto s = std::make_shared<detail::RoutineState>();
    s->id = ++nextId_;
    s->name = std::move(name);
    s->owner = owner;
    s->root = h;
    s->leaf = h;
    h.promise().state = s.get();
    routines_.push_back(s);
    Run(s);
    return RoutineHandle(s);
}

void RoutineScheduler::Run(const std::shared_ptr<detail::RoutineState>& s) {
    if (s->done || s->running || !s->leaf) return;
    // Cleared before the resume, because the coroutine parks on its next wait during it.
    s->wait = {};
    s->running = true;
    ++depth_;
    s->leaf.resume();
    --depth_;
    s->running = false;
    if (s->error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(s->error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Log::Error("Routine " + (s->name.empty() ? std::to_string(s->id) : s->name) +
                   " stopped by an exception: " + what);
        s->error = nullptr;
        Finish(s);
    } else if (s->done || s->stopRequested) {
        Finish(s);
    }
}

void RoutineScheduler::Finish(const std::shared_ptr<detail::RoutineState>& s) {
    // Set first, so that destructors run by destroy see the routine as ended and a Stop from them
    // does nothing.
    s->done = true;
    auto root = std::exchange(s->root, {});
    s->leaf = {};
    s->wait = {};
    // Destroying the root frame destroys every nested routine it awaits.
    if (root) root.destroy();
}

void RoutineScheduler::Kill(const std::shared_ptr<detail::RoutineState>& s) {
    if (s->done) return;
    if (s->running) {
        s->stopRequested = true;  // ends when it next suspends; its remaining steps never run
        return;
    }
    Finish(s);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (auto s = handle.state_.lock()) Kill(s);
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    if (!owner) return;
    // Indexing and the shared_ptr copy hold up when destroying a frame starts new routines and the
    // vector reallocates.
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->owner == owner) Kill(s);
    }
}

void RoutineScheduler::StopAll() {
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        Kill(s);
    }
}

bool RoutineScheduler::Ready(const detail::RoutineState& s) const {
    const Wait& w = s.wait;
    long frame = Time::FrameCount();
    switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: return frame >= w.frame;
        case WaitKind::EndOfFrame: return false;
        // For a wait of 1.5 begun at game time 10, the deadline 11.5 counts as reached from
        // 11.499999.
        case WaitKind::GameSeconds: return frame >= w.frame && Time::GameTimeExact() >= w.until - 1e-6;
        case WaitKind::RealSeconds: return frame >= w.frame && Time::RealTimeExact() >= w.until - 1e-6;
        case WaitKind::Until: return frame >= w.frame && (!w.predicate || w.predicate());
    }
    return false;
}

double RoutineScheduler::SecondsToNextDeadline() const {
    double best = System::kNoDeadline;
    for (const auto& s : routines_) {
        if (s->done) continue;
        const Wait& w = s->wait;
        double left = System::kNoDeadline;
        if (w.kind == WaitKind::RealSeconds) {
            left = w.until - Time::RealTimeExact();
        } else if (w.kind == WaitKind::GameSeconds && Time::TimeScale() > 0.0f) {
            // Three game seconds left at time scale 0.5 are six real seconds; at scale 0 the wait
            // is skipped, as it has no real deadline.
            left = (w.until - Time::GameTimeExact()) / Time::TimeScale();
        } else {
            continue;
        }
        best = std::min(best, std::max(0.0, left));
    }
    return best;
}

void RoutineScheduler::ResumeReady() {
    ++depth_;
    // Routines started during this pass wait at least until the next frame.
    const size_t n = routines_.size();
    // Compact does nothing while depth_ is above zero, so indices stay valid even if a resumed
    // routine stops others.
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->done || s->running || s->wait.kind == WaitKind::EndOfFrame) continue;
        bool ready = false;
        try {
            ready = Ready(*s);
        } catch (const std::exception& e) {
            Log::Error("Routine " + std::to_string(s->id) + " wait condition threw: " + e.what());
            Kill(s);
            continue;
        }
        if (ready) Run(s);
    }
    --depth_;
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    // Set before the loop: a routine that waits for end of frame again while being resumed gets
    // the next frame's number and is not run twice.
    endOfFramePassed_ = true;
    ++depth_;
    const size_t n = routines_.size();
    const long frame = Time::FrameCount();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->done || s->running) continue;
        if (s->wait.kind == WaitKind::EndOfFrame && s->wait.frame <= frame) Run(s);
    }
    --depth_;
    Compact();
}

void RoutineScheduler::Compact() {
    if (depth_ > 0) return;
    std::erase_if(routines_, [](const auto& s) { return s->done; });
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    // Ended routines may still be listed until the next Compact.
    for (const auto& s : routines_)
        if (!s->done) ++n;
    return n;
}

}  // namespace eng
