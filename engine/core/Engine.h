#pragma once
// The engine: one scene, the clocks, the routine scheduler and the subsystems, run frame by frame
// in a fixed order:
//   poll input and run UI handlers -> fixed steps (FixedUpdate, physics, contacts) -> Start/Update
//   -> resume routines whose wait is over -> advance tweens -> LateUpdate -> render
//   -> resume end-of-frame routines -> destroy what was marked.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace eng {

// A subsystem driven by the frame (input, physics, HTTP, tweens, audio, renderer).
class System {
public:
    virtual ~System() = default;
    virtual void PollInput() {}
    virtual void FixedStep(float /*dt*/) {}  // after FixedUpdate: physics and contacts
    virtual void BeforeRoutines() {}         // completes I/O that routines wait for
    virtual void AfterRoutines() {}          // tweens
    virtual void Render() {}
    virtual void SceneCleared() {}           // every object of the scene is gone
};

struct EngineOptions {
    bool headless = true;
    float fixedFrameTime = 1.0f / 60.0f;  // frame step of headless runs: deterministic
    std::uint64_t seed = 1;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current() { return current_; }

    Scene& GetScene() { return *scene_; }
    RoutineScheduler& Routines() { return routines_; }
    TemplateLibrary& Templates() { return templates_; }
    const EngineOptions& Options() const { return options_; }

    void AddSystem(System* system);
    void RemoveSystem(System* system);
    // A system the engine owns for its whole life.
    template <typename T, typename... Args>
    T& EmplaceSystem(Args&&... args) {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *p;
        owned_.push_back(std::move(p));
        AddSystem(&ref);
        return ref;
    }

    // One frame lasting `realDelta` seconds of real time.
    void Frame(float realDelta);
    // One frame of the fixed frame time.
    void Step() { Frame(options_.fixedFrameTime); }
    void RunFrames(int n);
    void RunSeconds(float gameSeconds);
    // Steps until `done` or `maxGameSeconds` of game time; true when `done` held.
    bool RunUntil(const std::function<bool()>& done, float maxGameSeconds);

    // The scene is built by a function so that it can be built again (reload).
    void SetSceneBuilder(std::function<void(Scene&)> builder) { builder_ = std::move(builder); }
    void LoadScene();
    void ReloadScene() { reloadRequested_ = true; }  // at the end of the frame
    void Quit();  // runs quit callbacks; the host loop then ends
    bool QuitRequested() const { return quitRequested_; }
    Event<>& OnQuit() { return onQuit_; }

private:
    void ClearScene();

    EngineOptions options_;
    RoutineScheduler routines_;
    TemplateLibrary templates_;
    std::unique_ptr<Scene> scene_;
    std::vector<System*> systems_;
    std::vector<std::unique_ptr<System>> owned_;
    std::function<void(Scene&)> builder_;
    Event<> onQuit_;
    float fixedAccumulator_ = 0.0f;
    bool reloadRequested_ = false;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
    static inline Engine* current_ = nullptr;
};

}  // namespace eng
