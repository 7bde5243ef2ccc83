#pragma once
// Shows its pictures one after another, `Delay` seconds of real time apart, while enabled;
// starts again from the first each time it is enabled.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiImage.h"

namespace pelko {

class ImageChangingAnimation : public eng::Component {
public:
    eng::Handle<eng::UiImage> imageToAnimate;
    float Delay = 0.2f;
    std::vector<eng::UiSprite> ImagessToDisplay;

    void OnEnable() override;
    void OnDisable() override;

private:
    eng::Routine Animate();
    eng::RoutineHandle routine_;
};

}  // namespace pelko
