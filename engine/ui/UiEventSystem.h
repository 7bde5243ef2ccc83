#pragma once
// Routes the frame's pointer, wheel and key events to the interface.
//
// A System: its PollInput runs after the render system's (which pumps SDL into Input), so the
// interface reacts in the input phase of the frame, before fixed steps and Update, as the frame
// order wants ("poll input and run UI handlers"). The first canvas installs one when none exists
// (emplace it yourself after the RenderSystem to choose the order); canvases keep it behind a
// render system that comes later. Without a render system it ends each input frame itself.
//
// Pointer: a press goes to the first press handler at or above the topmost element hit, among
// all drawn canvases (highest sortingLayer / sortingOrder first). A move of more than
// dragThreshold pixels with a drag handler above (a scroll view) turns the press into a drag:
// the press is cancelled and will not click.
//
// Keyboard: Tab / Shift+Tab cycle the focus over the visible interactable buttons in reading
// order (top to bottom, left to right); arrows move it to the nearest button that way; Enter,
// keypad Enter and Space press the focused button; Escape clicks the back button of the topmost
// panel (or fires its canvas's onBack); a button's shortcut key clicks it while it is visible.
// A key held by a UiKeyClaim (the play reads it) is left alone entirely.
//
// Game controller: a button's pad shortcut clicks it while it is in reach; otherwise the D-pad
// (and the left stick) moves the focus, A presses the focused button (the first press with no
// ring shown only shows it), B goes back as Escape does. A pad button held by a UiKeyClaim is
// left alone as a key is.
// The focus ring shows after keyboard or pad use and hides when the mouse moves.
#include <SDL_events.h>
#include <SDL_keycode.h>

#include <cstdint>
#include <map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/render/Color.h"
#include "engine/render/Input.h"

namespace eng {

class UiButton;
class UiCanvas;
class UiElement;

class UiEventSystem : public System {
public:
    UiEventSystem();
    ~UiEventSystem() override;
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    static UiEventSystem* Current() { return current_; }
    // The current one, or a new one owned by the engine.
    static UiEventSystem& Install(Engine& engine);

    float dragThreshold = 8.0f;
    Color focusRingColor{1.0f, 0.80f, 0.25f, 1.0f};
    float focusRingWidth = 3.0f;

    void PollInput() override;
    void Render() override;
    void SceneCleared() override;

    // Events handed to Input at the start of the next PollInput, after the platform's pump: for
    // tests and automation, with or without a render system.
    void SimulatePointer(PointerPhase phase, glm::vec2 logical);
    void SimulateTap(glm::vec2 logical);
    void SimulateKey(SDL_Keycode key, std::uint16_t modifiers = 0);  // down, then up
    void SimulateWheel(glm::vec2 delta);
    void SimulateFocusLost();  // the window loses the keyboard focus

    // Keyboard focus.
    UiButton* focused() const { return focus_.Get(); }
    void SetFocus(UiButton* button);
    bool focusVisible() const { return focusVisible_ && focus_.Get() != nullptr; }
    // Visible interactable buttons in reading order.
    std::vector<UiButton*> NavigableButtons() const;
    bool IsNavigable(const UiButton& b) const;
    // Escape's action; true when something took it.
    bool Back();

    // Whether the pointer `id` (-1 the mouse) is pressed on or dragging something.
    bool IsPointerBusy(std::int64_t id = -1) const { return pointers_.contains(id); }

    // Moves the system behind a render system added after it (a canvas calls this outside the
    // systems' loop).
    void KeepAfterRenderer(Engine& engine);

private:
    struct PointerState {
        Handle<Component> press;
        Handle<Component> drag;
        glm::vec2 pressPosition{0.0f};
        glm::vec2 last{0.0f};
        bool dragging = false;
        bool eligibleForClick = false;
    };

    void InjectPending();
    void Pointer(const PointerEvent& e);
    void Hover();
    void Wheel();
    void Keys();
    bool Shortcut(SDL_Keycode key);
    void Pads();
    bool PadShortcut(SDL_GameControllerButton button);
    void Confirm();  // Enter or A
    void MoveFocus(glm::vec2 direction);
    void CycleFocus(bool backwards);
    void Focus(UiButton* b);

    std::map<std::int64_t, PointerState> pointers_;
    Handle<Component> hover_;
    bool mouseLast_ = false;
    Handle<UiButton> focus_;
    bool focusVisible_ = false;
    std::vector<PointerEvent> pendingPointers_;
    std::vector<SDL_Event> pendingEvents_;
    const void* seenRenderer_ = nullptr;
    UiEventSystem* previous_ = nullptr;
    static inline UiEventSystem* current_ = nullptr;
};

}  // namespace eng
