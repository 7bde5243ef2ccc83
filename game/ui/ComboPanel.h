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
    eng::Handle<eng::UiImage> rightBar;  // the green under the red; grey before any answer
    eng::Color rightColor{0.2f, 0.7f, 0.4f, 1.0f};
    eng::Color emptyColor{0.85f, 0.87f, 0.9f, 1.0f};
    eng::Handle<eng::UiText> rightPercentText;
    eng::Handle<eng::UiText> wrongPercentText;

    void RecalculateBrain();
    void OnEnable() override { RecalculateBrain(); }
};

}  // namespace pelko
