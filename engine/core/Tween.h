#pragma once
// Tweens: a value driven from where it is to an end value over a duration, eased, advanced once
// per frame after the routines (see the frame order in Engine.h).
//
//   Tweens::Move(obj, end, 0.5f).SetEase(Ease::Linear).OnComplete([this] { Arrived(); });
//   co_await Tweens::Scale(panel, 1.0f, 0.3f).WaitForCompletion();   // inside a routine
//
// Start values are read when the tween starts, after its delay, not when it is made. A tween
// with a target object dies silently (no callbacks) as soon as that object is marked for
// destruction; an inactive object keeps tweening. OnComplete runs once, at the real end or on
// Kill(true); a plain Kill never runs it. Callbacks may start and kill tweens, themselves too.
// Tweens made during a tween step are first advanced on the next frame.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Easing.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

namespace eng {

class GameObject;
class Component;
class TweenManager;

enum class LoopType {
    Restart,  // every loop runs from the start value again
    Yoyo,     // every second loop runs backwards, ease mirrored
};

// What a tween acts on. The tween dies when its object (or the component's object) is marked
// for destruction, and KillAll(target) finds it. Empty for free-standing value tweens.
class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(GameObject* object);    // NOLINT: implicit, factories take objects directly
    TweenTarget(Component* component);  // NOLINT

    bool Empty() const { return key_ == nullptr; }
    // Destroyed, or marked for destruction at the end of this frame.
    bool Gone() const;
    const void* Key() const { return key_; }
    // The object of a live object target, else null.
    GameObject* Object() const;

private:
    const void* key_ = nullptr;
    std::weak_ptr<void> life_;
    GameObject* object_ = nullptr;
    Component* component_ = nullptr;
};

namespace detail {

enum class TweenKind : std::uint8_t { Move, MoveX, LocalMove, Scale, Jump, Value };
enum class TweenPhase : std::uint8_t { Playing, Completed, Killed };

// Every value is kept as a vec4; floats and smaller vectors use the first components.
struct TweenState {
    TweenManager* owner = nullptr;
    TweenTarget target;
    TweenKind kind = TweenKind::Value;
    TweenPhase phase = TweenPhase::Playing;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    bool started = false;    // start value read, delay over
    bool fromGiven = false;  // a value tween with a fixed start value
    int loops = 1;           // negative: endless
    int jumps = 1;
    float jumpPower = 0.0f;
    float duration = 0.0f;
    double delayLeft = 0.0;
    double position = 0.0;  // seconds played since the delay ended
    glm::vec4 from{0.0f};
    glm::vec4 to{0.0f};
    std::function<glm::vec4()> getter;
    std::function<void(const glm::vec4&)> setter;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;

    bool Ended() const { return phase != TweenPhase::Playing; }
};

}  // namespace detail

// A handle on a tween: a small value type, copies refer to the same tween. A default handle,
// or one whose tween could not start, reads as not active and ignores its setters.
class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    // Seconds before the tween starts (and reads its start value). Ignored once started.
    Tween& SetDelay(float seconds);
    // `loops` runs in all; -1 (any negative) loops until killed, 0 counts as 1. With Yoyo an
    // even count ends back at the start value.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: driven by real time, untouched by the time scale.
    Tween& SetUpdate(bool realTime);
    // After every step that changed the value, the final one included.
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);

    // Stops the tween now. With `complete` it first jumps to its end value and runs OnComplete
    // (unless its target is gone).
    void Kill(bool complete = false);
    bool IsActive() const { return s_ && !s_->Ended(); }
    bool IsComplete() const { return s_ && s_->phase == detail::TweenPhase::Completed; }
    float Duration() const { return s_ ? s_->duration : 0.0f; }

    // For `co_await` in a routine: resumes in the routine phase of the first frame after the
    // tween stopped being active, whether it completed, was killed or died with its target.
    WaitUntil WaitForCompletion() const;

private:
    friend class TweenManager;
    explicit Tween(std::shared_ptr<detail::TweenState> s) : s_(std::move(s)) {}
    std::shared_ptr<detail::TweenState> s_;
};

// Advances every tween in the tween phase of the frame. The engine owns one; the latest made is
// Current() and the factories below use it.
class TweenManager : public System {
public:
    TweenManager();
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager* Current() { return current_; }

    void AfterRoutines() override;
    void SceneCleared() override { KillAll(); }
    // A running tween moves something every frame; one on game time stands still while the
    // game is paused (a time scale of 0), and whatever unpauses it wakes the loop itself.
    double IdleSeconds() const override;

    // One tween step: game-time tweens advance by `gameDelta`, real-time ones by `realDelta`.
    void Advance(float gameDelta, float realDelta);

    // Takes a prepared tween; it first advances in the next tween step.
    Tween Add(std::shared_ptr<detail::TweenState> state);

    // Every tween of `target`; with `complete` each jumps to its end and runs OnComplete.
    // Returns how many were stopped.
    int KillAll(const TweenTarget& target, bool complete = false);
    void KillAll();
    void Kill(detail::TweenState& s, bool complete);

    bool IsTweening(const TweenTarget& target) const;
    size_t ActiveCount() const;

private:
    void Step(detail::TweenState& s, double dt);
    void Compact();

    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
    int depth_ = 0;  // inside a step or a completing kill: callbacks may be running
    TweenManager* previous_ = nullptr;
    static inline TweenManager* current_ = nullptr;
};

template <typename T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, glm::vec2> ||
    std::same_as<T, glm::vec3> || std::same_as<T, glm::vec4>;

namespace detail {
template <TweenValue T>
glm::vec4 ToVec4(const T& v) {
    if constexpr (std::same_as<T, float>) {
        return glm::vec4(v, 0.0f, 0.0f, 0.0f);
    } else if constexpr (std::same_as<T, glm::vec2>) {
        return glm::vec4(v, 0.0f, 0.0f);
    } else if constexpr (std::same_as<T, glm::vec3>) {
        return glm::vec4(v, 0.0f);
    } else {
        return v;
    }
}
template <TweenValue T>
T FromVec4(const glm::vec4& v) {
    if constexpr (std::same_as<T, float>) {
        return v.x;
    } else if constexpr (std::same_as<T, glm::vec2>) {
        return glm::vec2(v);
    } else if constexpr (std::same_as<T, glm::vec3>) {
        return glm::vec3(v);
    } else {
        return v;
    }
}
Tween StartValueTween(TweenTarget target, std::function<glm::vec4()> getter,
                      std::function<void(const glm::vec4&)> setter, const glm::vec4& end,
                      float duration);
}  // namespace detail

// The factories: a tween starts in the current TweenManager (an error is logged and an inactive
// handle returned when there is none, or when the object is null).
namespace Tweens {

// World position.
Tween Move(GameObject* object, const glm::vec3& end, float duration);
// World x only: y and z are left as they are at every step.
Tween MoveX(GameObject* object, float endX, float duration);
// Position in the parent's space.
Tween LocalMove(GameObject* object, const glm::vec3& end, float duration);
// Local scale.
Tween Scale(GameObject* object, const glm::vec3& end, float duration);
Tween Scale(GameObject* object, float end, float duration);
// To a world position in `jumps` arcs of height `power` above the straight line; x and z follow
// the ease, and the object lands exactly on `end`.
Tween Jump(GameObject* object, const glm::vec3& end, float power, int jumps, float duration);
// A free value from `from` to `to`, handed to `setter` at every step.
Tween Float(float from, float to, float duration, std::function<void(float)> setter);

// Any float or vector value: the start is read through `getter` when the tween starts. With a
// target the tween dies with it (opacity of a text, volume of an audio source...).
template <TweenValue T>
Tween To(TweenTarget target, std::type_identity_t<std::function<T()>> getter,
         std::type_identity_t<std::function<void(T)>> setter, const T& end, float duration) {
    std::function<glm::vec4()> g;
    if (getter) g = [get = std::move(getter)] { return detail::ToVec4<T>(get()); };
    std::function<void(const glm::vec4&)> s;
    if (setter) s = [set = std::move(setter)](const glm::vec4& v) { set(detail::FromVec4<T>(v)); };
    return detail::StartValueTween(std::move(target), std::move(g), std::move(s),
                                   detail::ToVec4<T>(end), duration);
}
template <TweenValue T>
Tween To(std::type_identity_t<std::function<T()>> getter,
         std::type_identity_t<std::function<void(T)>> setter, const T& end, float duration) {
    return To<T>(TweenTarget{}, std::move(getter), std::move(setter), end, duration);
}

// Returns how many tweens were stopped.
int KillAll(const TweenTarget& target, bool complete = false);
void KillAll();
bool IsTweening(const TweenTarget& target);

}  // namespace Tweens

}  // namespace eng
