#pragma once
// The settings panel's switches: sound effects and vibration, stored in the player data. The
// sound switch silences the one-shot effects; the start screen's mute button stays the master.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiImage.h"

namespace pelko {

class Settings : public eng::Component {
public:
    eng::Handle<eng::UiImage> SoundImage;
    eng::UiSprite SoundOnSprite;
    eng::UiSprite SoundOffdSprite;
    eng::Handle<eng::UiImage> vibrationImage;
    eng::UiSprite VibrationOnSprite;
    eng::UiSprite VibrationOffdSprite;

    void SoundToggle();
    void VibrationToggle();
    void Refresh_UI();

    void Awake() override { Refresh_UI(); }
    // The stored values may have changed while the panel was closed.
    void OnEnable() override { Refresh_UI(); }
};

}  // namespace pelko
