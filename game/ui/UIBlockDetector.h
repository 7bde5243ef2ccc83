#pragma once
// Whether a screen point lies on the interface: asks each of its hit-testers in turn, so a tap
// meant for a button is not also taken by the world behind it.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiRaycaster.h"

namespace eng {
class UiEventSystem;
}

namespace pelko {

class UIBlockDetector : public eng::Component {
public:
    // None: every drawn canvas's.
    std::vector<eng::Handle<eng::UiRaycaster>> UI_Raycasters;
    eng::UiPointerEvent m_PointerEventData;
    eng::UiEventSystem* m_EventSystem = nullptr;

    // `position` in screen (logical) pixels, y up.
    bool IsBlockedByUI(glm::vec2 position);

    void Awake() override;
};

}  // namespace pelko
