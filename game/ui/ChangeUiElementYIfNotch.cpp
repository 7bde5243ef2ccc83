/*
 * Adds `Yoffset` to the anchored y once at start; a safe area beginning at y = 0 or a missing
 * RectTransform changes nothing.
 */
#include "game/ui/ChangeUiElementYIfNotch.h"

#include "engine/core/RectTransform.h"
#include "engine/render/Letterbox.h"

namespace pelko {

void ChangeUiElementYIfNotch::Start() {
    safeArea = eng::Screen::safeArea();
    if (safeArea.y == 0.0f) return;
    auto* rt = gameObject().GetComponent<eng::RectTransform>();
    if (!rt) return;
    glm::vec2 p = rt->AnchoredPosition();
    rt->SetAnchoredPosition({p.x, p.y + Yoffset});
}

}  // namespace pelko
