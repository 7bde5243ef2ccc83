/*
 * Links the two modes to the quiz: it registers their scene builders under fixed names, adds a
 * start-screen button for a mode whose scene is registered, and loads the main scene to come back.
 * The scenes have to be registered before the buttons are built, because a mode the engine does
 * not know gets no button. The rest is what a mode's scene is put together from: a label that
 * registers itself with AppData as the coins view, a theme starter, and the sound controller that
 * the starter looks up.
 */
#include "game/scene/ModeScenes.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "game/audio/SoundController.h"
#include "game/core/UiKit.h"

namespace pelko {

void RegisterModeScenes(eng::Engine& engine, const ModeSceneOptions& options) {
    // The builder keeps its own copy of the options, so it can run after the caller's object is
    // gone.
    engine.AddScene(kRelaxSceneName, [options](eng::Scene& s) { BuildRelaxScene(s, options); });
    engine.AddScene(kProgressSceneName,
                    [options](eng::Scene& s) { BuildProgressScene(s, options); });
}

void AddModeButtons(eng::GameObject& startPanel) {
    struct Mode {
        const char* name;
        const char* phrase;
        const char* icon;
        const char* scene;
        float x;
        eng::Color color;
    };
    const Mode modes[] = {
        {"RelaxButton", "RelaxMode", "relax", kRelaxSceneName, -124, kit::palette::Violet},
        {"ProgressButton", "ProgressMode", "levels", kProgressSceneName, 124, kit::palette::Accent},
    };
    eng::Engine* engine = eng::Engine::Current();
    for (const Mode& m : modes) {
        if (!engine || !engine->HasScene(m.scene)) continue;  // a mode this build lacks
        eng::UiButton* btn = kit::Button(startPanel, m.name, kit::Place::Bottom(66, {232, 84}, m.x),
                                         m.color, m.phrase, m.icon, 28);
        // The click captures just the name and asks for the current engine again, so nothing
        // refers back to the local table.
        std::string scene = m.scene;
        btn->onClick.AddListener([scene] {
            if (eng::Engine* e = eng::Engine::Current()) e->LoadScene(scene);
        });
    }
}

void ReturnToQuiz() {
    if (eng::Engine* engine = eng::Engine::Current()) engine->LoadMainScene();
}

void CoinsLabel::Awake() {
    AppData::SetCoinsView(this, LifeToken());
}

void CoinsLabel::OnDestroy() {
    // Cleared only while this label is still the registered view; one that registered later keeps
    // its place.
    if (AppData::CoinsView() == this) AppData::SetCoinsView(nullptr);
}

void CoinsLabel::RefreshCoinsUI() {
    std::string coins = std::to_string(AppData::currentMoney());
    for (auto& t : texts)
        if (t) t->SetText(coins);
}

void ThemeOnStart::Start() {
    // The start screen's master switch holds here too.
    eng::AudioListener::SetVolume(AppData::MasterSound() ? 1.0f : 0.0f);
    // Without a sound controller, or with a clip name it does not know, the theme is left as it
    // is.
    if (SoundController* sc = SoundController::Instance())
        if (auto c = sc->ClipByName(clip)) sc->ChangeMainTheme(c, false);
}

void AddSoundController(eng::Scene& scene, eng::GameObject* parent) {
    eng::GameObject* obj = scene.CreateObject("SoundController", parent);
    auto* sound = obj->AddComponent<SoundController>();
    sound->OneShotAudioSourse = obj->AddComponent<eng::AudioSource>();
    sound->LoopAudioSource = obj->AddComponent<eng::AudioSource>();
    sound->LoopAudioSource->SetLoop(true);
    sound->MainThemeAudioSourse = obj->AddComponent<eng::AudioSource>();
    sound->MainThemeAudioSourse->SetLoop(true);
    sound->MainThemeAudioSourse->SetVolume(0.45f);
    sound->SecondMainThemeAudioSourse = obj->AddComponent<eng::AudioSource>();
    sound->SecondMainThemeAudioSourse->SetLoop(true);
    sound->LoadClipsFromLibrary();
}

}  // namespace pelko
