#pragma once
// A clickable widget: click handlers, interactable flag, looks per state, keyboard shortcuts.
//
// A press starts on pointer down over the button and clicks on pointer up still over it (mouse
// or touch); leaving it, or a drag of an enclosing scroll view, cancels. A button that is not
// interactable (or under a non-interactable UiGroup), disabled or inactive runs no handler.
// Handlers may hide or destroy the button's panel and remove handlers while they run.
//
// Looks: the target graphic (the UiElement on the same object unless set) is tinted per state
// and the subtree drawn at a scale, easing over colors.fadeDuration seconds of real time (a
// paused game still animates its menus).
#include <cstdint>
#include <vector>

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Color.h"
#include "engine/ui/UiElement.h"

namespace eng {

class UiButton : public Component, public UiPointerHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    struct ColorBlock {
        Color normal{1.0f, 1.0f, 1.0f, 1.0f};
        Color highlighted{1.06f, 1.06f, 1.06f, 1.0f};  // above 1: a hovered button brightens
        Color pressed{0.80f, 0.80f, 0.82f, 1.0f};
        Color disabled{0.80f, 0.80f, 0.80f, 1.0f};
        float fadeDuration = 0.08f;
    };

    UiButton();
    ~UiButton() override;

    Event<> onClick;
    ColorBlock colors;
    float highlightedScale = 1.02f;
    float pressedScale = 0.95f;
    // Opacity of the whole button (label included) while it is disabled.
    float disabledAlpha = 0.5f;
    // Escape clicks the visible back button of the topmost panel.
    bool isBackButton = false;
    // Tinted by the states; the UiElement on this object when unset.
    Handle<UiElement> targetGraphic;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Its own flag and every UiGroup above it.
    bool IsInteractable() const;

    // Runs the click handlers as a click would (nothing when not interactable or inactive).
    void Click();
    // Enter / Space on the focused button, a shortcut key: the pressed look briefly, and a click.
    void PressFromKeyboard();

    void AddShortcut(SDL_Keycode key);
    void RemoveShortcuts() { shortcuts_.clear(); }
    const std::vector<SDL_Keycode>& shortcuts() const { return shortcuts_; }
    bool HasShortcut(SDL_Keycode key) const;
    // A game-controller button that clicks it while it is in reach, as a shortcut key does.
    void AddPadShortcut(SDL_GameControllerButton button);
    const std::vector<SDL_GameControllerButton>& padShortcuts() const { return padShortcuts_; }
    bool HasPadShortcut(SDL_GameControllerButton button) const;

    State state() const;
    // Scale the subtree is drawn at (the press punch).
    float visualScale() const { return scale_; }
    // Opacity the subtree is drawn at (dimmed while disabled).
    float visualAlpha() const { return alpha_; }
    UiElement* graphic() const;
    UiCanvas* canvas() const;
    // The laid-out rectangle in logical pixels (of the graphic, else of the object).
    Rect rect() const;

    static const std::vector<UiButton*>& All();
    // Every click that reaches a button's handlers, just before them: what game records watch.
    static Event<UiButton&>& AnyClick();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool HandlesPress() const override { return true; }
    bool HandlesHover() const override { return true; }
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnPointerClick(const UiPointerEvent& e) override;
    void OnPressCancel() override;
    void OnPointerEnter() override;
    void OnPointerExit() override;

private:
    void Animate(float dt, bool instant);
    Color TargetTint(State s) const;
    float TargetScale(State s) const;

    bool interactable_ = true;
    bool hovered_ = false;
    bool pressed_ = false;
    float keyPress_ = 0.0f;  // seconds of pressed look left after a key press
    std::vector<SDL_Keycode> shortcuts_;
    std::vector<SDL_GameControllerButton> padShortcuts_;
    State shown_ = State::Normal;
    Color tintFrom_{1.0f}, tint_{1.0f};
    float scaleFrom_ = 1.0f, scale_ = 1.0f;
    float alphaFrom_ = 1.0f, alpha_ = 1.0f;
    float progress_ = 1.0f;
    bool started_ = false;
    mutable UiElement* ownGraphic_ = nullptr;  // the UiElement on this object, when looked up
    mutable std::uint64_t ownGraphicVersion_ = ~std::uint64_t{0};
};

}  // namespace eng
