/*
 * Writes the player's choices to AppData, applies them and redraws the panel from what is stored.
 * The switches flip their stored value and redraw, while the levels and the text size go through a
 * setter that stores, calls ApplyStored and then Refresh_UI. Storing has to come first, because
 * both later steps read AppData and take no value of their own. ApplyStored needs no panel, and
 * skips the font library or the sound controller where there is none.
 */
#include "game/ui/Settings.h"

#include <string>

#include "engine/text/FontLibrary.h"
#include "game/audio/SoundController.h"
#include "game/core/AppData.h"

namespace pelko {
namespace {

void ShowLevel(const eng::Handle<eng::UiText>& text, const eng::Handle<eng::UiImage>& bar,
               int percent) {
    if (text) text->SetText(std::to_string(percent) + " %");
    // The bar takes a fraction: a level of 80 fills it to 0.8.
    if (bar) bar->SetFillAmount(static_cast<float>(percent) / 100.0f);
}

}  // namespace

void Settings::ApplyStored() {
    if (auto fonts = eng::FontLibrary::Default())
        fonts->SetTextScale(static_cast<float>(AppData::TextSize()) / 100.0f);
    if (SoundController* sound = SoundController::Instance()) sound->ApplyVolumes();
}

void Settings::Refresh_UI() {
    if (SoundImage)
        SoundImage->SetSprite(AppData::Sound() > 0.0f ? SoundOnSprite : SoundOffdSprite);
    if (vibrationImage)
        vibrationImage->SetSprite(AppData::Vibration() ? VibrationOnSprite : VibrationOffdSprite);
    ShowLevel(musicLevelText, musicLevelBar, AppData::MusicVolume());
    ShowLevel(effectsLevelText, effectsLevelBar, AppData::EffectsVolume());
    const int size = AppData::TextSize();
    // Stops at the shorter of the two lists, so a panel with more or fewer buttons than sizes
    // stays in range. A stored size that matches no entry leaves no button in the chosen colour.
    for (std::size_t i = 0; i < textSizeButtons.size() && i < std::size(AppData::kTextSizes); ++i)
        if (textSizeButtons[i])
            textSizeButtons[i]->color =
                AppData::kTextSizes[i] == size ? textSizeChosenColor : textSizeOtherColor;
    if (reducedMotionImage)
        reducedMotionImage->SetSprite(AppData::ReducedMotion() ? SwitchOnSprite : SwitchOffSprite);
    if (highContrastImage)
        highContrastImage->SetSprite(AppData::HighContrast() ? SwitchOnSprite : SwitchOffSprite);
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

void Settings::ChangeMusicVolume(int steps) {
    // A negative `steps` lowers the level. Going through SetMusicVolume gives a step the same
    // storing, applying and redrawing as a tap on the bar.
    SetMusicVolume(AppData::MusicVolume() + steps * AppData::kVolumeStep);
}

void Settings::ChangeEffectsVolume(int steps) {
    SetEffectsVolume(AppData::EffectsVolume() + steps * AppData::kVolumeStep);
}

void Settings::SetMusicVolume(int percent) {
    AppData::SetMusicVolume(percent);
    ApplyStored();
    Refresh_UI();
}

void Settings::SetEffectsVolume(int percent) {
    AppData::SetEffectsVolume(percent);
    // Comes before the click below, which would otherwise sound at the old level.
    ApplyStored();
    // A click at the new level, so the player hears what they chose.
    if (SoundController* sound = SoundController::Instance()) sound->PlayOnClickSound();
    Refresh_UI();
}

void Settings::SetTextSize(int percent) {
    AppData::SetTextSize(percent);
    ApplyStored();
    Refresh_UI();
}

void Settings::ReducedMotionToggle() {
    AppData::SetReducedMotion(!AppData::ReducedMotion());
    Refresh_UI();
}

void Settings::HighContrastToggle() {
    AppData::SetHighContrast(!AppData::HighContrast());
    Refresh_UI();
}

}  // namespace pelko
