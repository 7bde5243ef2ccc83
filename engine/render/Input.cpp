/*
 * Turns SDL events into input state that game code can poll or read as event lists. HandleEvent
 * sorts each event and passes pointer changes to Pointer and controller ones to HandlePad and Pad,
 * which update one shared State; injected input takes the same route. BeginFrame must run before a
 * frame's events are handled and the getters after them, because it wipes presses, releases,
 * scroll, text and lists while keeping what is held. Open controllers live apart, so resetting the
 * state does not close them. Nothing here locks, so handle events and read the results on one
 * thread.
 */
#include "engine/render/Input.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include <SDL.h>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Pointer buttons are indexed 0 left, 1 right, 2 middle, as ButtonIndex maps them.
constexpr int kButtons = 3;

// Holds two lifetimes side by side: held buttons, pointer position, fingers and device last across
// frames, while the down and up sets, event lists, scroll, text, quit and focusLost last until the
// next BeginFrame. A new per-frame field has to be cleared there too.
struct State {
    glm::vec2 pointer{0.0f};
    bool present = false;
    std::array<bool, kButtons> held{}, down{}, up{};
    glm::vec2 scroll{0.0f};
    std::vector<PointerEvent> pointerEvents;
    std::int64_t primaryFinger = -1;  // -1: no finger is the pointer
    // Ids of the fingers now touching, each listed once; the size is the touch count.
    std::vector<std::int64_t> fingers;

    // Arrays go by scancode, the key's physical place; the sets below go by keycode, which depends
    // on the layout. Keycodes are too sparse to index an array.
    std::array<bool, SDL_NUM_SCANCODES> keyHeld{}, keyDown{}, keyUp{};
    std::unordered_set<SDL_Keycode> codeHeld, codeDown, codeUp;
    std::vector<KeyEvent> keyEvents;
    std::string text;
    bool quit = false;
    bool focusLost = false;

    // Shared by the open pads together: which pad pressed a button is not kept. Releases show up
    // in padEvents, as there is no per-frame set for them.
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> padHeld{}, padDown{};
    std::vector<PadEvent> padEvents;
    // The left stick's D-pad directions now held (left, right, up, down).
    std::array<bool, 4> stick{};
    InputDevice device = InputDevice::Pointer;
};

// Open pads outlive Input::Reset (a new window keeps the pads plugged in).
struct Pads {
    // Keyed by SDL's instance id, which stays with a pad while it is connected. The map owns the
    // handles: each is closed on removal or in StopGamepads.
    std::map<SDL_JoystickID, SDL_GameController*> open;
    SDL_JoystickID last = -1;  // the pad used last
    // True only while our SDL_InitSubSystem call is outstanding, so StopGamepads balances it
    // exactly once.
    bool started = false;
};

Pads& P() {
    static Pads p;
    return p;
}

// Also turns away SDL's invalid button, -1, before it can become an array index.
bool ValidPadButton(int b) {
    return b >= 0 && b < SDL_CONTROLLER_BUTTON_MAX;
}

State& S() {
    static State s;
    return s;
}

// SDL numbers the buttons left 1, middle 2, right 3, so this is no plain subtraction: right
// becomes 1 and middle 2. Side buttons give -1, and the caller drops them.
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
// SDL_SCANCODE_UNKNOWN is refused, so a key without a scancode is tracked by its keycode alone.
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
// Stays true until BeginFrame even if the button is let go meanwhile: a click within one frame
// gives down and up both true with held false.
bool Input::GetPointerDown(int b) {
    return ValidButton(b) && S().down[b];
}
bool Input::GetPointerUp(int b) {
    return ValidButton(b) && S().up[b];
}
glm::vec2 Input::scrollDelta() {
    return S().scroll;
}
// A reference to the live list: later events extend it and BeginFrame empties it, so copy what
// must outlast the frame.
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
// Counts fresh key presses only; auto-repeats, pointer buttons and pad buttons do not reach
// codeDown.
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

bool Input::GetPadButton(SDL_GameControllerButton b) {
    return ValidPadButton(b) && S().padHeld[static_cast<std::size_t>(b)];
}
bool Input::GetPadButtonDown(SDL_GameControllerButton b) {
    return ValidPadButton(b) && S().padDown[static_cast<std::size_t>(b)];
}
const std::vector<PadEvent>& Input::padEvents() {
    return S().padEvents;
}
int Input::gamepadCount() {
    return static_cast<int>(P().open.size());
}
InputDevice Input::lastDevice() {
    return S().device;
}
void Input::SetLastDevice(InputDevice device) {
    S().device = device;
}

// Drives both motors equally on the pad used last, or on the one with the lowest instance id if
// that is not open. Strength is clamped first, so 0.5 gives 32767 of 65535 and 2.0 gives full
// power. False means no pad, a duration of zero or less, or a refusal by SDL.
bool Input::Rumble(float strength, int ms) {
    Pads& p = P();
    if (p.open.empty() || ms <= 0) return false;
    auto it = p.open.find(p.last);
    if (it == p.open.end()) it = p.open.begin();
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
    return SDL_GameControllerRumble(it->second, level, level, static_cast<Uint32>(ms)) == 0;
}

// Opens no pad itself: SDL reports those already plugged in as added events, and HandlePad opens
// them. A failure leaves started false, so a later call tries again; after a success further calls
// do nothing, whatever they pass for background.
void Input::StartGamepads(bool background) {
    Pads& p = P();
    if (p.started) return;
    if (background) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("Input: no game controllers: ") + SDL_GetError());
        return;
    }
    p.started = true;
}

// Handles must be closed while the subsystem still runs, hence the order. Held buttons are cleared
// without release events.
void Input::StopGamepads() {
    Pads& p = P();
    for (auto& [id, pad] : p.open) SDL_GameControllerClose(pad);
    p.open.clear();
    p.last = -1;
    State& s = S();
    s.padHeld.fill(false);
    s.stick.fill(false);
    if (p.started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    p.started = false;
}

// Common end point for real buttons and stick directions. A release leaves padDown set, so a quick
// tap is still seen that frame, and it does not change the last device.
void Input::Pad(const PadEvent& ev) {
    State& s = S();
    if (!ValidPadButton(ev.button)) return;
    const auto i = static_cast<std::size_t>(ev.button);
    if (ev.down) {
        s.padHeld[i] = true;
        s.padDown[i] = true;
        s.device = InputDevice::Gamepad;
    } else {
        s.padHeld[i] = false;
    }
    s.padEvents.push_back(ev);
}

void Input::HandlePad(const SDL_Event& e) {
    State& s = S();
    Pads& p = P();
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // Without our own start nobody would close the handle, so the event is ignored.
            if (!p.started) break;
            // For an added event, which is a device index; in the other controller events it is an
            // instance id. The id used as the map key must therefore be asked for after opening.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) {
                Log::Warning(std::string("Input: cannot open a game controller: ") +
                             SDL_GetError());
                break;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            // Opened already (SDL may report a pad twice at start): keep one handle.
            if (p.open.contains(id)) {
                // SDL counts opens of the same pad, so this gives back the extra reference and the
                // stored handle stays valid.
                SDL_GameControllerClose(pad);
                break;
            }
            p.open[id] = pad;
            const char* name = SDL_GameControllerName(pad);
            Log::Info(std::string("Input: game controller connected: ") + (name ? name : "?"));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = p.open.find(e.cdevice.which);
            if (it == p.open.end()) break;
            SDL_GameControllerClose(it->second);
            p.open.erase(it);
            Log::Info("Input: game controller disconnected");
            // The pad in the player's hands is gone: nothing is held any more, and the game
            // waits for them (it pauses as when the window loses focus).
            if (p.last == e.cdevice.which || p.open.empty()) {
                // Queue a release for each held button before clearing the flags, so that readers
                // of padEvents see every press end.
                for (std::size_t b = 0; b < s.padHeld.size(); ++b)
                    if (s.padHeld[b])
                        s.padEvents.push_back(
                            {static_cast<SDL_GameControllerButton>(b), false, false});
                s.padHeld.fill(false);
                s.stick.fill(false);
                // Someone playing by keyboard or pointer is not interrupted when an idle pad is
                // unplugged.
                if (s.device == InputDevice::Gamepad) {
                    s.focusLost = true;
                    s.device = InputDevice::Pointer;
                }
                p.last = -1;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (!p.open.contains(e.cbutton.which)) break;
            // Only a press makes a pad the last used, which is the one Rumble picks.
            if (e.type == SDL_CONTROLLERBUTTONDOWN) p.last = e.cbutton.which;
            Pad({static_cast<SDL_GameControllerButton>(e.cbutton.button),
                 e.type == SDL_CONTROLLERBUTTONDOWN, false});
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (!p.open.contains(e.caxis.which)) break;
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
                e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
                break;
            // Past half way is a push; back under a third lets go (no flicker at the edge).
            constexpr int kPush = 16384, kRelease = 10923;
            // Pushing right to 17000 passes kPush and presses; falling to 12000 is still above
            // kRelease and holds; 10000 lets go. Between the two limits the earlier state stands.
            const int v = e.caxis.value;
            const bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
            // SDL's y grows downwards.
            const std::size_t neg = x ? 0 : 2, pos = x ? 1 : 3;
            const SDL_GameControllerButton negButton =
                x ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_UP;
            const SDL_GameControllerButton posButton =
                x ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_DOWN;
            // Axis events come in streams, so only a change of direction state passes on. The
            // final true marks the event as coming from the stick; real buttons pass false. The
            // negative side is set first, so a flick from left to right releases left before
            // pressing right.
            auto set = [&](std::size_t dir, SDL_GameControllerButton button, bool now) {
                if (s.stick[dir] == now) return;
                s.stick[dir] = now;
                if (now) p.last = e.caxis.which;
                Pad({button, now, true});
            };
            set(neg, negButton, s.stick[neg] ? v < -kRelease : v < -kPush);
            set(pos, posButton, s.stick[pos] ? v > kRelease : v > kPush);
            break;
        }
        default:
            break;
    }
}

// Call once per frame, before the events are handled; called after them, it would erase the
// presses before anyone read them. The quit flag is cleared as well, so it has to be checked each
// frame.
void Input::BeginFrame() {
    State& s = S();
    s.padDown.fill(false);
    s.padEvents.clear();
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

// Forgets held keys, buttons and fingers without any release events.
void Input::Reset() {
    S() = State{};
}

// Every event joins the list, so multi-touch code can follow each finger by id, but only the
// primary one moves the polled pointer and its buttons.
void Input::Pointer(const PointerEvent& ev, bool inside) {
    State& s = S();
    s.pointerEvents.push_back(ev);
    if (ev.phase != PointerPhase::Up) s.device = InputDevice::Pointer;
    if (!ev.primary) return;
    s.pointer = ev.position;
    s.present = inside;
    // By now the position is already updated, so an event without a valid button still moves the
    // pointer.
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

// Takes a position already in logical units, so no letterbox is involved; the edges of the logical
// area count as inside.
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
            // Real fingers carry their own id; -1 stands for the mouse.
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
            // SDL negates the values when the system scrolls the flipped way; this undoes it.
            // Several wheel events in a frame add up: 1 and 0.5 give 1.5.
            float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            s.scroll += glm::vec2(e.wheel.preciseX, e.wheel.preciseY) * dir;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as 0..1 of the window: x 0.5 in a window 800 wide is 400.
            glm::vec2 win{e.tfinger.x * lb.windowWidth, e.tfinger.y * lb.windowHeight};
            PointerEvent ev;
            ev.position = lb.WindowToLogical(win);
            ev.id = static_cast<std::int64_t>(e.tfinger.fingerId);
            // A finger acts as the left button, so code polling button 0 works with touch
            // unchanged.
            ev.button = 0;
            if (e.type == SDL_FINGERDOWN) {
                ev.phase = PointerPhase::Down;
                if (std::find(s.fingers.begin(), s.fingers.end(), ev.id) == s.fingers.end())
                    s.fingers.push_back(ev.id);
                // The first finger down becomes the pointer. When it lifts, fingers still touching
                // are not promoted; the next one to land takes over.
                if (s.primaryFinger < 0) s.primaryFinger = ev.id;
            } else if (e.type == SDL_FINGERUP) {
                ev.phase = PointerPhase::Up;
                std::erase(s.fingers, ev.id);
            } else {
                ev.phase = PointerPhase::Move;
            }
            // Must come after a landing finger may claim the role and before a lifting one gives
            // it up; otherwise Pointer would skip that release and button 0 would stay held.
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
            // Repeats are kept in keyEvents, but stop here so that a held key counts as one press.
            if (ev.repeat) break;
            bool valid = ValidScancode(ev.scancode);
            if (ev.down) {
                s.device = InputDevice::Keyboard;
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
            // One event may carry several bytes of UTF-8, so the text is appended whole and its
            // length is not a count of characters.
            s.text += e.text.text;
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            HandlePad(e);
            break;
        case SDL_WINDOWEVENT:
            // Only presence is dropped; the last position stays readable.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) s.present = false;
            // Hidden or minimised (a browser tab put away) counts as losing focus: the game pauses.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                s.focusLost = true;
                // Keys released while another window has focus never reach us.
                s.keyHeld.fill(false);
                // These keys end quietly: neither GetKeyUp nor keyEvents reports a release, so
                // focusLost is the sign to look for.
                s.codeHeld.clear();
            }
            break;
        default:
            break;
    }
}

}  // namespace eng
