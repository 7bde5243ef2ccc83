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
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL_events.h>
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

    static bool quitRequested();  // the window was closed this frame
    // The window lost the keyboard focus (or the app went to the background) this frame.
    static bool focusLost();

    // Engine side.
    static void BeginFrame();  // forgets this-frame events, keeps what is held
    // Feeds one SDL event; `letterbox` maps window pixels, `window` its size in window pixels.
    static void HandleEvent(const SDL_Event& e, const Letterbox& letterbox);
    static void Reset();  // nothing held, nothing happened

    // Test side: a pointer event at a logical position, as if it had come from the mouse.
    static void InjectPointer(PointerPhase phase, glm::vec2 logical, int button = 0);

private:
    static void Pointer(const PointerEvent& ev, bool inside);
};

}  // namespace eng
