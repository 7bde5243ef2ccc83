#pragma once
// Pointer and keyboard state of the current frame, filled by the render system's event pump
// (RenderSystem::PollInput) and read anywhere through static accessors.
//
// The pointer is the mouse or the first finger touching the screen; its position is in logical
// pixels (origin bottom-left, y up, see Letterbox.h). "Down" and "Up" hold for the one frame in
// which the press or release happened; both may hold in the same frame for a quick tap. Every
// pointer and key event of the frame is also kept in order, for widgets that need press, drag
// and release in sequence. Touch is not doubled by SDL's mouse emulation: emulated mouse events
// are ignored and fingers are read directly.
//
// Game controllers come through SDL's game-controller API, so every pad reads with the same
// buttons (A at the bottom of the face buttons, B on the right, X on the left, Y at the top).
// Pads are opened when they are plugged in and closed when they are pulled out, at any moment.
// The left stick also moves as the D-pad does (pushed past half way; a press of that
// direction). Pulling out the pad that was in use counts as losing focus: the game pauses.
//
// The device used last (a key, a pointer press or move, a pad button or the stick) is what the
// on-screen hints follow.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL_events.h>
#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <glm/vec2.hpp>

#include "engine/render/Letterbox.h"

namespace eng {

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Move;
    glm::vec2 position{0.0f};  // logical pixels, y up
    int button = 0;            // 0 primary (left / touch), 1 secondary (right), 2 middle
    std::int64_t id = -1;      // -1 the mouse, else the finger id
    bool primary = true;       // the mouse or the first finger down: drives the pointer state
};

struct KeyEvent {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode key = SDLK_UNKNOWN;
    std::uint16_t modifiers = 0;  // SDL_Keymod bits
    bool down = true;
    bool repeat = false;  // an auto-repeat of a held key
};

struct PadEvent {
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    bool down = true;
    bool fromStick = false;  // the left stick pushed (or let go) in a D-pad direction
};

enum class InputDevice { Pointer, Keyboard, Gamepad };

class Input {
public:
    // Pointer (mouse or the first finger).
    static glm::vec2 pointerPosition();
    static bool pointerPresent();                // over the logical screen, not in a bar
    static bool GetPointer(int button = 0);      // held now
    static bool GetPointerDown(int button = 0);  // pressed this frame
    static bool GetPointerUp(int button = 0);    // released this frame
    static glm::vec2 scrollDelta();              // wheel, this frame (y up is away from user)
    static const std::vector<PointerEvent>& pointerEvents();
    static int touchCount();  // fingers on the screen

    // Keyboard, by physical key (scancode) or by layout key (keycode). Repeats are not presses.
    static bool GetKey(SDL_Scancode key);
    static bool GetKeyDown(SDL_Scancode key);
    static bool GetKeyUp(SDL_Scancode key);
    static bool GetKey(SDL_Keycode key);
    static bool GetKeyDown(SDL_Keycode key);
    static bool GetKeyUp(SDL_Keycode key);
    static bool anyKeyDown();
    static const std::vector<KeyEvent>& keyEvents();
    static const std::string& inputString();  // UTF-8 text typed this frame

    // Game controllers: buttons of every connected pad together.
    static bool GetPadButton(SDL_GameControllerButton button);
    static bool GetPadButtonDown(SDL_GameControllerButton button);
    static const std::vector<PadEvent>& padEvents();
    static int gamepadCount();
    // Shakes the pad in use (or any, when none was used) for `ms`; `strength` 0..1. False when
    // no pad can rumble.
    static bool Rumble(float strength, int ms);

    static InputDevice lastDevice();
    static void SetLastDevice(InputDevice device);

    static bool quitRequested();  // the window was closed this frame
    // The window lost the keyboard focus (or the app went to the background) this frame.
    static bool focusLost();

    // Engine side.
    static void BeginFrame();  // forgets this-frame events, keeps what is held
    // Feeds one SDL event; `letterbox` maps window pixels, `window` its size in window pixels.
    static void HandleEvent(const SDL_Event& e, const Letterbox& letterbox);
    static void Reset();  // nothing held, nothing happened
    // Opens SDL's game-controller part (pads already plugged in arrive as added events).
    // `background`: pads are read while no window has the focus (a headless run).
    static void StartGamepads(bool background);
    static void StopGamepads();  // closes every pad

    // Test side: a pointer event at a logical position, as if it had come from the mouse.
    static void InjectPointer(PointerPhase phase, glm::vec2 logical, int button = 0);

private:
    static void Pointer(const PointerEvent& ev, bool inside);
    static void Pad(const PadEvent& ev);
    static void HandlePad(const SDL_Event& e);
};

}  // namespace eng
