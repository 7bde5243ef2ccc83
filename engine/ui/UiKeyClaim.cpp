/*
 * Keeps one list of the claims in existence, which the constructor and destructor maintain, and
 * answers whether one of them wants a key or pad button now. The static queries walk that list and
 * stop at the first yes.
 */
#include "engine/ui/UiKeyClaim.h"

#include <algorithm>

namespace eng {
namespace {

std::vector<UiKeyClaim*>& Registry() {
    static std::vector<UiKeyClaim*> all;
    return all;
}

}  // namespace

UiKeyClaim::UiKeyClaim() {
    Registry().push_back(this);
}

UiKeyClaim::~UiKeyClaim() {
    std::erase(Registry(), this);
}

bool UiKeyClaim::Claims(SDL_Keycode key) const {
    if (!isActiveAndEnabled()) return false;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) return false;
    // Asked last, so it runs only for a listed key of an active claim. It must not create or
    // destroy claims, because Claimed may be iterating the registry.
    return !holds || holds();
}

bool UiKeyClaim::Claims(SDL_GameControllerButton button) const {
    if (!isActiveAndEnabled()) return false;
    if (std::find(padButtons.begin(), padButtons.end(), button) == padButtons.end()) return false;
    return !holds || holds();
}

bool UiKeyClaim::Claimed(SDL_GameControllerButton button) {
    const std::vector<UiKeyClaim*>& all = Registry();
    return std::any_of(all.begin(), all.end(),
                       [button](const UiKeyClaim* c) { return c->Claims(button); });
}

bool UiKeyClaim::Claimed(SDL_Keycode key) {
    const std::vector<UiKeyClaim*>& all = Registry();
    return std::any_of(all.begin(), all.end(),
                       [key](const UiKeyClaim* c) { return c->Claims(key); });
}

}  // namespace eng
