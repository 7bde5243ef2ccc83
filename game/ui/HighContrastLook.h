#pragma once
// The strong look of an answer button or a card for players who need more contrast: a fill and
// text colours that meet WCAG AA (at least 4.5:1) and a thick outline that stands out from the
// world behind. The authored look is recorded when the object is made and comes back when the
// setting is off; the stored setting is read each time the object is shown.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Color.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"

namespace pelko {

struct ContrastColors {
    eng::Color fill;
    eng::Color text;
    eng::Color outline;
    float outlineWidth = 6.0f;
};

// The WCAG contrast ratio of two opaque colours (1 to 21).
float ContrastRatio(eng::Color a, eng::Color b);

// The strong looks the quiz uses.
namespace contrast {
ContrastColors TrueButton();
ContrastColors FalseButton();
ContrastColors BossAnswer();
ContrastColors StatementCard();
ContrastColors BossCard();
}  // namespace contrast

class HighContrastLook : public eng::Component {
public:
    eng::Handle<eng::UiPanel> face;
    std::vector<eng::Handle<eng::UiText>> texts;
    ContrastColors strong;

    // Records the authored look of `face` and `texts`; call once they are set.
    void Capture();
    void Apply(bool high);
    bool applied() const { return applied_; }

    void OnEnable() override;

private:
    struct TextLook {
        eng::Color color;
        int outline = 0;
        eng::Color outlineColor;
        glm::vec2 shadowOffset{0.0f};
    };
    bool captured_ = false;
    bool applied_ = false;
    eng::Color fill_{};
    eng::Color border_{};
    float borderWidth_ = 0.0f;
    float sheen_ = 0.0f;
    std::vector<TextLook> textLooks_;
};

// Puts a strong look on `face` and the texts under it.
HighContrastLook* AddHighContrastLook(eng::UiPanel& face, const ContrastColors& strong);

}  // namespace pelko
