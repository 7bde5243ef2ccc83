#pragma once
// Raw press notifications of an element, with the pointer position in logical pixels: down
// when a press starts over it, up when that press ends (wherever), click when it ends over it
// without having turned into a drag.
#include <glm/vec2.hpp>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiElement.h"

namespace eng {

class UiPressEvents : public Component, public UiPointerHandler {
public:
    Event<glm::vec2> onPointerDown;
    Event<glm::vec2> onPointerUp;
    Event<glm::vec2> onPointerClick;

    bool HandlesPress() const override { return true; }
    void OnPointerDown(const UiPointerEvent& e) override { onPointerDown.Invoke(e.position); }
    void OnPointerUp(const UiPointerEvent& e) override { onPointerUp.Invoke(e.position); }
    void OnPointerClick(const UiPointerEvent& e) override { onPointerClick.Invoke(e.position); }
};

}  // namespace eng
