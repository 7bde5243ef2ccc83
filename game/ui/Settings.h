#pragma once
// The settings panel: the sound-effects and vibration switches, the music and effects levels,
// the text size, less motion and high contrast, all stored in the player data and applied at
// once. The sound switch silences the one-shot effects; the start screen's mute button stays
// the master over everything.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Color.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"

namespace pelko {

class Settings : public eng::Component {
public:
    eng::Handle<eng::UiImage> SoundImage;
    eng::UiSprite SoundOnSprite;
    eng::UiSprite SoundOffdSprite;
    eng::Handle<eng::UiImage> vibrationImage;
    eng::UiSprite VibrationOnSprite;
    eng::UiSprite VibrationOffdSprite;

    // Each level shows as "80 %" and a bar filled that far.
    eng::Handle<eng::UiText> musicLevelText;
    eng::Handle<eng::UiImage> musicLevelBar;
    eng::Handle<eng::UiText> effectsLevelText;
    eng::Handle<eng::UiImage> effectsLevelBar;
    // One button per size of AppData::kTextSizes, in order; the chosen one is filled.
    std::vector<eng::Handle<eng::UiPanel>> textSizeButtons;
    eng::Color textSizeChosenColor{0.23f, 0.53f, 1.0f, 1.0f};
    eng::Color textSizeOtherColor{0.85f, 0.88f, 0.92f, 1.0f};
    // On/off switches drawn as a slider knob.
    eng::Handle<eng::UiImage> reducedMotionImage;
    eng::Handle<eng::UiImage> highContrastImage;
    eng::UiSprite SwitchOnSprite;
    eng::UiSprite SwitchOffSprite;

    void SoundToggle();
    void VibrationToggle();
    // By `steps` of AppData::kVolumeStep, within 0..100 %.
    void ChangeMusicVolume(int steps);
    void ChangeEffectsVolume(int steps);
    // To `percent` (a tap on the bar), rounded to a step.
    void SetMusicVolume(int percent);
    void SetEffectsVolume(int percent);
    void SetTextSize(int percent);
    void ReducedMotionToggle();
    void HighContrastToggle();
    void Refresh_UI();

    // The stored text size on every text and the stored levels on the sound controller: at
    // launch and after each change.
    static void ApplyStored();

    void Awake() override {
        ApplyStored();
        Refresh_UI();
    }
    // The stored values may have changed while the panel was closed.
    void OnEnable() override { Refresh_UI(); }
};

}  // namespace pelko
