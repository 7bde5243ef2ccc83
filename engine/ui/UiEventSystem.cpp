/*
 * Turns the input gathered for one frame into calls on widgets. PollInput hands simulated events
 * to Input, lays canvases out when there is something to route, then handles pointers, wheel,
 * hover, keys and pads in that order. For the pointer, a raycast picks the topmost element and a
 * climb through its parents finds a component that wants the event; it is kept in a Handle because
 * a callback may remove it. Keyboard and pad share one focused button and one flag for its ring,
 * and the presses they make depend on IsNavigable.
 */
#include "engine/ui/UiEventSystem.h"

#include <algorithm>
#include <cmath>

#include <SDL_keyboard.h>

#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiKeyClaim.h"
#include "engine/ui/UiRaycaster.h"
#include "engine/ui/UiScrollView.h"

namespace eng {
namespace {

using Want = bool (*)(const UiPointerHandler&);
bool WantsPress(const UiPointerHandler& h) {
    return h.HandlesPress();
}
bool WantsDrag(const UiPointerHandler& h) {
    return h.HandlesDrag();
}
bool WantsScroll(const UiPointerHandler& h) {
    return h.HandlesScroll();
}
bool WantsHover(const UiPointerHandler& h) {
    return h.HandlesHover();
}

// The first live handler at or above a hit element, up to its canvas.
Component* FindHandler(UiElement* hit, Want want) {
    if (!hit) return nullptr;
    for (GameObject* o = &hit->gameObject(); o; o = o->Parent()) {
        // On one object the component listed first wins. A disabled handler is passed over, which
        // lets one further up take the event instead.
        for (const auto& c : o->Components()) {
            if (!c->isActiveAndEnabled()) continue;
            auto* h = dynamic_cast<UiPointerHandler*>(c.get());
            if (h && want(*h)) return c.get();
        }
        // The break comes after the canvas object's own components were tried, so a handler
        // sitting beside the UiCanvas still counts, but nothing above it does.
        if (o->GetComponent<UiCanvas>()) break;
    }
    return nullptr;
}

// Only the front hit is considered. An element with no willing handler above it therefore hides
// the handlers that lie beneath it on screen.
Component* TopHandler(glm::vec2 p, Want want) {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : FindHandler(hits.front(), want);
}

// Handles store a Component because UiPointerHandler is not one; the cast recovers the handler
// side. Gives null for an empty handle, a vanished component or a disabled one, so call it again
// after each callback.
UiPointerHandler* Live(const Handle<Component>& h) {
    Component* c = h.Get();
    if (!c || !c->isActiveAndEnabled()) return nullptr;
    return dynamic_cast<UiPointerHandler*>(c);
}

// An object counts as under itself.
bool IsUnder(const GameObject& obj, const GameObject& ancestor) {
    for (const GameObject* o = &obj; o; o = o->Parent())
        if (o == &ancestor) return true;
    return false;
}

// Multiplies the alpha of elements and enabled groups from the object up to and including its
// canvas: an element at 0.5 in a group at 0.4 gives 0.2. A disabled group has no effect.
float SubtreeAlpha(const GameObject& obj) {
    float a = 1.0f;
    for (const GameObject* o = &obj; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (auto* e = dynamic_cast<UiElement*>(c.get())) a *= e->alpha();
            if (auto* g = dynamic_cast<UiGroup*>(c.get()); g && g->enabled()) a *= g->alpha;
        }
        if (o->GetComponent<UiCanvas>()) break;
    }
    return a;
}

// Walks parents before children, which matches the drawing order, so the last entry in `out` is
// the one drawn last. An inactive object drops its whole subtree. A nested canvas is skipped,
// keeping each button with the nearest canvas above it.
void CollectBackButtons(const GameObject& obj, bool root, std::vector<UiButton*>& out) {
    if (!obj.activeSelf()) return;
    if (!root && obj.GetComponent<UiCanvas>()) return;
    if (auto* b = obj.GetComponent<UiButton>(); b && b->isBackButton) out.push_back(b);
    for (Transform* t : obj.transform().Children()) CollectBackButtons(t->gameObject(), false, out);
}

UiPointerEvent Make(const PointerEvent& e, glm::vec2 pressPos, glm::vec2 last) {
    UiPointerEvent u;
    u.position = e.position;
    u.pressPosition = pressPos;
    // Movement since the previous event: from (10, 20) to (13, 18) gives (3, -2).
    u.delta = e.position - last;
    u.pointerId = e.id;
    u.button = e.button;
    return u;
}

}  // namespace

// The initialiser saves the current system before the body replaces it, so that the destructor can
// put it back.
UiEventSystem::UiEventSystem() : previous_(current_) {
    current_ = this;
}

UiEventSystem::~UiEventSystem() {
    // A system that is no longer the current one leaves current_ alone.
    if (current_ == this) current_ = previous_;
}

UiEventSystem& UiEventSystem::Install(Engine& engine) {
    if (current_) return *current_;
    return engine.EmplaceSystem<UiEventSystem>();
}

void UiEventSystem::KeepAfterRenderer(Engine& engine) {
    const void* rs = RenderSystem::Current();
    // The renderer's address is remembered, so the system is re-added once for each new renderer
    // and repeated calls return here.
    if (!rs || rs == seenRenderer_) return;
    seenRenderer_ = rs;
    engine.RemoveSystem(this);
    engine.AddSystem(this);
}

void UiEventSystem::SimulatePointer(PointerPhase phase, glm::vec2 logical) {
    PointerEvent e;
    e.phase = phase;
    e.position = logical;
    pendingPointers_.push_back(e);
}

// Both phases arrive in the same frame, in this order; Pointer needs the Down first, as an Up
// without a stored press is ignored.
void UiEventSystem::SimulateTap(glm::vec2 logical) {
    SimulatePointer(PointerPhase::Down, logical);
    SimulatePointer(PointerPhase::Up, logical);
}

// The event starts zeroed, leaving its repeat count at 0. One event object serves for both halves,
// since each push_back stores a copy.
void UiEventSystem::SimulateKey(SDL_Keycode key, std::uint16_t modifiers) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = modifiers;
    pendingEvents_.push_back(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    pendingEvents_.push_back(e);
}

void UiEventSystem::SimulateFocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    pendingEvents_.push_back(e);
}

void UiEventSystem::SimulateWheel(glm::vec2 delta) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseX = delta.x;
    e.wheel.preciseY = delta.y;
    // The whole-number fields drop the fraction: a delta of 0.5 gives preciseY 0.5 but y 0.
    e.wheel.x = static_cast<Sint32>(delta.x);
    e.wheel.y = static_cast<Sint32>(delta.y);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    pendingEvents_.push_back(e);
}

void UiEventSystem::InjectPending() {
    // Both queues are emptied before delivery, so anything queued meanwhile waits for the next
    // call. Pointers go in ahead of the other events, whatever order they were queued in.
    auto pointers = std::move(pendingPointers_);
    auto events = std::move(pendingEvents_);
    pendingPointers_.clear();
    pendingEvents_.clear();
    for (const PointerEvent& p : pointers) Input::InjectPointer(p.phase, p.position, p.button);
    for (const SDL_Event& e : events) Input::HandleEvent(e, Letterbox{});
}

void UiEventSystem::PollInput() {
    // Must come before the routing test below, or simulated input would not count as something to
    // route.
    InjectPending();
    // Input goes to the layout the last frame ended with, which is what is on screen. Only a
    // frame with something to route lays out again first, for what changed since (between
    // frames, at the end of the last one), and so does a canvas never laid out.
    const bool routing = !Input::pointerEvents().empty() || !Input::keyEvents().empty() ||
                         !Input::padEvents().empty() || Input::scrollDelta() != glm::vec2(0.0f) ||
                         focus_.Get();
    // Walks a copy, as layout may change the list of canvases.
    for (UiCanvas* c : std::vector<UiCanvas*>(UiCanvas::All())) {
        c->SyncDrawable();
        if (c->drawn() && (routing || c->laidOutFrame() < 0)) c->LayoutNow();
    }
    // Done after layout because IsNavigable reads rectangles. A button that was hidden, disabled
    // or covered since the last frame loses the focus before a key can reach it.
    if (UiButton* f = focus_.Get(); f && !IsNavigable(*f)) focus_.Reset();

    const std::vector<PointerEvent> events = Input::pointerEvents();
    // Pointers go first: they set mouseLast_, which Hover reads, and a press hides the focus ring
    // before Keys and Pads look at it.
    for (const PointerEvent& e : events) Pointer(e);
    Wheel();
    Hover();
    Keys();
    Pads();
}

void UiEventSystem::Render() {
    // A canvas the renderer did not draw this frame is laid out here, so that the frame ends
    // laid out whether it drew or not.
    for (UiCanvas* c : std::vector<UiCanvas*>(UiCanvas::All()))
        if (c->drawn() && c->drawnFrame() != Time::FrameCount()) c->LayoutNow();
    // Nobody else starts the next input frame: without this, events would repeat.
    if (!RenderSystem::Current()) Input::BeginFrame();
}

// Forgets presses and drags without sending a cancel or an end. This can happen inside a callback,
// in the middle of Pointer.
void UiEventSystem::SceneCleared() {
    pointers_.clear();
    hover_.Reset();
    focus_.Reset();
}

void UiEventSystem::Pointer(const PointerEvent& e) {
    mouseLast_ = e.id == -1;
    switch (e.phase) {
        case PointerPhase::Down: {
            if (e.button != 0) return;
            focusVisible_ = false;
            if (auto it = pointers_.find(e.id); it != pointers_.end()) {
                // A press whose release we never saw: end it quietly.
                PointerState old = it->second;
                // The old entry is copied and erased before the callbacks, which may themselves
                // change pointers_.
                pointers_.erase(it);
                if (auto* h = Live(old.press)) h->OnPressCancel();
                if (auto* d = Live(old.drag); d && old.dragging)
                    d->OnEndDrag(Make(e, old.pressPosition, old.last));
            }
            PointerState st;
            st.pressPosition = st.last = e.position;
            st.eligibleForClick = true;
            // One raycast serves both searches, yet they can end on different components: on a
            // button inside a scroll view, the button gets the press and the view gets the drag.
            auto hits = RaycastAll(e.position);
            if (!hits.empty()) {
                st.press = FindHandler(hits.front(), WantsPress);
                st.drag = FindHandler(hits.front(), WantsDrag);
            }
            // Stored before OnPointerDown, so IsPointerBusy already holds inside the handler and a
            // scene cleared there removes the entry.
            pointers_[e.id] = st;
            if (auto* h = Live(st.press)) h->OnPointerDown(Make(e, e.position, e.position));
            return;
        }
        case PointerPhase::Move: {
            if (e.id == -1) focusVisible_ = false;  // the mouse took over from the keyboard
            auto it = pointers_.find(e.id);
            if (it == pointers_.end()) return;
            PointerState& st = it->second;
            // Built before st.last is overwritten; afterwards the delta would be zero.
            const UiPointerEvent ev = Make(e, st.pressPosition, st.last);
            st.last = e.position;
            // Distance is measured from the press point, so slow movement adds up. With a
            // threshold of 8, a press at (100, 100) is still a press at (104, 103), 5 pixels away,
            // and becomes a drag at (106, 108), 10 away.
            if (!st.dragging && Live(st.drag) &&
                glm::length(e.position - st.pressPosition) >= dragThreshold) {
                st.dragging = true;
                Handle<Component> press = st.press;
                // A press that was already cancelled because the pointer left it must not be
                // cancelled a second time.
                const bool wasEligible = st.eligibleForClick;
                st.eligibleForClick = false;
                if (auto* h = Live(press); h && wasEligible) h->OnPressCancel();
                if (auto* d = Live(st.drag)) d->OnBeginDrag(ev);
            }
            // Handlers may have ended this pointer's state (a new scene); look it up again.
            it = pointers_.find(e.id);
            if (it == pointers_.end()) return;
            // The move that starts a drag gets here too, so the handler receives OnBeginDrag and
            // then OnDrag with the same event.
            if (it->second.dragging) {
                if (auto* d = Live(it->second.drag)) d->OnDrag(ev);
            } else if (it->second.eligibleForClick && it->second.press) {
                // Sliding off the pressed handler, or something else coming on top, ends the
                // chance of a click for good; moving back does not restore it.
                if (TopHandler(e.position, WantsPress) != it->second.press.Get()) {
                    it->second.eligibleForClick = false;
                    if (auto* h = Live(it->second.press)) h->OnPressCancel();
                }
            }
            return;
        }
        case PointerPhase::Up: {
            if (e.button != 0) return;
            auto it = pointers_.find(e.id);
            if (it == pointers_.end()) return;
            // Copied and erased first, so handlers see the pointer as released and may clear the
            // map freely.
            const PointerState st = it->second;
            pointers_.erase(it);
            const UiPointerEvent ev = Make(e, st.pressPosition, st.last);
            // The release is sent even after a cancel. A click also needs an eligible press, no
            // drag and the same handler still topmost, and Live is asked again because OnPointerUp
            // may have disabled or removed it.
            if (auto* h = Live(st.press)) {
                h->OnPointerUp(ev);
                if (st.eligibleForClick && !st.dragging &&
                    TopHandler(e.position, WantsPress) == st.press.Get())
                    if (auto* again = Live(st.press)) again->OnPointerClick(ev);
            }
            if (st.dragging)
                if (auto* d = Live(st.drag)) d->OnEndDrag(ev);
            return;
        }
    }
}

// Runs each frame, not only on moves, so a widget that slides under a resting mouse is entered
// too. When the last pointer event was not the mouse's, nothing counts as hovered and the old
// widget gets its exit.
void UiEventSystem::Hover() {
    Component* now = nullptr;
    if (mouseLast_ && Input::pointerPresent())
        now = TopHandler(Input::pointerPosition(), WantsHover);
    if (now == hover_.Get()) return;
    if (auto* old = Live(hover_)) old->OnPointerExit();
    hover_ = now;
    if (auto* h = Live(hover_)) h->OnPointerEnter();
}

void UiEventSystem::Wheel() {
    const glm::vec2 d = Input::scrollDelta();
    if (d == glm::vec2(0.0f)) return;
    if (Component* c = TopHandler(Input::pointerPosition(), WantsScroll))
        if (auto* h = dynamic_cast<UiPointerHandler*>(c)) h->OnScroll(d);
}

void UiEventSystem::Keys() {
    const std::vector<KeyEvent> keys = Input::keyEvents();
    for (const KeyEvent& k : keys) {
        if (!k.down) continue;
        // A key the play reads itself is not the interface's while the play wants it.
        if (UiKeyClaim::Claimed(k.key)) continue;
        // A visible focus takes Enter before any shortcut bound to it elsewhere.
        const bool confirm = k.key == SDLK_RETURN || k.key == SDLK_KP_ENTER || k.key == SDLK_SPACE;
        // A taken shortcut uses up the key. Repeats skip shortcuts but still reach the switch, so
        // a held arrow or Tab keeps moving the focus while Enter and Escape act once per press.
        if (!(confirm && focusVisible_ && focus_.Get()) && !k.repeat && Shortcut(k.key)) continue;
        switch (k.key) {
            case SDLK_TAB:
                CycleFocus((k.modifiers & KMOD_SHIFT) != 0);
                break;
            case SDLK_UP:
                MoveFocus({0.0f, 1.0f});
                break;
            case SDLK_DOWN:
                MoveFocus({0.0f, -1.0f});
                break;
            case SDLK_LEFT:
                MoveFocus({-1.0f, 0.0f});
                break;
            case SDLK_RIGHT:
                MoveFocus({1.0f, 0.0f});
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE:
                if (!k.repeat) Confirm();
                break;
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
                if (!k.repeat) Back();
                break;
            default:
                break;
        }
    }
}

void UiEventSystem::Confirm() {
    // Checked again here, because an earlier event in the same frame may have hidden or covered
    // the focused button.
    if (UiButton* f = focus_.Get(); !f || !IsNavigable(*f)) {
        // Nothing to press yet: the first press puts the focus on the first button in reach,
        // so a keyboard or pad player is never left with a dead key.
        if (auto list = NavigableButtons(); !list.empty()) {
            Focus(list.front());
            focusVisible_ = true;
        }
    } else {
        // After the mouse hid the ring, the first press only shows where focus is.
        if (!focusVisible_)
            focusVisible_ = true;
        else
            f->PressFromKeyboard();
    }
}

void UiEventSystem::Pads() {
    const std::vector<PadEvent> pads = Input::padEvents();
    for (const PadEvent& p : pads) {
        if (!p.down) continue;
        if (UiKeyClaim::Claimed(p.button)) continue;
        // Tried before the switch with no exception for a visible focus, unlike Keys: a button
        // with A as its shortcut is pressed even while the ring is on another.
        if (PadShortcut(p.button)) continue;
        switch (p.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
                MoveFocus({0.0f, 1.0f});
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                MoveFocus({0.0f, -1.0f});
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                MoveFocus({-1.0f, 0.0f});
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                MoveFocus({1.0f, 0.0f});
                break;
            case SDL_CONTROLLER_BUTTON_A:
                Confirm();
                break;
            case SDL_CONTROLLER_BUTTON_B:
                Back();
                break;
            default:
                break;
        }
    }
}

bool UiEventSystem::PadShortcut(SDL_GameControllerButton button) {
    UiButton* best = nullptr;
    UiCanvas* bestCanvas = nullptr;
    for (UiButton* b : UiButton::All()) {
        if (!b->HasPadShortcut(button) || !IsNavigable(*b)) continue;
        UiCanvas* c = b->canvas();
        // IsNavigable has already ruled out a null canvas, and testing `best` first keeps
        // bestCanvas from being read before it is set.
        if (!best || UiCanvas::Above(*c, *bestCanvas) || c == bestCanvas) {
            best = b;
            bestCanvas = c;
        }
    }
    if (!best) return false;
    // Pressed after the loop, when a handler that creates or destroys buttons can no longer
    // disturb the list being walked.
    best->PressFromKeyboard();
    return true;
}

bool UiEventSystem::Shortcut(SDL_Keycode key) {
    UiButton* best = nullptr;
    UiCanvas* bestCanvas = nullptr;
    for (UiButton* b : UiButton::All()) {
        // Cheap tests come first; IsNavigable casts a ray and is left for the few buttons that
        // remain.
        if (!b->HasShortcut(key) || !b->isActiveAndEnabled() || !b->IsInteractable()) continue;
        UiCanvas* c = b->canvas();
        if (!c || !c->drawn()) continue;
        // A button under a cover (a pop-up, the next screen) is out of reach, as for a click.
        if (!IsNavigable(*b)) continue;
        // The topmost canvas wins; within one, the newest button.
        if (!best || UiCanvas::Above(*c, *bestCanvas) || c == bestCanvas) {
            best = b;
            bestCanvas = c;
        }
    }
    if (!best) return false;
    best->PressFromKeyboard();
    return true;
}

bool UiEventSystem::IsNavigable(const UiButton& b) const {
    if (!b.isActiveAndEnabled() || !b.IsInteractable()) return false;
    UiCanvas* c = b.canvas();
    if (!c || !c->drawn()) return false;
    // Alphas multiply, so 0.05 inside 0.1 gives 0.005 and the button counts as invisible.
    if (SubtreeAlpha(b.gameObject()) <= 0.01f) return false;
    const Rect r = b.rect();
    const bool scrolled = b.gameObject().GetComponentInParent<UiScrollView>() != nullptr;
    const Rect screen{0.0f, 0.0f, static_cast<float>(kLogicalWidth),
                      static_cast<float>(kLogicalHeight)};
    // A button in a scroll view may lie off screen and still be reached, since Focus scrolls it
    // into view.
    if (!scrolled && !r.Overlaps(screen)) return false;
    // Covered by something drawn over it (a pop-up): not reachable.
    const auto hits = RaycastAll(r.Center(), true);
    // The front hit may be the button or something below it in the tree, such as its label. No hit
    // at all means nothing covers it.
    return hits.empty() || IsUnder(hits.front()->gameObject(), b.gameObject());
}

std::vector<UiButton*> UiEventSystem::NavigableButtons() const {
    struct Item {
        UiButton* b;
        Rect r;
    };
    std::vector<Item> items;
    for (UiButton* b : UiButton::All())
        if (IsNavigable(*b)) items.push_back({b, b->rect()});
    // With y up, the highest top edge comes first. The row grouping below relies on this order.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.r.Max().y > b.r.Max().y; });
    // Rows: a button whose centre lies within the first one's height shares its row.
    std::vector<UiButton*> out;
    // Say the first button spans y 100 to 140. One spanning 90 to 130 has its centre at 110, not
    // below 100, and joins the row; one spanning 55 to 95, centre 75, starts the next. Each row is
    // then sorted by left edge.
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && items[j].r.Center().y >= items[i].r.Min().y) ++j;
        std::stable_sort(items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(j),
                         [](const Item& a, const Item& b) { return a.r.x < b.r.x; });
        for (size_t k = i; k < j; ++k) out.push_back(items[k].b);
        i = j;
    }
    return out;
}

// Scrolls each enabled scroll view above the button, innermost first. It leaves focusVisible_
// alone, so callers decide whether the ring shows. Null just clears the focus.
void UiEventSystem::Focus(UiButton* b) {
    focus_ = b;
    if (!b) return;
    for (GameObject* o = b->gameObject().Parent(); o; o = o->Parent())
        if (auto* sv = o->GetComponent<UiScrollView>(); sv && sv->isActiveAndEnabled())
            sv->ScrollIntoView(b->rect());
}

void UiEventSystem::SetFocus(UiButton* button) {
    Focus(button);
    if (button) focusVisible_ = true;
}

void UiEventSystem::CycleFocus(bool backwards) {
    auto list = NavigableButtons();
    if (list.empty()) {
        focus_.Reset();
        return;
    }
    focusVisible_ = true;
    auto it = std::find(list.begin(), list.end(), focus_.Get());
    // With no focus, or one that is not in the list, cycling enters at the near end: the first
    // button forwards, the last backwards.
    if (it == list.end()) {
        Focus(backwards ? list.back() : list.front());
        return;
    }
    long i = it - list.begin();
    const long n = static_cast<long>(list.size());
    // Adding n keeps the remainder from going negative: with 3 buttons, going back from 0 gives (0
    // + 3 - 1) % 3 = 2.
    i = backwards ? (i + n - 1) % n : (i + 1) % n;
    Focus(list[static_cast<size_t>(i)]);
}

void UiEventSystem::MoveFocus(glm::vec2 dir) {
    auto list = NavigableButtons();
    if (list.empty()) return;
    focusVisible_ = true;
    UiButton* cur = focus_.Get();
    if (!cur) {
        Focus(list.front());
        return;
    }
    const glm::vec2 from = cur->rect().Center();
    UiButton* best = nullptr;
    float bestScore = 0.0f;
    for (UiButton* b : list) {
        if (b == cur) continue;
        const glm::vec2 v = b->rect().Center() - from;
        const float along = v.x * dir.x + v.y * dir.y;
        // Leaves out buttons behind the current one or level with it, to within a pixel.
        if (along <= 1.0f) continue;
        const float across = std::abs(v.x * dir.y - v.y * dir.x);
        // Sideways distance costs double, favouring buttons straight ahead. Moving right, one at
        // offset (100, 0) scores 100 and beats a closer one at (50, 40), which scores 50 + 2 * 40
        // = 130.
        const float score = along + 2.0f * across;
        if (!best || score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    // With nothing in that direction the focus stays put; arrows do not wrap round as Tab does.
    if (best) Focus(best);
}

// Takes one action at most. On each canvas a reachable back button is preferred to onBack, and a
// canvas with neither lets the request pass to the next one down.
bool UiEventSystem::Back() {
    for (UiCanvas* c : UiCanvas::TopmostFirst()) {
        std::vector<UiButton*> backs;
        CollectBackButtons(c->gameObject(), true, backs);
        // The one drawn last sits on the topmost panel.
        for (auto it = backs.rbegin(); it != backs.rend(); ++it) {
            if (IsNavigable(**it)) {
                (*it)->PressFromKeyboard();
                return true;
            }
        }
        if (!c->onBack.Empty()) {
            c->onBack.Invoke();
            return true;
        }
    }
    return false;
}

}  // namespace eng
