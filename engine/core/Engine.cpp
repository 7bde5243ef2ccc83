/*
 * Drives the game frame by frame: each frame advances the clocks, then hands control in a fixed
 * order to the systems, the scene and the routine scheduler. Game time collects in an accumulator
 * that pays for the fixed steps. A scene change queued during a frame waits as a pending name
 * until that frame's destroys are done, so scene code is not torn down while it runs. The run
 * helpers repeat frames up to a limit and stop early on quit.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace eng {

// The engine that was current is remembered before this one takes its place, so that engines can
// nest and the destructor can put the outer one back.
Engine::Engine(EngineOptions options)
    : options_(options), scene_(std::make_unique<Scene>()), previous_(current_) {
    current_ = this;
    Time::Reset();
    Random::Global().Seed(options_.seed);
    scene_->SetTemplates(&templates_);
}

// The scene goes first, while the systems are still listed to hear SceneCleared. Owned systems
// then go newest first, each taken off the list before it is freed.
Engine::~Engine() {
    ClearScene();
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
        RemoveSystem(it->get());
        it->reset();
    }
    if (current_ == this) current_ = previous_;
}

void Engine::AddSystem(System* system) {
    if (system && std::find(systems_.begin(), systems_.end(), system) == systems_.end())
        systems_.push_back(system);
}

void Engine::RemoveSystem(System* system) {
    std::erase(systems_, system);
}

void Engine::Frame(float realDelta) {
    Time::BeginFrame(realDelta);
    routines_.BeginFrame();
    for (System* s : systems_) s->PollInput();

    // Fixed steps of game time.
    const float fixed = Time::FixedDeltaTime();
    fixedAccumulator_ += Time::DeltaTime();
    scene_->RunStarts();
    // With a fixed step of 0.02 and a game delta of 0.05, two steps run and 0.01 carries over to
    // the next frame. The small tolerance keeps rounding from delaying a step that is due; the
    // guard allows at most 16 steps a frame.
    for (int guard = 0; fixedAccumulator_ >= fixed - 1e-6f && guard < 16; ++guard) {
        fixedAccumulator_ -= fixed;
        Time::SetInFixedStep(true);
        Time::AdvanceFixedTime(fixed);
        scene_->RunFixedUpdate();
        for (System* s : systems_) s->FixedStep(fixed);
        Time::SetInFixedStep(false);
    }
    if (fixedAccumulator_ > fixed) fixedAccumulator_ = 0.0f;  // do not spiral after a stall

    // A second pass, for components that became ready to start during the fixed steps: they get
    // Start before their first Update.
    scene_->RunStarts();
    scene_->RunUpdate();
    for (System* s : systems_) s->BeforeRoutines();
    routines_.ResumeReady();
    for (System* s : systems_) s->AfterRoutines();
    scene_->RunLateUpdate();
    for (System* s : systems_) s->Render();
    routines_.ResumeEndOfFrame();
    scene_->RunDestroys();

    if (pending_) {
        currentName_ = std::move(*pending_);
        // Emptied before the build, so a load requested by the scene's builder stays queued for
        // the end of the next frame.
        pending_.reset();
        LoadScene();
    }
}

double Engine::IdleSeconds() const {
    if (quitRequested_ || pending_) return 0.0;
    double wait = kMaxIdleSleep;
    for (const System* s : systems_) wait = std::min(wait, s->IdleSeconds());
    // A deadline already past would give a negative wait; it counts as 0.
    return std::max(0.0, std::min(wait, routines_.SecondsToNextDeadline()));
}

void Engine::WaitWhileIdle() {
    // Asked even with nothing to wait for: a frame that was not presented was not paced by the
    // display either, and the renderer waits out its frame.
    const double wait = IdleSeconds();
    // The first system that can wait for input does the whole wait; the plain sleep is left for
    // when none can.
    for (System* s : systems_)
        if (s->WaitForInput(wait)) return;
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void Engine::RunFrames(int n) {
    for (int i = 0; i < n && !quitRequested_; ++i) Step();
}

void Engine::RunSeconds(float gameSeconds) {
    double end = Time::GameTimeExact() + gameSeconds;
    // A time scale of 0 would never get there: bound by frames as well.
    long maxFrames = static_cast<long>(gameSeconds / options_.fixedFrameTime * 4.0f) + 8;
    // The frame bound for 2 seconds at a frame time of 0.5 is 2 / 0.5 * 4 + 8 = 24, so a time
    // scale far below a quarter ends the run short of its game time.
    for (long i = 0; i < maxFrames && Time::GameTimeExact() < end - 1e-6 && !quitRequested_; ++i)
        Step();
}

// The predicate is asked before each step, so one that already holds runs no frame, and once more
// after the limit, so the last step's effect counts.
bool Engine::RunUntil(const std::function<bool()>& done, float maxGameSeconds) {
    double end = Time::GameTimeExact() + maxGameSeconds;
    long maxFrames = static_cast<long>(maxGameSeconds / options_.fixedFrameTime * 4.0f) + 8;
    for (long i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (Time::GameTimeExact() >= end || quitRequested_) break;
        Step();
    }
    return done();
}

// Routines stop before the objects they may use are cleared; systems are told once the scene is
// empty.
void Engine::ClearScene() {
    routines_.StopAll();
    scene_->Clear();
    for (System* s : systems_) s->SceneCleared();
}

void Engine::SetSceneBuilder(std::function<void(Scene&)> builder) {
    builder_ = std::move(builder);
    currentName_.clear();
}

void Engine::AddScene(std::string name, std::function<void(Scene&)> builder) {
    if (name.empty()) {
        SetSceneBuilder(std::move(builder));
        return;
    }
    named_.insert_or_assign(std::move(name), std::move(builder));
}

bool Engine::HasScene(std::string_view name) const {
    return name.empty() ? static_cast<bool>(builder_) : named_.find(name) != named_.end();
}

bool Engine::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("No scene named '" + std::string(name) + "'");
        return false;
    }
    // Only queued: a later request in the same frame replaces this one.
    pending_ = std::string(name);
    return true;
}

void Engine::LoadScene() {
    ClearScene();
    Time::SetTimeScale(1.0f);
    // Its fixed steps start afresh too: a scene plays the same whenever it was loaded (a game
    // record replays from its scene's start).
    fixedAccumulator_ = 0.0f;
    if (currentName_.empty()) {
        if (builder_) builder_(*scene_);
        return;
    }
    auto it = named_.find(currentName_);
    if (it != named_.end() && it->second) it->second(*scene_);
}

void Engine::Quit() {
    if (quitRequested_) return;
    // Set before the callbacks run, so a callback that calls Quit again returns at once.
    quitRequested_ = true;
    scene_->RunApplicationQuit();
    onQuit_.Invoke();
}

}  // namespace eng
