#pragma once
// The combo display: shows the milestone text and the running count of right answers.
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace pelko {

class ComboPanel : public eng::Component {
public:
    eng::Handle<eng::UiText> comboText;
    eng::Handle<eng::UiText> comboCounterText;
    eng::AudioClipPtr lastUsedClip;

    void DisplayCombo();
    void HideCombo();
};

// The statistics screen: the lifetime share of right and wrong answers.
class BrainPanel : public eng::Component {
public:
    eng::Handle<eng::UiImage> redSlider;
    eng::Handle<eng::UiText> rightPercentText;
    eng::Handle<eng::UiText> wrongPercentText;

    void RecalculateBrain();
    void OnEnable() override { RecalculateBrain(); }
};

}  // namespace pelko
