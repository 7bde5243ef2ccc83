/*
 * Plays value animations. The factories at the end build a shared TweenState and hand it to the
 * current TweenManager, whose Advance steps it through delay, reading of the start value, eased
 * progress and completion. The Tween handle shares that state, so its setters and Kill act on a
 * running tween and do nothing once it has ended. Ending a tween only changes its phase; Compact
 * later drops it from the list and frees its callbacks, and does so only when depth_ is zero,
 * because callbacks may re-enter the manager while a step or kill is still running.
 */
#include "engine/core/Tween.h"

#include <cmath>
#include <exception>
#include <numbers>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

using detail::TweenKind;
using detail::TweenPhase;
using detail::TweenState;

namespace {

// Float steps of 1/60 do not sum exactly to whole seconds.
constexpr double kTimeEpsilon = 1e-6;

bool Endless(const TweenState& s) {
    return s.loops < 0;
}

// Exact at both ends: a + (b - a) * 1 is not always b in floats.
glm::vec4 Lerp(const glm::vec4& a, const glm::vec4& b, float e) {
    // FinalProgress yields exactly 0 or 1, so a finishing tween takes one of these two branches
    // and lands on the stored value without rounding.
    if (e == 0.0f) return a;
    if (e == 1.0f) return b;
    return a + (b - a) * e;
}

void LogCallbackError(const char* what) {
    Log::Error(std::string("Tween stopped: a callback threw: ") + what);
}

}  // namespace

// The key is the address passed in, so a tween keyed to a component is not matched by a KillAll on
// its object. A null pointer leaves the target empty, which Gone() reports as not gone.
TweenTarget::TweenTarget(GameObject* object) {
    if (!object) return;
    key_ = object;
    life_ = object->LifeToken();
    object_ = object;
}

TweenTarget::TweenTarget(Component* component) {
    if (!component) return;
    key_ = component;
    life_ = component->LifeToken();
    component_ = component;
}

bool TweenTarget::Gone() const {
    if (!key_) return false;
    // The raw pointers may be followed only after this check, since life_ is a weak reference and
    // does not keep the object alive.
    if (life_.expired()) return true;
    if (object_) return object_->IsDestroyed();
    return component_->IsDestroyed() || component_->gameObject().IsDestroyed();
}

// Null for component targets too. An object that is marked for destruction but still alive is
// returned; Step and Kill test Gone() first.
GameObject* TweenTarget::Object() const {
    return object_ && !life_.expired() ? object_ : nullptr;
}

// ---- Tween ----

Tween& Tween::SetEase(Ease ease) {
    if (IsActive()) s_->ease = ease;
    return *this;
}

// A negative, infinite or NaN delay becomes 0.
Tween& Tween::SetDelay(float seconds) {
    if (IsActive() && !s_->started)
        s_->delayLeft = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    return *this;
}

// Accepted in mid-play as well: with a duration of 0.5 and 1.2 seconds played, setting 2 loops
// makes the next step finish the tween, as 1.2 is past 1.0.
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (IsActive()) {
        s_->loops = loops == 0 ? 1 : loops;
        s_->loopType = type;
    }
    return *this;
}

// The chosen clock also counts down the delay, because Step uses one dt for both.
Tween& Tween::SetUpdate(bool realTime) {
    if (IsActive()) s_->realTime = realTime;
    return *this;
}

// An ended tween keeps no callbacks: they could hold the handle that holds them.
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (IsActive()) s_->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (IsActive()) s_->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    auto keep = s_;  // OnComplete may overwrite this very handle
    if (keep->owner) {
        keep->owner->Kill(*keep, complete);
    } else {
        keep->phase = TweenPhase::Killed;
    }
}

// The lambda holds the shared state, not this handle, so the handle may be reassigned or destroyed
// during the wait. An empty handle counts as finished at once.
WaitUntil Tween::WaitForCompletion() const {
    return WaitUntil{[s = s_] { return !s || s->Ended(); }};
}

// ---- applying values ----

namespace {

void ReadStart(TweenState& s) {
    GameObject* obj = s.target.Object();
    switch (s.kind) {
        case TweenKind::Move:
        case TweenKind::MoveX:
        case TweenKind::Jump:
            if (obj) s.from = glm::vec4(obj->transform().Position(), 0.0f);
            break;
        case TweenKind::LocalMove:
            if (obj) s.from = glm::vec4(obj->transform().LocalPosition(), 0.0f);
            break;
        case TweenKind::Scale:
            if (obj) s.from = glm::vec4(obj->transform().LocalScale(), 0.0f);
            break;
        case TweenKind::Value:
            // Without a getter or a given start, `from` keeps its default of zero.
            if (!s.fromGiven && s.getter) s.from = s.getter();
            break;
    }
}

// `e` is the eased progress: 0 at the start value, 1 at the end value.
void ApplyProgress(TweenState& s, float e) {
    if (s.kind == TweenKind::Value) {
        if (s.setter) s.setter(Lerp(s.from, s.to, e));
        return;
    }
    GameObject* obj = s.target.Object();
    if (!obj) return;
    Transform& t = obj->transform();
    const glm::vec3 v(Lerp(s.from, s.to, e));
    switch (s.kind) {
        case TweenKind::Move:
            t.SetPosition(v);
            break;
        // Only v.x means anything here: `to` has zeros in y and z, so the current position is read
        // again at each step to keep the other two axes.
        case TweenKind::MoveX: {
            glm::vec3 p = t.Position();
            p.x = v.x;
            t.SetPosition(p);
            break;
        }
        case TweenKind::LocalMove:
            t.SetLocalPosition(v);
            break;
        case TweenKind::Scale:
            t.SetLocalScale(v);
            break;
        case TweenKind::Jump: {
            // One half sine per jump: zero at every landing, `jumpPower` at every peak.
            const float arc = e == 0.0f || e == 1.0f
                                  ? 0.0f  // sin(pi * n) is not exactly 0 in floats
                                  : std::abs(std::sin(std::numbers::pi_v<float> * e *
                                                      static_cast<float>(s.jumps)));
            // With 2 jumps and a jumpPower of 3, e = 0.25 gives sin(pi / 2) = 1, so the object is
            // 3 above the straight line; e = 0.5 is the landing between the arcs. The abs turns
            // the negative half waves upward.
            t.SetPosition(v + glm::vec3(0.0f, s.jumpPower * arc, 0.0f));
            break;
        }
        case TweenKind::Value:
            break;
    }
}

// The progress at the end of the last loop: a yoyo with an even count ends at the start.
float FinalProgress(const TweenState& s) {
    // Yoyo with 2 loops gives 0, with 3 gives 1. An endless tween completed by a kill goes to its
    // end value, yoyo or not.
    return s.loopType == LoopType::Yoyo && !Endless(s) && s.loops % 2 == 0 ? 0.0f : 1.0f;
}

}  // namespace

// ---- manager ----

TweenManager::TweenManager() : previous_(current_) {
    // Managers nest: the newest is current, and its destructor puts the previous one back.
    current_ = this;
}

TweenManager::~TweenManager() {
    auto all = std::move(tweens_);
    tweens_.clear();
    // All states are marked ended and lose their owner before the first callback is released, so
    // code run by a capture's destructor, or a handle that outlives the manager, finds no tween
    // still pointing here.
    for (auto& s : all) {
        s->owner = nullptr;
        if (!s->Ended()) s->phase = TweenPhase::Killed;
    }
    for (auto& s : all) {
        s->getter = nullptr;
        s->setter = nullptr;
        s->onUpdate = nullptr;
        s->onComplete = nullptr;
    }
    if (current_ == this) current_ = previous_;
}

void TweenManager::AfterRoutines() {
    // Time caps the frame length before scaling it, so a long stall does not make real-time tweens
    // leap either.
    Advance(Time::DeltaTime(), Time::UnscaledDeltaTime());
}

Tween TweenManager::Add(std::shared_ptr<TweenState> state) {
    if (!state) return {};
    state->owner = this;
    tweens_.push_back(state);
    return Tween(std::move(state));
}

void TweenManager::Advance(float gameDelta, float realDelta) {
    // Compact does nothing while depth_ is above zero, so callbacks can only append to tweens_ and
    // the first n indices stay valid.
    ++depth_;
    // Tweens made by callbacks during this pass wait for the next one.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<TweenState> s = tweens_[i];  // a copy: callbacks may kill it
        if (s->Ended()) continue;
        const double dt = s->realTime ? realDelta : gameDelta;
        try {
            // A negative or NaN delta becomes 0. A step of 0 still applies the current value and
            // runs OnUpdate, which is what happens to game-time tweens during a pause.
            Step(*s, dt > 0.0 ? dt : 0.0);
        } catch (const std::exception& e) {
            LogCallbackError(e.what());
            // A throw from OnComplete finds the phase already Completed and leaves it so. Either
            // way the loop goes on with the other tweens.
            if (!s->Ended()) s->phase = TweenPhase::Killed;
        } catch (...) {
            LogCallbackError("unknown exception");
            if (!s->Ended()) s->phase = TweenPhase::Killed;
        }
    }
    --depth_;
    Compact();
}

void TweenManager::Step(TweenState& s, double dt) {
    if (s.target.Gone()) {
        s.phase = TweenPhase::Killed;
        return;
    }
    if (!s.started) {
        // With 0.01 left and a dt of 0.016, delayLeft becomes -0.006 and the tween starts with
        // 0.006 seconds already played, so delays do not round up to whole frames.
        s.delayLeft -= dt;
        if (s.delayLeft > kTimeEpsilon) return;
        dt = s.delayLeft < 0.0 ? -s.delayLeft : 0.0;  // what is left of this frame after the delay
        s.delayLeft = 0.0;
        ReadStart(s);
        s.started = true;
    }

    s.position += dt;
    bool done = false;
    float progress = 1.0f;
    const double d = s.duration;
    // SafeDuration turns unusable durations into 0, and this branch keeps them away from the
    // divisions by d below.
    if (d <= 0.0) {
        done = !Endless(s);  // an endless zero-length tween just holds its end value
        if (done) progress = FinalProgress(s);
    } else if (!Endless(s) && s.position >= d * s.loops - kTimeEpsilon) {
        // Three loops of 0.5 finish at 1.5 less the epsilon, so a sum of frame steps falling just
        // short does not cost an extra frame.
        done = true;
        progress = FinalProgress(s);
    } else {
        // Wrapping by two loops, not one, keeps the odd or even loop number that yoyo depends on,
        // while position stays small: with d = 0.5, 1.3 becomes 0.3, again a forward loop.
        if (Endless(s) && s.position >= 2.0 * d) s.position = std::fmod(s.position, 2.0 * d);
        // With d = 0.5 and position 0.8, loop is 1 and t is 0.6; a yoyo is then on its way back
        // and eases 0.4.
        double loop = std::floor(s.position / d);
        float t = static_cast<float>((s.position - loop * d) / d);
        bool backwards = s.loopType == LoopType::Yoyo && static_cast<long>(loop) % 2 == 1;
        // Going back plays the forward curve in reverse time.
        progress = EaseValue(s.ease, backwards ? 1.0f - t : t);
    }

    ApplyProgress(s, progress);
    if (s.onUpdate) s.onUpdate();
    if (!done || s.Ended()) return;  // a callback may have killed or completed it already
    // The phase changes before the callback, so a Kill from inside OnComplete returns early and
    // cannot run it a second time.
    s.phase = TweenPhase::Completed;
    if (s.onComplete) s.onComplete();
}

void TweenManager::Kill(TweenState& s, bool complete) {
    if (s.Ended()) return;
    // With the target gone there is nothing to place at the end value, so a completing kill
    // becomes a plain one.
    if (!complete || s.target.Gone()) {
        s.phase = TweenPhase::Killed;
        Compact();
        return;
    }
    // Holds off Compact, which would otherwise clear onComplete while it is running if the
    // callback kills another tween.
    ++depth_;
    try {
        // A tween killed during its delay still needs its start value: a yoyo with an even loop
        // count ends there.
        if (!s.started) {
            ReadStart(s);
            s.started = true;
        }
        ApplyProgress(s, FinalProgress(s));
        s.phase = TweenPhase::Completed;
        if (s.onComplete) s.onComplete();
    } catch (const std::exception& e) {
        LogCallbackError(e.what());
        if (!s.Ended()) s.phase = TweenPhase::Killed;
    } catch (...) {
        LogCallbackError("unknown exception");
        if (!s.Ended()) s.phase = TweenPhase::Killed;
    }
    --depth_;
    Compact();
}

int TweenManager::KillAll(const TweenTarget& target, bool complete) {
    // Free-standing tweens all have a null key, so an empty target would match every one of them.
    if (target.Empty()) return 0;
    // A snapshot: completing runs callbacks, which may add tweens.
    std::vector<std::shared_ptr<TweenState>> matching;
    for (const auto& s : tweens_)
        if (!s->Ended() && s->target.Key() == target.Key()) matching.push_back(s);
    int stopped = 0;
    ++depth_;
    for (auto& s : matching) {
        // The callback of an earlier match may have ended this one; it is then not counted.
        if (s->Ended()) continue;
        Kill(*s, complete);
        ++stopped;
    }
    --depth_;
    Compact();
    return stopped;
}

// Runs no callbacks, so walking the live list is fine here. Called during a step, it leaves the
// removal to the end of Advance.
void TweenManager::KillAll() {
    for (const auto& s : tweens_)
        if (!s->Ended()) s->phase = TweenPhase::Killed;
    Compact();
}

bool TweenManager::IsTweening(const TweenTarget& target) const {
    if (target.Empty()) return false;
    for (const auto& s : tweens_)
        if (!s->Ended() && s->target.Key() == target.Key()) return true;
    return false;
}

double TweenManager::IdleSeconds() const {
    const bool gameTimeMoves = Time::TimeScale() > 0.0f;
    // A tween still in its delay counts as running, since the delay is counted down by the same
    // steps.
    for (const auto& s : tweens_)
        if (!s->Ended() && (s->realTime || gameTimeMoves)) return 0.0;
    return kNoDeadline;
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (const auto& s : tweens_)
        if (!s->Ended()) ++n;
    return n;
}

void TweenManager::Compact() {
    if (depth_ > 0) return;
    // Callbacks are released after the list is settled: their captures may start tweens when
    // destroyed.
    std::vector<std::shared_ptr<TweenState>> ended;
    std::erase_if(tweens_, [&ended](const std::shared_ptr<TweenState>& s) {
        if (!s->Ended()) return false;
        ended.push_back(s);
        return true;
    });
    // Handles may keep these states alive long after this, so the callbacks are cleared
    // explicitly; this also breaks the cycle of a callback that captured its own tween's handle.
    for (auto& s : ended) {
        s->owner = nullptr;
        s->getter = nullptr;
        s->setter = nullptr;
        s->onUpdate = nullptr;
        s->onComplete = nullptr;
    }
}

// ---- factories ----

namespace {

// A zero duration finishes in the first step after the delay, unless the tween is endless.
float SafeDuration(float duration) {
    return std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
}

Tween Start(std::shared_ptr<TweenState> s, const char* what) {
    TweenManager* manager = TweenManager::Current();
    if (!manager) {
        Log::Error(std::string("No tween manager: ") + what + " tween not started");
        return {};
    }
    return manager->Add(std::move(s));
}

// Builds without starting, so that Jump can fill in its extra fields before the manager gets the
// state.
std::shared_ptr<TweenState> MakeOn(GameObject* object, TweenKind kind, const glm::vec3& end,
                                   float duration, const char* what) {
    if (!object) {
        Log::Error(std::string(what) + " tween on a null object not started");
        return nullptr;
    }
    auto s = std::make_shared<TweenState>();
    s->target = TweenTarget(object);
    s->kind = kind;
    s->to = glm::vec4(end, 0.0f);
    s->duration = SafeDuration(duration);
    return s;
}

Tween StartOn(GameObject* object, TweenKind kind, const glm::vec3& end, float duration,
              const char* what) {
    auto s = MakeOn(object, kind, end, duration, what);
    return s ? Start(std::move(s), what) : Tween{};
}

}  // namespace

Tween detail::StartValueTween(TweenTarget target, std::function<glm::vec4()> getter,
                              std::function<void(const glm::vec4&)> setter, const glm::vec4& end,
                              float duration) {
    // The kind stays at its default, Value, so steps go through the setter and not through a
    // transform.
    auto s = std::make_shared<TweenState>();
    s->target = std::move(target);
    s->getter = std::move(getter);
    s->setter = std::move(setter);
    s->to = end;
    s->duration = SafeDuration(duration);
    return Start(std::move(s), "value");
}

namespace Tweens {

Tween Move(GameObject* object, const glm::vec3& end, float duration) {
    return StartOn(object, TweenKind::Move, end, duration, "Move");
}

Tween MoveX(GameObject* object, float endX, float duration) {
    return StartOn(object, TweenKind::MoveX, glm::vec3(endX, 0.0f, 0.0f), duration, "MoveX");
}

Tween LocalMove(GameObject* object, const glm::vec3& end, float duration) {
    return StartOn(object, TweenKind::LocalMove, end, duration, "LocalMove");
}

Tween Scale(GameObject* object, const glm::vec3& end, float duration) {
    return StartOn(object, TweenKind::Scale, end, duration, "Scale");
}

Tween Scale(GameObject* object, float end, float duration) {
    return Scale(object, glm::vec3(end), duration);
}

Tween Jump(GameObject* object, const glm::vec3& end, float power, int jumps, float duration) {
    auto s = MakeOn(object, TweenKind::Jump, end, duration, "Jump");
    if (!s) return {};
    s->jumpPower = std::isfinite(power) ? power : 0.0f;
    // Zero jumps would flatten the arc to a straight move, so the least is one.
    s->jumps = jumps < 1 ? 1 : jumps;
    return Start(std::move(s), "Jump");
}

Tween Float(float from, float to, float duration, std::function<void(float)> setter) {
    auto s = std::make_shared<TweenState>();
    // Stops ReadStart from replacing `from`. There is no target either, so KillAll(target) cannot
    // find this tween; it takes its handle or the full KillAll to stop it early.
    s->fromGiven = true;
    s->from = glm::vec4(from, 0.0f, 0.0f, 0.0f);
    s->to = glm::vec4(to, 0.0f, 0.0f, 0.0f);
    // An empty setter is not wrapped: ApplyProgress skips a missing setter, whereas calling an
    // empty std::function inside the lambda would throw.
    if (setter) s->setter = [set = std::move(setter)](const glm::vec4& v) { set(v.x); };
    s->duration = SafeDuration(duration);
    return Start(std::move(s), "Float");
}

int KillAll(const TweenTarget& target, bool complete) {
    TweenManager* m = TweenManager::Current();
    return m ? m->KillAll(target, complete) : 0;
}

void KillAll() {
    if (TweenManager* m = TweenManager::Current()) m->KillAll();
}

bool IsTweening(const TweenTarget& target) {
    TweenManager* m = TweenManager::Current();
    return m && m->IsTweening(target);
}

}  // namespace Tweens

}  // namespace eng
