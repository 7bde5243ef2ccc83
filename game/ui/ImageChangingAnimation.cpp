#include "game/ui/ImageChangingAnimation.h"

namespace pelko {

void ImageChangingAnimation::OnEnable() {
    routine_ = StartRoutine(Animate(), "ImageChangingAnimation");
}

void ImageChangingAnimation::OnDisable() {
    if (routine_) StopRoutine(routine_);
    routine_.Reset();
}

eng::Routine ImageChangingAnimation::Animate() {
    // Without pictures there is nothing to show (and nothing to divide the time by).
    if (ImagessToDisplay.empty()) co_return;
    std::size_t i = 0;
    for (;;) {
        if (imageToAnimate) imageToAnimate->SetSprite(ImagessToDisplay[i]);
        i = (i + 1) % ImagessToDisplay.size();
        co_await eng::WaitForSecondsRealtime{Delay};
    }
}

}  // namespace pelko
