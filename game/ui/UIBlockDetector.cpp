/*
 * Tells whether a screen point hits the interface, through the listed raycasters or, with none
 * listed, through a general check.
 */
#include "game/ui/UIBlockDetector.h"

#include "engine/ui/UiEventSystem.h"

namespace pelko {

void UIBlockDetector::Awake() {
    m_EventSystem = eng::UiEventSystem::Current();
}

bool UIBlockDetector::IsBlockedByUI(glm::vec2 position) {
    m_PointerEventData = eng::UiPointerEvent{};
    m_PointerEventData.position = position;
    m_PointerEventData.pressPosition = position;
    if (UI_Raycasters.empty()) return eng::IsPointerOverUi(position);
    // Empty handles are passed over; a list holding only those blocks nothing.
    for (const auto& r : UI_Raycasters)
        if (r && !r->Raycast(position).empty()) return true;
    return false;
}

}  // namespace pelko
