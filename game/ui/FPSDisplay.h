#pragma once
// The frame time and rate in the top-left corner: shown in a development build, or in any build
// with --show-fps.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Color.h"
#include "engine/ui/UiText.h"

namespace pelko {

class FPSDisplay : public eng::Component {
public:
    eng::Color color{0.0f, 1.0f, 0.0f, 1.0f};
    bool hideInBuild = false;
    float deltaTime = 0.0f;  // smoothed frame time, seconds
    static constexpr float kRefreshSeconds = 0.5f;
    float refresh = 0.0f;  // real seconds until the text is written again
    eng::Handle<eng::UiText> label;

    static bool DevelopmentBuild();
    // --show-fps: shown in any build.
    static void SetForced(bool on);
    static bool Forced();
    bool Shown() const;
    // "16.7 ms (60 fps)".
    static std::string Format(float deltaTime);

    void Update() override;
};

}  // namespace pelko
