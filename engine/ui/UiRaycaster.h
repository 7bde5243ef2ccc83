#pragma once
// Pointer hit-testing of one canvas (it sits on the canvas object).
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"

namespace eng {

class UiCanvas;
class UiElement;

class UiRaycaster : public Component {
public:
    // The elements under a logical point, topmost first: active, enabled, raycastTarget
    // elements whose rectangle holds the point, inside every scroll view that clips them.
    // Empty while the canvas or this raycaster is not drawn / enabled.
    std::vector<UiElement*> Raycast(glm::vec2 logicalPos) const;
    // The same, optionally ignoring scroll-view clipping (keyboard reachability).
    std::vector<UiElement*> Raycast(glm::vec2 logicalPos, bool ignoreClipping) const;

    UiCanvas* canvas() const;
};

// Whether any drawn canvas has an element under the point.
bool IsPointerOverUi(glm::vec2 logicalPos);
// Whether one of these raycasters, asked in order, reports a hit.
bool IsPointerOverUi(glm::vec2 logicalPos, std::span<UiRaycaster* const> raycasters);
// Every drawn canvas's hits, the topmost canvas first, each canvas topmost element first.
std::vector<UiElement*> RaycastAll(glm::vec2 logicalPos, bool ignoreClipping = false);

}  // namespace eng
