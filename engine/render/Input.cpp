#include "engine/render/Input.h"

#include <algorithm>
#include <unordered_set>

namespace eng {
namespace {

constexpr int kButtons = 3;

struct State {
    glm::vec2 pointer{0.0f};
    bool present = false;
    std::array<bool, kButtons> held{}, down{}, up{};
    glm::vec2 scroll{0.0f};
    std::vector<PointerEvent> pointerEvents;
    std::int64_t primaryFinger = -1;  // -1: no finger is the pointer
    std::vector<std::int64_t> fingers;

    std::array<bool, SDL_NUM_SCANCODES> keyHeld{}, keyDown{}, keyUp{};
    std::unordered_set<SDL_Keycode> codeHeld, codeDown, codeUp;
    std::vector<KeyEvent> keyEvents;
    std::string text;
    bool quit = false;
    bool focusLost = false;
};

State& S() {
    static State s;
    return s;
}

int ButtonIndex(std::uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

bool ValidButton(int b) {
    return b >= 0 && b < kButtons;
}
bool ValidScancode(SDL_Scancode k) {
    return k > SDL_SCANCODE_UNKNOWN && k < SDL_NUM_SCANCODES;
}

}  // namespace

glm::vec2 Input::pointerPosition() {
    return S().pointer;
}
bool Input::pointerPresent() {
    return S().present;
}
bool Input::GetPointer(int b) {
    return ValidButton(b) && S().held[b];
}
bool Input::GetPointerDown(int b) {
    return ValidButton(b) && S().down[b];
}
bool Input::GetPointerUp(int b) {
    return ValidButton(b) && S().up[b];
}
glm::vec2 Input::scrollDelta() {
    return S().scroll;
}
const std::vector<PointerEvent>& Input::pointerEvents() {
    return S().pointerEvents;
}
int Input::touchCount() {
    return static_cast<int>(S().fingers.size());
}

bool Input::GetKey(SDL_Scancode k) {
    return ValidScancode(k) && S().keyHeld[k];
}
bool Input::GetKeyDown(SDL_Scancode k) {
    return ValidScancode(k) && S().keyDown[k];
}
bool Input::GetKeyUp(SDL_Scancode k) {
    return ValidScancode(k) && S().keyUp[k];
}
bool Input::GetKey(SDL_Keycode k) {
    return S().codeHeld.contains(k);
}
bool Input::GetKeyDown(SDL_Keycode k) {
    return S().codeDown.contains(k);
}
bool Input::GetKeyUp(SDL_Keycode k) {
    return S().codeUp.contains(k);
}
bool Input::anyKeyDown() {
    return !S().codeDown.empty();
}
const std::vector<KeyEvent>& Input::keyEvents() {
    return S().keyEvents;
}
const std::string& Input::inputString() {
    return S().text;
}
bool Input::quitRequested() {
    return S().quit;
}
bool Input::focusLost() {
    return S().focusLost;
}

void Input::BeginFrame() {
    State& s = S();
    s.down.fill(false);
    s.up.fill(false);
    s.scroll = {0.0f, 0.0f};
    s.pointerEvents.clear();
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.codeDown.clear();
    s.codeUp.clear();
    s.keyEvents.clear();
    s.text.clear();
    s.quit = false;
    s.focusLost = false;
}

void Input::Reset() {
    S() = State{};
}

void Input::Pointer(const PointerEvent& ev, bool inside) {
    State& s = S();
    s.pointerEvents.push_back(ev);
    if (!ev.primary) return;
    s.pointer = ev.position;
    s.present = inside;
    if (!ValidButton(ev.button)) return;
    if (ev.phase == PointerPhase::Down) {
        s.held[ev.button] = true;
        s.down[ev.button] = true;
    } else if (ev.phase == PointerPhase::Up) {
        // A release without a press (pressed before the window had focus) is still a release.
        s.held[ev.button] = false;
        s.up[ev.button] = true;
    }
}

void Input::InjectPointer(PointerPhase phase, glm::vec2 logical, int button) {
    PointerEvent ev;
    ev.phase = phase;
    ev.position = logical;
    ev.button = button;
    Pointer(ev, logical.x >= 0 && logical.x <= kLogicalWidth && logical.y >= 0 &&
                    logical.y <= kLogicalHeight);
}

void Input::HandleEvent(const SDL_Event& e, const Letterbox& lb) {
    State& s = S();
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
            s.focusLost = true;
            break;
        case SDL_QUIT:
            s.quit = true;
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Fingers arrive as finger events; their mouse copies would count twice.
            std::uint32_t which = e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which;
            if (which == SDL_TOUCH_MOUSEID) break;
            glm::vec2 win =
                e.type == SDL_MOUSEMOTION
                    ? glm::vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))
                    : glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            PointerEvent ev;
            ev.position = lb.WindowToLogical(win);
            ev.id = -1;
            if (e.type == SDL_MOUSEMOTION) {
                ev.phase = PointerPhase::Move;
            } else {
                ev.phase = e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up;
                ev.button = ButtonIndex(e.button.button);
                if (ev.button < 0) break;
            }
            Pointer(ev, lb.Covers(win));
            break;
        }
        case SDL_MOUSEWHEEL: {
            float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            s.scroll += glm::vec2(e.wheel.preciseX, e.wheel.preciseY) * dir;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            glm::vec2 win{e.tfinger.x * lb.windowWidth, e.tfinger.y * lb.windowHeight};
            PointerEvent ev;
            ev.position = lb.WindowToLogical(win);
            ev.id = static_cast<std::int64_t>(e.tfinger.fingerId);
            ev.button = 0;
            if (e.type == SDL_FINGERDOWN) {
                ev.phase = PointerPhase::Down;
                if (std::find(s.fingers.begin(), s.fingers.end(), ev.id) == s.fingers.end())
                    s.fingers.push_back(ev.id);
                if (s.primaryFinger < 0) s.primaryFinger = ev.id;
            } else if (e.type == SDL_FINGERUP) {
                ev.phase = PointerPhase::Up;
                std::erase(s.fingers, ev.id);
            } else {
                ev.phase = PointerPhase::Move;
            }
            ev.primary = ev.id == s.primaryFinger;
            if (e.type == SDL_FINGERUP && ev.primary) s.primaryFinger = -1;
            Pointer(ev, lb.Covers(win));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyEvent ev;
            ev.scancode = e.key.keysym.scancode;
            ev.key = e.key.keysym.sym;
            ev.modifiers = e.key.keysym.mod;
            ev.down = e.type == SDL_KEYDOWN;
            ev.repeat = e.key.repeat != 0;
            s.keyEvents.push_back(ev);
            if (ev.repeat) break;
            bool valid = ValidScancode(ev.scancode);
            if (ev.down) {
                if (valid) {
                    s.keyHeld[ev.scancode] = true;
                    s.keyDown[ev.scancode] = true;
                }
                s.codeHeld.insert(ev.key);
                s.codeDown.insert(ev.key);
            } else {
                if (valid) {
                    s.keyHeld[ev.scancode] = false;
                    s.keyUp[ev.scancode] = true;
                }
                s.codeHeld.erase(ev.key);
                s.codeUp.insert(ev.key);
            }
            break;
        }
        case SDL_TEXTINPUT:
            s.text += e.text.text;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) s.present = false;
            // Hidden or minimised (a browser tab put away) counts as losing focus: the game pauses.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                s.focusLost = true;
                // Keys released while another window has focus never reach us.
                s.keyHeld.fill(false);
                s.codeHeld.clear();
            }
            break;
        default:
            break;
    }
}

}  // namespace eng
