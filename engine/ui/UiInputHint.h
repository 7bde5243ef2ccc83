#pragma once
// Shows the hint for the input the player used last: a key cap after the keyboard, a pad's
// button after a controller, none (or its own) after the mouse or a finger. Each handle names a
// child object drawn as that hint; one object may stand for several devices (the numbers on the
// boss answers serve the mouse and the keyboard alike). Objects named by none of the current
// device's handles are hidden.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Input.h"

namespace eng {

class UiInputHint : public Component {
public:
    Handle<GameObject> pointer;
    Handle<GameObject> keyboard;
    Handle<GameObject> gamepad;

    // At once when shown: a panel never shows the last device's hint for a frame.
    void OnEnable() override { Apply(true); }
    void Update() override { Apply(false); }
    InputDevice shown() const { return shown_; }

private:
    void Apply(bool always);

    InputDevice shown_ = InputDevice::Pointer;
    bool applied_ = false;  // to handles set (they may be set after the component is added)
};

}  // namespace eng
