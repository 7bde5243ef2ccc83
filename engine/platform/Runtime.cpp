#include "engine/platform/Runtime.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/Host.h"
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
    // Input first: the interface handles this frame's presses before anything else runs. The
    // window comes before anything is read, so that its first frame (a splash) shows at once.
    if (options_.render) render_ = &engine_->EmplaceSystem<RenderSystem>(*options_.render);
    if (options_.dataDir.empty())
        Prefs::Open({});
    else
        Prefs::Open(options_.dataDir / "prefs.db");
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
    engine_.reset();
    Prefs::Close();
}

}  // namespace eng
