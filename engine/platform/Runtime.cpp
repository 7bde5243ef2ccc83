#include "engine/platform/Runtime.h"

#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WindowMemory.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiEventSystem.h"

namespace eng {

RuntimeOptions WindowedRuntimeOptions() {
    RuntimeOptions o;
    o.engine.headless = false;
    o.render = RenderOptions{};
    // Opening a sound device can take a second: off the main thread where there are threads.
    o.audio = AudioOptions{.openInBackground = host::CanStartThreads()};
    return o;
}

RuntimeOptions HeadlessRuntimeOptions(bool drawEveryFrame) {
    RuntimeOptions o;
    o.engine.headless = true;
    RenderOptions r;
    r.headless = true;
    r.drawEveryFrame = drawEveryFrame;
    o.render = r;
    o.audio = AudioOptions{.mode = AudioMode::Silent};
    return o;
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    engine_ = std::make_unique<Engine>(options_.engine);
    // The store first (a few milliseconds): the window opens where the player left it.
    if (options_.dataDir.empty())
        Prefs::Open({});
    else
        Prefs::Open(options_.dataDir / "prefs.db");
    const bool remember = options_.rememberWindow && options_.render && !options_.render->headless;
    if (options_.render && !options_.render->headless)
        options_.render = WithRememberedWindow(
            *options_.render, remember ? LoadWindowPlacement() : std::nullopt, options_.fullscreen);
    // Input first: the interface handles this frame's presses before anything else runs. The
    // window comes before anything else is read, so that its first frame (a splash) shows at
    // once.
    if (options_.render) render_ = &engine_->EmplaceSystem<RenderSystem>(*options_.render);
    for (const auto& file : options_.localeFiles) {
        try {
            localization_.LoadFile(file);
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
    }
    engine_->EmplaceSystem<UiEventSystem>();
    http_ = &engine_->EmplaceSystem<HttpService>(options_.http);
    tweens_ = &engine_->EmplaceSystem<TweenManager>();
    if (options_.physics) engine_->EmplaceSystem<PhysicsWorld>();
    audio_ = &engine_->EmplaceSystem<AudioSystem>(
        options_.audio.value_or(AudioOptions{.mode = AudioMode::Null}));
}

Runtime::~Runtime() {
    if (options_.rememberWindow && render_)
        if (auto p = render_->window().placement()) SaveWindowPlacement(*p);
    engine_.reset();
    Prefs::Close();
}

}  // namespace eng
