/*
 * Turns the drawn canvases into a list of readable items and takes presses back by id. Collect
 * walks the canvases for texts, asks the event system for the buttons, then sorts the result and
 * numbers repeated ids. Poll compares that list with lastItems_ and, when a snapshot is due,
 * stores the list and its JSON; Render passes that JSON to onChange. Press looks an id up in the
 * stored list and queues the button in pending_, which PollInput empties. An id is therefore good
 * from the Poll that stored it until a later one replaces it or SceneCleared runs.
 */
#include "engine/ui/Accessibility.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/loc/Localization.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiRaycaster.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"

namespace eng {
namespace {

// Multiplies the alphas met on the way up, so an element at 0.5 inside a group at 0.5 gives 0.25.
// Elements count even when disabled, groups only when enabled.
float SubtreeAlpha(const GameObject& obj) {
    float a = 1.0f;
    for (const GameObject* o = &obj; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (auto* e = dynamic_cast<UiElement*>(c.get())) a *= e->alpha();
            if (auto* g = dynamic_cast<UiGroup*>(c.get()); g && g->enabled()) a *= g->alpha;
        }
        // Tested after the components, so a group on the canvas object itself still counts, while
        // anything above the canvas does not.
        if (o->GetComponent<UiCanvas>()) break;
    }
    return a;
}

// Also true when both are the same object, which the covering test in Collect relies on.
bool IsUnder(const GameObject& obj, const GameObject& ancestor) {
    for (const GameObject* o = &obj; o; o = o->Parent())
        if (o == &ancestor) return true;
    return false;
}

// The nearest button at or above `obj`, up to its canvas.
UiButton* OwningButton(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->Parent()) {
        if (auto* b = o->GetComponent<UiButton>(); b && b->enabled()) return b;
        if (o->GetComponent<UiCanvas>()) break;
    }
    return nullptr;
}

// What a reader says: rich tags dropped, runs of white space as one space, trimmed.
std::string Spoken(const UiText& t) {
    const std::string& in = t.text();
    std::string out;
    out.reserve(in.size());
    bool space = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (t.rich() && c == '<') {
            const std::size_t end = in.find('>', i);
            // A '<' is a tag only if its '>' comes before the next line break; with no break left,
            // find gives npos, which is greater than any position. Otherwise, as in "a < b", the
            // '<' is read as text.
            if (end != std::string::npos && in.find('\n', i) > end) {
                i = end;
                continue;
            }
        }
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            // The space is only remembered here and written before the next kept character.
            // Leading white space finds `out` empty and trailing white space has no successor, so
            // "  Hi \n you " becomes "Hi you".
            space = !out.empty();
            continue;
        }
        if (space) out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

// The label a widget is given instead of its own text; empty when none.
std::string GivenLabel(const UiAccessible* how) {
    // An unknown phrase gives an empty string as well, so the caller falls back to the widget's
    // own text instead of reading out a phrase name.
    if (!how) return {};
    if (!how->label.empty()) return how->label;
    if (how->phrase.empty()) return {};
    Localization* loc = Localization::Current();
    if (!loc || !loc->HasPhrase(how->phrase)) return {};
    std::string said = loc->Translation(how->phrase);
    if (!how->afterPhrase.empty()) said += " " + how->afterPhrase;
    return said;
}

bool Shown(const UiText& t) {
    return t.isActiveAndEnabled() && SubtreeAlpha(t.gameObject()) > 0.01f;
}

// Logical pixels, y up, to the page's way round: origin top-left, y down, whole pixels.
Rect TopDown(const Rect& r) {
    // Rounds the edges, not the size, so boxes that touch still touch afterwards: x 10.4 and width
    // 20.4 give edges 10 and 31, hence width 21. Vertically, y 100 and height 40 on a screen 960
    // high give top 820 and bottom 860.
    const float x0 = std::round(r.x), x1 = std::round(r.x + r.w);
    const float top = std::round(static_cast<float>(kLogicalHeight) - (r.y + r.h));
    const float bottom = std::round(static_cast<float>(kLogicalHeight) - r.y);
    return {x0, top, x1 - x0, bottom - top};
}

// Names joined from the canvas down, such as "Menu/Box/Title". Siblings may share a name, so
// Collect still has to tell equal paths apart.
std::string PathOf(const GameObject& obj) {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &obj; o; o = o->Parent()) {
        chain.push_back(o);
        if (o->GetComponent<UiCanvas>()) break;
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name();
    }
    return path;
}

// Compares position by position, so a new reading order counts as a change. Rectangles are left
// out because Poll treats movement separately.
bool SameWords(const std::vector<AccessibleItem>& a, const std::vector<AccessibleItem>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].kind != b[i].kind || a[i].text != b[i].text ||
            a[i].focused != b[i].focused)
            return false;
    return true;
}

const char* KindName(AccessibleItem::Kind k) {
    switch (k) {
        case AccessibleItem::Kind::Timer:
            return "timer";
        case AccessibleItem::Kind::Button:
            return "button";
        case AccessibleItem::Kind::Text:
            break;
    }
    return "text";
}

}  // namespace

// previous_ is initialised before the body runs, so it holds the instance that was current until
// now, and the destructor can put it back.
Accessibility::Accessibility() : previous_(current_) {
    current_ = this;
}

Accessibility::~Accessibility() {
    if (current_ == this) current_ = previous_;
}

std::vector<AccessibleItem> Accessibility::Collect() const {
    // Draw order over every drawn canvas: a larger number is drawn later, over a smaller one.
    std::unordered_map<const GameObject*, long> order;
    std::vector<std::pair<const GameObject*, UiText*>> texts;
    long counter = 0;
    std::vector<UiCanvas*> canvases = UiCanvas::TopmostFirst();
    // Bottom canvas first, so the counter grows in the order things are drawn across canvases.
    std::reverse(canvases.begin(), canvases.end());
    for (UiCanvas* canvas : canvases) {
        std::vector<const GameObject*> stack{&canvas->gameObject()};
        while (!stack.empty()) {
            const GameObject* o = stack.back();
            stack.pop_back();
            // Checking the object's own flag is enough: children of an inactive object are never
            // pushed.
            if (!o->activeSelf()) continue;
            // A nested canvas has its own entry in the list if it is drawn; walking it here too
            // would list its texts twice and number them in the wrong layer.
            if (o != &canvas->gameObject() && o->GetComponent<UiCanvas>()) continue;
            order[o] = counter++;
            if (auto* t = o->GetComponent<UiText>()) texts.emplace_back(o, t);
            const auto& children = o->transform().Children();
            // Pushed last to first, so the first child is popped first. This gives parents before
            // children and siblings in hierarchy order, as the canvas draws them.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(&(*it)->gameObject());
        }
    }

    const Rect screen{0.0f, 0.0f, static_cast<float>(kLogicalWidth),
                      static_cast<float>(kLogicalHeight)};
    std::vector<AccessibleItem> items;
    for (auto [obj, text] : texts) {
        const auto* how = obj->GetComponent<UiAccessible>();
        if (how && how->role == UiAccessible::Role::Hidden) continue;
        // A text under an enabled button is skipped because the button's own item speaks it
        // further down.
        if (!Shown(*text) || OwningButton(*obj)) continue;
        std::string said = GivenLabel(how);
        if (said.empty()) said = Spoken(*text);
        if (said.empty()) continue;
        const Rect r = text->rect();
        if (!r.Overlaps(screen)) continue;
        if (auto* sv = obj->GetComponentInParent<UiScrollView>()) {
            if (auto* view = sv->gameObject().GetComponent<UiElement>();
                view && !view->rect().Overlaps(r))
                continue;
        }
        // Under a pop-up or the next screen: out of sight.
        const auto hits = RaycastAll(r.Center(), true);
        // Only the text's centre is probed. With the text numbered 5, a first hit numbered 9 hides
        // it, unless that hit is the text's own object or a descendant; a background numbered 2
        // does not. A hit that was not numbered in the walk hides nothing.
        if (!hits.empty()) {
            const GameObject& top = hits.front()->gameObject();
            auto it = order.find(&top);
            if (it != order.end() && it->second > order[obj] && !IsUnder(top, *obj)) continue;
        }
        AccessibleItem item;
        item.kind = AccessibleItem::Kind::Text;
        if (how && how->role == UiAccessible::Role::Timer) {
            int value = 0;
            // Reads the leading whole number, so "5s" counts as 5. With the default limit of 5,
            // "12" is left out; a text that does not start with a number, or one too large for an
            // int, is left out too.
            const auto res = std::from_chars(said.data(), said.data() + said.size(), value);
            if (res.ec != std::errc{} || value > how->announceAtOrBelow) continue;
            item.kind = AccessibleItem::Kind::Timer;
        }
        item.id = PathOf(*obj);
        item.text = std::move(said);
        item.rect = TopDown(r);
        items.push_back(std::move(item));
    }

    if (UiEventSystem* input = UiEventSystem::Current()) {
        UiButton* focus = input->focusVisible() ? input->focused() : nullptr;
        for (UiButton* b : input->NavigableButtons()) {
            AccessibleItem item;
            item.kind = AccessibleItem::Kind::Button;
            item.id = PathOf(b->gameObject());
            const auto* how = b->gameObject().GetComponent<UiAccessible>();
            if (how && how->role == UiAccessible::Role::Hidden) continue;
            item.text = GivenLabel(how);
            if (item.text.empty()) {
                for (UiText* t : b->gameObject().GetComponentsInChildren<UiText>()) {
                    // A text whose nearest enabled button is another one, nested inside this one,
                    // belongs to that button's label.
                    if (!Shown(*t) || OwningButton(t->gameObject()) != b) continue;
                    std::string s = Spoken(*t);
                    if (s.empty()) continue;
                    if (!item.text.empty()) item.text += ' ';
                    item.text += s;
                }
                // An icon button without label or text is still listed, under its object's name.
                if (item.text.empty()) item.text = b->gameObject().name();
            }
            item.rect = TopDown(b->rect());
            item.focused = b == focus;
            item.button = b;
            items.push_back(std::move(item));
        }
    }

    // Reading order: rows top to bottom (an item whose centre lies within the first one's
    // height shares its row), each row left to right.
    std::stable_sort(
        items.begin(), items.end(),
        [](const AccessibleItem& a, const AccessibleItem& b) { return a.rect.y < b.rect.y; });
    // Needs the sort by top edge above. A row is measured against its first item: if that spans
    // 100 to 140, an item at y 110 with height 40 has its centre at 130 and joins, while one at y
    // 125 has its centre at 145 and starts the next row.
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i + 1;
        while (j < items.size() &&
               items[j].rect.y + items[j].rect.h * 0.5f <= items[i].rect.y + items[i].rect.h)
            ++j;
        std::stable_sort(
            items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(j),
            [](const AccessibleItem& a, const AccessibleItem& b) { return a.rect.x < b.rect.x; });
        i = j;
    }

    // Ids stay unique when two objects share a path.
    std::map<std::string, int> seen;
    // Done after sorting, so the numbers follow reading order: the first keeps the plain path, the
    // second gets "#2", the third "#3".
    for (AccessibleItem& item : items)
        if (int n = seen[item.id]++; n > 0) item.id += "#" + std::to_string(n + 1);
    return items;
}

std::string Accessibility::ToJson(const std::vector<AccessibleItem>& items) const {
    const Letterbox lb = letterbox ? letterbox() : Letterbox{};
    nlohmann::json list = nlohmann::json::array();
    for (const AccessibleItem& item : items) {
        const Rect& r = item.rect;
        // Top-left corner in window pixels: from the logical y-up point of the same corner.
        const glm::vec2 tl = lb.LogicalToWindow({r.x, static_cast<float>(kLogicalHeight) - r.y});
        // Keeps tenths of a window pixel, so 12.34 becomes 12.3. Width and height need the scale
        // alone; the letterbox offset matters only for the corner.
        auto px = [](float v) { return std::round(v * 10.0f) / 10.0f; };
        list.push_back({{"id", item.id},
                        {"kind", KindName(item.kind)},
                        {"text", item.text},
                        {"rect", {r.x, r.y, r.w, r.h}},
                        {"win", {px(tl.x), px(tl.y), px(r.w * lb.scale), px(r.h * lb.scale)}},
                        {"focused", item.focused}});
    }
    nlohmann::json doc = {{"screen", {kLogicalWidth, kLogicalHeight}},
                          {"window", {lb.windowWidth, lb.windowHeight}},
                          {"items", list}};
    // The page's own messages follow the player's language.
    if (Localization* loc = Localization::Current(); loc && !loc->CurrentLanguage().empty())
        doc["language"] = loc->CurrentLanguage();
    // Without the replace handler, dump throws on invalid UTF-8 in a name or text; with it, the
    // bad bytes become U+FFFD. An indent of -1 keeps the document on one line.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> Accessibility::Poll() {
    ++framesSince_;
    std::vector<AccessibleItem> items = Collect();
    // An empty lastJson_ forces a snapshot at the start and after SceneCleared, even when the list
    // itself is empty.
    const bool words = !SameWords(items, lastItems_) || lastJson_.empty();
    if (!words) {
        bool moved = false;
        // Indexing both lists is valid here because SameWords has already found their sizes equal.
        for (std::size_t i = 0; i < items.size() && !moved; ++i)
            moved = !(items[i].rect == lastItems_[i].rect);
        // With a limit of 12, a move waits until the twelfth poll after the last snapshot.
        // lastItems_ stays untouched meanwhile, so the move is still seen then and not lost.
        if (!moved || framesSince_ < placeChangeFrames) return std::nullopt;
    }
    lastItems_ = std::move(items);
    lastJson_ = ToJson(lastItems_);
    framesSince_ = 0;
    return lastJson_;
}

// Only queues the button, so its handlers run in PollInput and not inside the caller. Listed texts
// never match, even with the right id.
bool Accessibility::Press(std::string_view id) {
    for (const AccessibleItem& item : lastItems_) {
        if (item.id != id || item.kind != AccessibleItem::Kind::Button) continue;
        if (!item.button) return false;
        pending_.push_back(item.button);
        return true;
    }
    return false;
}

void Accessibility::PollInput() {
    // Taken out before the loop, because a click handler may call Press again; that press then
    // waits for the next PollInput instead of growing the list being walked.
    auto presses = std::move(pending_);
    pending_.clear();
    UiEventSystem* input = UiEventSystem::Current();
    for (const Handle<UiButton>& h : presses) {
        // Resolved one at a time, since the handler of an earlier press may have destroyed or
        // covered a later button.
        UiButton* b = h.Get();
        // The screen may have moved on since the reader listed it.
        if (!b || (input && !input->IsNavigable(*b))) continue;
        if (input) input->SetFocus(b);
        b->PressFromKeyboard();
    }
}

void Accessibility::Render() {
    // Without a listener no snapshot is taken here, so Press knows no ids unless something else
    // calls Poll.
    if (!onChange) return;
    if (auto json = Poll()) onChange(*json);
}

// Drops presses meant for the old scene and makes the next Poll hand out a snapshot whatever it
// finds.
void Accessibility::SceneCleared() {
    pending_.clear();
    lastItems_.clear();
    lastJson_.clear();
}

}  // namespace eng
