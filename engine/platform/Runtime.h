#pragma once
// Everything a running game needs, built in the right order: the player's store, the
// localization table, the engine with its frame systems (HTTP, tweens). Tests, the autoplay bot
// and the app all start the game through this.
#include <filesystem>
#include <memory>
#include <vector>

#include <optional>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderSystem.h"
#include "engine/loc/Localization.h"
#include "engine/net/HttpService.h"

namespace eng {

struct RuntimeOptions {
    EngineOptions engine;
    std::filesystem::path dataDir;  // empty: the store lives in memory
    HttpSettings http;
    // The window (or the headless software renderer); none: nothing is drawn at all.
    std::optional<RenderOptions> render;
    // Sound; none: the null device (same clock, no output).
    std::optional<AudioOptions> audio;
    bool physics = true;
    // The desktop window's place, size and full screen kept in the store across launches (the
    // game's own window; not a screenshot's or a replay's).
    bool rememberWindow = false;
    // Full screen (true) or a window (false) for this launch, over what was kept.
    std::optional<bool> fullscreen;
    // Locale tables read at start (a fault is logged; the game then shows phrase names).
    std::vector<std::filesystem::path> localeFiles;
};

// The options the app uses: headless runs draw only when asked and make no sound (nor mix it).
RuntimeOptions WindowedRuntimeOptions();
RuntimeOptions HeadlessRuntimeOptions(bool drawEveryFrame = false);

class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Engine& engine() { return *engine_; }
    HttpService& http() { return *http_; }
    TweenManager& tweens() { return *tweens_; }
    RenderSystem* render() { return render_; }  // null without rendering
    AudioSystem& audio() { return *audio_; }
    Localization& localization() { return localization_; }
    const RuntimeOptions& options() const { return options_; }

private:
    RuntimeOptions options_;
    // Declared before the engine: scene objects may use them until the very end.
    Localization localization_;
    std::unique_ptr<Engine> engine_;
    HttpService* http_ = nullptr;
    TweenManager* tweens_ = nullptr;
    RenderSystem* render_ = nullptr;
    AudioSystem* audio_ = nullptr;
};

}  // namespace eng
