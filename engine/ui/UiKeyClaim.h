#pragma once
// Keys the play of a screen reads itself (a jump, a tap on the head). While a claim holds, the
// interface leaves its keys alone: no shortcut, no focus move, no press of the focused button,
// so a key meant for the game never presses a button that happens to have the focus. The same
// holds for the game-controller buttons it names.
#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"

namespace eng {

class UiKeyClaim : public Component {
public:
    UiKeyClaim();
    ~UiKeyClaim() override;
    UiKeyClaim(const UiKeyClaim&) = delete;
    UiKeyClaim& operator=(const UiKeyClaim&) = delete;

    std::vector<SDL_Keycode> keys;
    std::vector<SDL_GameControllerButton> padButtons;
    // When the keys mean something to the game; empty: whenever the claim is enabled.
    std::function<bool()> holds;

    bool Claims(SDL_Keycode key) const;
    bool Claims(SDL_GameControllerButton button) const;
    // Whether any live claim holds `key` (or `button`) now.
    static bool Claimed(SDL_Keycode key);
    static bool Claimed(SDL_GameControllerButton button);
};

}  // namespace eng
