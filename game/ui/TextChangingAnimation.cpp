/*
 * Cycles a text through its format strings while the component is enabled. OnEnable starts the
 * routine and OnDisable stops it, so enabling again begins from the first string.
 */
#include "game/ui/TextChangingAnimation.h"

#include "engine/loc/Localization.h"
#include "game/core/GameManager.h"

namespace pelko {

std::string FormatPlaceholder(std::string format, const std::string& value) {
    // The search resumes after the inserted value, so a value that itself contains "{0}" is not
    // expanded again and the loop ends.
    for (std::size_t at = format.find("{0}"); at != std::string::npos;
         at = format.find("{0}", at + value.size()))
        format.replace(at, 3, value);
    return format;
}

void TextChangingAnimation::OnEnable() {
    routine_ = StartRoutine(Animate(), "TextFrames");
}

void TextChangingAnimation::OnDisable() {
    if (routine_) StopRoutine(routine_);
    routine_.Reset();
}

eng::Routine TextChangingAnimation::Animate() {
    // An empty list would make the index and the modulo below invalid.
    if (TextsToDisplay.empty()) co_return;
    std::size_t i = 0;
    for (;;) {
        // Looked up anew at each step, so a change of language shows at the next one.
        eng::Localization* loc = eng::Localization::Current();
        if (textToAnimate && loc) {
            textToAnimate->SetText(
                FormatPlaceholder(TextsToDisplay[i], loc->Translation(loaderTextPhrase)));
            GameManager* gm = GameManager::Instance();
            std::string font = loc->Font(gm ? gm->GeoSwappedLatinTTF : "GeoSwappedLatinTTF");
            if (!font.empty()) textToAnimate->SetFont(font);
        }
        i = (i + 1) % TextsToDisplay.size();
        co_await eng::WaitForSecondsRealtime{Delay};
    }
}

}  // namespace pelko
