#pragma once
// Frame-by-frame text: cycles format strings filled with a phrase ("იტვირთება", "იტვირთება."...)
// while its object is enabled, in real time so a paused game still shows it moving.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiText.h"

namespace pelko {

class TextChangingAnimation : public eng::Component {
public:
    eng::Handle<eng::UiText> textToAnimate;
    float Delay = 0.3f;
    std::vector<std::string> TextsToDisplay;  // each with one {0}
    std::string loaderTextPhrase;             // a locale phrase

    void OnEnable() override;
    void OnDisable() override;

private:
    eng::Routine Animate();
    eng::RoutineHandle routine_;
};

// "{0}" in `format` replaced by `value` (every occurrence).
std::string FormatPlaceholder(std::string format, const std::string& value);

}  // namespace pelko
