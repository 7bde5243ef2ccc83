#pragma once
// What the screen shows, as text a screen reader can read, and a way to press what it lists.
//
// Once a frame, after the interface is laid out, the system walks the drawn canvases: the
// visible texts of the screen on top (not under a button, not covered by a pop-up, inside their
// scroll view's viewport) and the buttons the keyboard can reach, each with an id, a label and
// its rectangle. When that differs from the last snapshot it hands out a JSON snapshot:
//
//   {"screen":[540,960],"window":[w,h],"language":"Georgian",
//    "items":[{"id":"…","kind":"text"|"timer"|"button","text":"…",
//              "rect":[x,y,w,h],"win":[x,y,w,h],"focused":false}]}
//
// `rect` is in logical pixels with the origin top-left and y down (as a page lays things out);
// `win` the same box in window pixels through the letterbox (`window` the window's size). A change
// of what is said goes out at once; a change of places only (a panel sliding in) at most every few
// frames, so a moving screen does not flood the page. Press(id) presses a listed button at the next
// input phase, as Enter on a focused button would.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Affine2.h"
#include "engine/render/Letterbox.h"

namespace eng {

class UiButton;

// How a widget reads out; put it on the object of a text or a button.
class UiAccessible : public Component {
public:
    enum class Role {
        Text,    // read as it stands
        Timer,   // a count: read only at `announceAtOrBelow` and under
        Hidden,  // decoration: never read
    };
    Role role = Role::Text;
    // Read instead of the widget's own text (an icon button's name): `label` as it stands, or
    // else the translation of `phrase` in the current language.
    std::string label;
    std::string phrase;
    std::string afterPhrase;  // said after the phrase's translation (a page's number)
    int announceAtOrBelow = 5;
};

struct AccessibleItem {
    enum class Kind { Text, Timer, Button };
    std::string id;  // the object's path from its canvas; stable while the screen stays
    Kind kind = Kind::Text;
    std::string text;
    Rect rect;  // logical pixels, origin top-left, y down
    bool focused = false;
    Handle<UiButton> button;  // the button listed, for Press
};

class Accessibility : public System {
public:
    Accessibility();
    ~Accessibility() override;
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;

    static Accessibility* Current() { return current_; }

    // Told the JSON of every changed snapshot (from Render).
    std::function<void(const std::string& json)> onChange;
    // Maps logical rectangles to window pixels; the identity when unset.
    std::function<Letterbox()> letterbox;
    // Frames a change of places only waits behind the last snapshot.
    int placeChangeFrames = 12;

    // What the screen shows now, in reading order (texts and buttons top to bottom).
    std::vector<AccessibleItem> Collect() const;
    // The JSON of a list of items.
    std::string ToJson(const std::vector<AccessibleItem>& items) const;
    // The JSON of the present screen when it differs from the last one handed out.
    std::optional<std::string> Poll();
    // The last snapshot handed out ("" before the first).
    const std::string& last() const { return lastJson_; }

    // Presses the listed button `id` at the next input phase; false when the last snapshot
    // does not list it.
    bool Press(std::string_view id);

    void PollInput() override;
    void Render() override;
    void SceneCleared() override;

private:
    std::vector<AccessibleItem> lastItems_;
    std::string lastJson_;
    std::vector<Handle<UiButton>> pending_;
    long framesSince_ = 0;
    Accessibility* previous_ = nullptr;
    static inline Accessibility* current_ = nullptr;
};

}  // namespace eng
