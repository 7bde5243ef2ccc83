/*
 * Keeps a button's input flags, works out its state from them and eases its tint, scale and
 * opacity towards the look of that state. Pointer callbacks and key presses set hovered_, pressed_
 * and keyPress_; state ranks them, and Animate, run from Update, follows the result. Pointer and
 * keyboard clicks both end in Click, which checks again that the button may act. Live buttons are
 * also kept in one shared list.
 */
#include "engine/ui/UiButton.h"

#include <algorithm>

#include "engine/core/Easing.h"
#include "engine/core/Time.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiLayout.h"

namespace eng {
namespace {

std::vector<UiButton*>& Registry() {
    static std::vector<UiButton*> all;
    return all;
}

// Seconds. Longer than the default fade of 0.08, so the pressed look is fully reached before it
// lets go.
constexpr float kKeyPressLook = 0.12f;

}  // namespace

UiButton::UiButton() {
    Registry().push_back(this);
}
UiButton::~UiButton() {
    std::erase(Registry(), this);
}

// This is the live list, which changes when a button is created or destroyed; a loop that may
// cause either needs a copy.
const std::vector<UiButton*>& UiButton::All() {
    return Registry();
}

UiElement* UiButton::graphic() const {
    if (UiElement* g = targetGraphic.Get()) return g;
    // Looked up again only when the object's components change or the one found is going.
    const GameObject& o = gameObject();
    // A null result is remembered too, so an object without a UiElement is not searched again
    // until its components change.
    if (ownGraphicVersion_ != o.ComponentsVersion() ||
        (ownGraphic_ && ownGraphic_->IsDestroyed())) {
        ownGraphic_ = GetComponent<UiElement>();
        ownGraphicVersion_ = o.ComponentsVersion();
    }
    return ownGraphic_;
}

UiCanvas* UiButton::canvas() const {
    return gameObject().GetComponentInParent<UiCanvas>();
}

Rect UiButton::rect() const {
    if (UiElement* g = graphic()) return g->rect();
    return TransformRect(UiWorldMatrix(gameObject()), UiLayout::LocalRect(gameObject()));
}

void UiButton::SetInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    // Drops a press in progress, so the button does not come back looking pressed. hovered_ stays,
    // as the pointer may still be over it.
    if (!on) {
        pressed_ = false;
        keyPress_ = 0.0f;
    }
}

// Starts from the groups that block, passing over disabled and interactable ones, and looks for
// each among the button's ancestors. The walk begins at the button's own object, so a group there
// blocks it as well.
bool UiButton::IsInteractable() const {
    if (!interactable_) return false;
    for (const UiGroup* g : UiGroup::All()) {
        if (!g->enabled() || g->interactable) continue;
        for (const GameObject* o = &gameObject(); o; o = o->Parent())
            if (o == &g->gameObject()) return false;
    }
    return true;
}

Event<UiButton&>& UiButton::AnyClick() {
    static Event<UiButton&> clicks;
    return clicks;
}

void UiButton::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // Watchers run before onClick can change anything. No member is touched after onClick, because
    // a handler may destroy the button.
    AnyClick().Invoke(*this);
    onClick.Invoke();
}

void UiButton::PressFromKeyboard() {
    // Click makes the same check, but without it here a blocked button would be given keyPress_.
    // The look is set before Click since the button may be gone afterwards.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    keyPress_ = kKeyPressLook;
    Click();
}

void UiButton::AddShortcut(SDL_Keycode key) {
    if (!HasShortcut(key)) shortcuts_.push_back(key);
}

bool UiButton::HasShortcut(SDL_Keycode key) const {
    return std::find(shortcuts_.begin(), shortcuts_.end(), key) != shortcuts_.end();
}

void UiButton::AddPadShortcut(SDL_GameControllerButton button) {
    if (!HasPadShortcut(button)) padShortcuts_.push_back(button);
}

bool UiButton::HasPadShortcut(SDL_GameControllerButton button) const {
    return std::find(padShortcuts_.begin(), padShortcuts_.end(), button) != padShortcuts_.end();
}

// The order is the ranking: a blocked button looks disabled even while held, and a held one looks
// pressed even while hovered.
UiButton::State UiButton::state() const {
    if (!enabled() || !IsInteractable()) return State::Disabled;
    if (pressed_ || keyPress_ > 0.0f) return State::Pressed;
    if (hovered_) return State::Highlighted;
    return State::Normal;
}

Color UiButton::TargetTint(State s) const {
    switch (s) {
        case State::Highlighted:
            return colors.highlighted;
        case State::Pressed:
            return colors.pressed;
        case State::Disabled:
            return colors.disabled;
        case State::Normal:
            break;
    }
    return colors.normal;
}

float UiButton::TargetScale(State s) const {
    switch (s) {
        case State::Highlighted:
            return highlightedScale;
        case State::Pressed:
            return pressedScale;
        default:
            return 1.0f;
    }
}

void UiButton::Animate(float dt, bool instant) {
    const State s = state();
    if (s != shown_ || instant) {
        shown_ = s;
        // Starts from the values shown now, so a change of state in the middle of a fade goes on
        // without a jump.
        tintFrom_ = tint_;
        scaleFrom_ = scale_;
        alphaFrom_ = alpha_;
        progress_ = instant ? 1.0f : 0.0f;
    }
    // The floor avoids dividing by zero when fadeDuration is 0. With 0.08 and frames of 0.016
    // seconds, progress_ grows by 0.2 and the fade takes five frames.
    const float duration = std::max(colors.fadeDuration, 1e-4f);
    progress_ = std::min(1.0f, progress_ + dt / duration);
    const Color to = TargetTint(s);
    tint_ = tintFrom_ + (to - tintFrom_) * EaseValue(Ease::OutQuad, progress_);
    // Letting go overshoots a little: the punch of a released button.
    const Ease scaleEase = s == State::Pressed ? Ease::OutQuad : Ease::OutBack;
    scale_ = scaleFrom_ + (TargetScale(s) - scaleFrom_) * EaseValue(scaleEase, progress_);
    const float alphaTo = s == State::Disabled ? disabledAlpha : 1.0f;
    alpha_ = alphaFrom_ + (alphaTo - alphaFrom_) * EaseValue(Ease::OutQuad, progress_);
    // Ends exactly on the targets. They are read anew on each call, so colours edited after the
    // fade show at the next one.
    if (progress_ >= 1.0f) {
        tint_ = to;
        scale_ = TargetScale(s);
        alpha_ = alphaTo;
    }
    if (UiElement* g = graphic()) g->SetTint(tint_);
}

void UiButton::OnEnable() {
    hovered_ = pressed_ = false;
    keyPress_ = 0.0f;
    // Takes on the present state's look at once, without fading from whatever was shown before.
    Animate(0.0f, true);
}

void UiButton::OnDisable() {
    hovered_ = pressed_ = false;
    keyPress_ = 0.0f;
    if (gameObject().activeInHierarchy()) {
        // The component alone is off: the object still shows, with the disabled look.
        tint_ = colors.disabled;
        scale_ = 1.0f;
        alpha_ = disabledAlpha;
        shown_ = State::Disabled;
        if (UiElement* g = graphic()) g->SetTint(tint_);
    } else {
        // The object itself is going out of view, so the graphic gets its normal tint back instead
        // of keeping a pressed or disabled one.
        tint_ = colors.normal;
        scale_ = 1.0f;
        alpha_ = 1.0f;
        shown_ = State::Normal;
        if (UiElement* g = graphic()) g->SetTint(tint_);
    }
}

void UiButton::Update() {
    const float dt = Time::UnscaledDeltaTime();
    // Counted down before Animate, which sees the new value: at 0.05 seconds a frame, 0.12 falls
    // to 0.07, 0.02 and 0, and the third update releases the look.
    if (keyPress_ > 0.0f) keyPress_ = std::max(0.0f, keyPress_ - dt);
    // The first update is instant, so colours or flags set after OnEnable do not fade in.
    Animate(dt, !started_);
    started_ = true;
}

void UiButton::OnPointerDown(const UiPointerEvent& /*e*/) {
    if (!IsInteractable()) return;
    pressed_ = true;
}

// Clears the press without checking IsInteractable, so it cannot stick if the button was blocked
// while held.
void UiButton::OnPointerUp(const UiPointerEvent& /*e*/) {
    pressed_ = false;
}

void UiButton::OnPointerClick(const UiPointerEvent& /*e*/) {
    Click();
}

void UiButton::OnPressCancel() {
    pressed_ = false;
}

// Recorded even while blocked, so the highlight shows as soon as the button becomes interactable
// under a resting pointer.
void UiButton::OnPointerEnter() {
    hovered_ = true;
}

void UiButton::OnPointerExit() {
    hovered_ = false;
}

}  // namespace eng
