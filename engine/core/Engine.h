#pragma once
// The engine: one scene, the clocks, the routine scheduler and the subsystems, run frame by frame
// in a fixed order:
//   poll input and run UI handlers -> fixed steps (FixedUpdate, physics, contacts) -> Start/Update
//   -> resume routines whose wait is over -> advance tweens -> LateUpdate -> render
//   -> resume end-of-frame routines -> destroy what was marked.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    // How long the loop may sleep before this system has work again, in real seconds (0: it
    // wants the next frame at once, e.g. a transfer in flight or a tween running).
    virtual double IdleSeconds() const { return kNoDeadline; }
    // Sleeps up to `seconds` or until input arrives; false if this system cannot wait for input.
    virtual bool WaitForInput(double /*seconds*/) { return false; }

    static constexpr double kNoDeadline = 1e30;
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
    // After a frame in a window: how long the loop may sleep (0: go on at the display's rate).
    // Only when the last frames showed nothing new and nothing is due sooner; never more than
    // kMaxIdleSleep, so predicate waits still get polled.
    double IdleSeconds() const;
    // Sleeps for IdleSeconds(), woken early by input. The desktop loop calls it after a frame.
    void WaitWhileIdle();
    static constexpr double kMaxIdleSleep = 0.25;
    void RunSeconds(float gameSeconds);
    // Steps until `done` or `maxGameSeconds` of game time; true when `done` held.
    bool RunUntil(const std::function<bool()>& done, float maxGameSeconds);

    // The scene is built by a function so that it can be built again (reload). This one is the
    // main scene (the one a game starts in and returns to); it becomes the current scene.
    void SetSceneBuilder(std::function<void(Scene&)> builder);
    // Other scenes by name; registering a name again replaces its builder.
    void AddScene(std::string name, std::function<void(Scene&)> builder);
    bool HasScene(std::string_view name) const;
    // The name of the scene built by the next LoadScene() ("" the main scene).
    const std::string& CurrentSceneName() const { return currentName_; }
    // Builds the current scene now, after clearing the old one. Every load starts at time
    // scale 1: a slowed game must not carry into the next scene.
    void LoadScene();
    // At the end of the frame, after the old scene's last frame ran: the current scene again, a
    // named one, or the main one. An unknown name is logged and changes nothing (false).
    void ReloadScene() { pending_ = currentName_; }
    bool LoadScene(std::string_view name);
    void LoadMainScene() { pending_ = std::string(); }
    bool SceneLoadPending() const { return pending_.has_value(); }
    void Quit();  // runs quit callbacks; the host loop then ends
    bool QuitRequested() const { return quitRequested_; }
    // For a host that cannot end (a browser page): the quit was handled, the game goes on.
    void CancelQuit() { quitRequested_ = false; }
    Event<>& OnQuit() { return onQuit_; }

private:
    void ClearScene();

    EngineOptions options_;
    RoutineScheduler routines_;
    TemplateLibrary templates_;
    std::unique_ptr<Scene> scene_;
    std::vector<System*> systems_;
    std::vector<std::unique_ptr<System>> owned_;
    std::function<void(Scene&)> builder_;  // the main scene
    std::map<std::string, std::function<void(Scene&)>, std::less<>> named_;
    std::string currentName_;
    std::optional<std::string> pending_;
    Event<> onQuit_;
    float fixedAccumulator_ = 0.0f;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
    static inline Engine* current_ = nullptr;
};

}  // namespace eng
