/*
 * Shows the one hint object that fits the last used device, skipping frames where nothing changed,
 * but retrying until some handle is set.
 */
#include "engine/ui/UiInputHint.h"

namespace eng {

void UiInputHint::Apply(bool always) {
    const InputDevice now = Input::lastDevice();
    if (!always && applied_ && now == shown_) return;
    shown_ = now;
    applied_ = pointer || keyboard || gamepad;
    const Handle<GameObject>& current = now == InputDevice::Keyboard  ? keyboard
                                        : now == InputDevice::Gamepad ? gamepad
                                                                      : pointer;
    // Compares objects, not slots, so one object shared by two devices gets the same answer twice.
    for (const Handle<GameObject>* h : {&pointer, &keyboard, &gamepad})
        if (GameObject* o = h->Get()) o->SetActive(o == current.Get());
}

}  // namespace eng
