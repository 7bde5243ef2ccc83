#include "game/ui/Settings.h"

#include "game/core/AppData.h"

namespace pelko {

void Settings::Refresh_UI() {
    if (SoundImage)
        SoundImage->SetSprite(AppData::Sound() > 0.0f ? SoundOnSprite : SoundOffdSprite);
    if (vibrationImage)
        vibrationImage->SetSprite(AppData::Vibration() ? VibrationOnSprite : VibrationOffdSprite);
}

void Settings::SoundToggle() {
    // The sign is the switch, so the level survives off and on again.
    float sound = AppData::Sound();
    // The switch turns on from a stored 0 as well (negating 0 would keep it off).
    AppData::SetSound(sound == 0.0f ? 1.0f : -sound);
    Refresh_UI();
}

void Settings::VibrationToggle() {
    AppData::SetVibration(!AppData::Vibration());
    Refresh_UI();
}

}  // namespace pelko
