#pragma once
// One entry of the achievements list: the tier's picture, the name with the tier number, the
// progress bar toward the next tier and the outline of the selected entry.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace pelko {

class AchievementData;

class AchievementUI : public eng::Component {
public:
    eng::Handle<eng::GameObject> selectedOutline;
    eng::Handle<eng::UiImage> displayImage;
    eng::Handle<eng::UiImage> progressSlider;
    eng::Handle<eng::UiText> progressText;  // the count toward the next tier, on the bar
    eng::Handle<eng::UiText> nameText;
    eng::Handle<eng::UiButton> onCLickButton;

    void Initialise(const AchievementData& data, const std::string& language);
};

}  // namespace pelko
