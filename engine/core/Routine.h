#pragma once
// Timed routines as C++20 coroutines:
//
//   Routine Walk() { co_await WaitForSeconds{1.5f}; ... co_await Other(); ... }
//   RoutineHandle h = StartRoutine(Walk());   // on a Component
//
// A routine runs at once up to its first wait, then is resumed by the engine once its wait is
// over. Stopping it (by handle, with its component, or when its object is deactivated) ends it
// at once: its remaining steps never run. An exception escaping a routine is logged as an error
// and ends that routine alone.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Component;
class RoutineScheduler;

namespace detail {

enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until };

struct Wait {
    WaitKind kind = WaitKind::None;
    long frame = 0;       // earliest frame at which the wait may end
    double until = 0.0;   // game or real time at which it ends
    std::function<bool()> predicate;
};

struct RoutineState {
    std::uint64_t id = 0;
    std::string name;
    Component* owner = nullptr;
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;  // the innermost coroutine of a nested chain, to be resumed
    Wait wait;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
    std::exception_ptr error;
};

}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<> parent;  // the routine awaiting this one, if nested
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    explicit operator bool() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it nested: the caller resumes when it ends; stopping the caller
    // destroys it too.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            auto& cp = child.promise();
            cp.state = parent.promise().state;
            cp.parent = parent;
            cp.state->leaf = child;
            return child;
        }
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{h_}; }

    Handle Release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    void Destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// A started routine; reads as not running once it has ended or been stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    void Reset() { state_.reset(); }
    bool operator==(const RoutineHandle& o) const { return state_.lock() == o.state_.lock(); }

private:
    friend class RoutineScheduler;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    std::weak_ptr<detail::RoutineState> state_;
};

namespace detail {
// Parks the routine of `h` on `w`; used by the awaitables below and by engine services.
void Park(std::coroutine_handle<Routine::promise_type> h, Wait w);



template <typename Derived>
struct ParkingAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        Park(h, static_cast<Derived*>(this)->MakeWait());
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the routine phase of the next frame.
struct NextFrame : detail::ParkingAwaiter<NextFrame> {
    detail::Wait MakeWait() const;
};

// Resumes after this frame has been rendered (or the next frame's, if that moment has passed).
struct WaitForEndOfFrame : detail::ParkingAwaiter<WaitForEndOfFrame> {
    detail::Wait MakeWait() const;
};

// Seconds of game time (scaled by the time scale).
struct WaitForSeconds : detail::ParkingAwaiter<WaitForSeconds> {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    detail::Wait MakeWait() const;
};

// Seconds of real time, untouched by the time scale.
struct WaitForSecondsRealtime : detail::ParkingAwaiter<WaitForSecondsRealtime> {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    detail::Wait MakeWait() const;
};

// Checked once per frame in the routine phase, from the next frame on.
struct WaitUntil : detail::ParkingAwaiter<WaitUntil> {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    detail::Wait MakeWait() const;
};

struct WaitWhile : detail::ParkingAwaiter<WaitWhile> {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    detail::Wait MakeWait() const;
};

// Waits for a routine started on its own (StartRoutine) to end or be stopped.
struct WaitForRoutine : detail::ParkingAwaiter<WaitForRoutine> {
    explicit WaitForRoutine(RoutineHandle h) : handle(std::move(h)) {}
    RoutineHandle handle;
    detail::Wait MakeWait() const;
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // `owner` may be null for routines owned by the engine itself.
    RoutineHandle Start(Routine routine, Component* owner, std::string name = {});
    void Stop(const RoutineHandle& handle);
    void StopAllOf(const Component* owner);
    void StopAll();

    // Frame phases, called by the engine.
    void ResumeReady();       // next-frame, time and predicate waits
    void ResumeEndOfFrame();  // end-of-frame waits
    void BeginFrame() { endOfFramePassed_ = false; }

    size_t Count() const;
    // Real seconds until the first timed wait ends (game-time waits through the time scale);
    // System::kNoDeadline when none is timed. Other waits are polled whenever a frame runs.
    double SecondsToNextDeadline() const;
    bool EndOfFramePassed() const { return endOfFramePassed_; }

    static RoutineScheduler* Current() { return current_; }

private:
    RoutineScheduler* previous_ = nullptr;
    void Run(const std::shared_ptr<detail::RoutineState>& s);
    void Kill(const std::shared_ptr<detail::RoutineState>& s);
    void Finish(const std::shared_ptr<detail::RoutineState>& s);
    void Compact();
    bool Ready(const detail::RoutineState& s) const;

    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    std::uint64_t nextId_ = 0;
    bool endOfFramePassed_ = false;
    int depth_ = 0;
    static inline RoutineScheduler* current_ = nullptr;
};

}  // namespace eng
