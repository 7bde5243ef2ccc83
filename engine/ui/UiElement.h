#pragma once
// The base of every drawn interface widget, and what pointer handlers are told.
//
// Widgets are components on scene objects placed by a RectTransform inside their parent's
// rectangle (UiLayout). A UiCanvas at the root lays the tree out, draws it in hierarchy order
// (children over parents) and routes the pointer to it (UiEventSystem).
#include <cstdint>
#include <string>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Affine2.h"
#include "engine/render/Color.h"

namespace eng {

class DrawList;
class UiCanvas;

// One pointer event as a widget sees it; positions in logical pixels (y up).
struct UiPointerEvent {
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};
    glm::vec2 delta{0.0f};  // since this pointer's previous event
    std::int64_t pointerId = -1;
    int button = 0;
};

// Implemented by components that react to the pointer (buttons, press events, scroll views).
// The event system sends a press to the first handler at or above the topmost element hit.
class UiPointerHandler {
public:
    virtual ~UiPointerHandler() = default;
    virtual bool HandlesPress() const { return false; }   // down, up, click
    virtual bool HandlesDrag() const { return false; }    // begin, drag, end
    virtual bool HandlesScroll() const { return false; }  // mouse wheel
    virtual bool HandlesHover() const { return false; }   // enter, exit (mouse)

    virtual void OnPointerDown(const UiPointerEvent& /*e*/) {}
    virtual void OnPointerUp(const UiPointerEvent& /*e*/) {}
    virtual void OnPointerClick(const UiPointerEvent& /*e*/) {}
    // The press will not become a click: the pointer left, or a drag took it over.
    virtual void OnPressCancel() {}
    virtual void OnPointerEnter() {}
    virtual void OnPointerExit() {}
    virtual void OnBeginDrag(const UiPointerEvent& /*e*/) {}
    virtual void OnDrag(const UiPointerEvent& /*e*/) {}
    virtual void OnEndDrag(const UiPointerEvent& /*e*/) {}
    virtual void OnScroll(glm::vec2 /*delta*/) {}
};

class UiElement : public Component {
public:
    Color color = colors::White;
    // Whether the pointer can hit this element (and so block what lies under it).
    bool raycastTarget = true;

    void Awake() override;

    // The element's RectTransform (one is added when the object has none).
    RectTransform& rectTransform();
    // The laid-out rectangle in the object's own space (pivot at the origin).
    Rect localRect() const;
    // The laid-out rectangle in logical pixels (the box around it when scaled or turned).
    Rect rect() const;

    // Opacity of this element and everything under it; multiplies with the parents' alpha.
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    void SetColor(Color c) { color = c; }

    // A colour multiplier owned by interaction (a button's tint); kept apart from `color`.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    Color drawColor() const { return color * tint_; }

    // Corner radius the focus ring follows; 0 for square widgets.
    virtual float cornerRadius() const { return 0.0f; }
    // Draws in the object's own space; `local` is localRect(). Opacity is already pushed.
    virtual void Draw(DrawList& /*dl*/, const Rect& /*local*/) {}
    // Whether a point of the object's own space hits this element.
    virtual bool HitTest(glm::vec2 local) const { return localRect().Contains(local); }

    // The canvas that draws this element (the nearest above), or null.
    UiCanvas* canvas() const;

private:
    float alpha_ = 1.0f;
    Color tint_ = colors::White;
};

// Fades, blocks or disables a whole subtree; draws nothing itself.
class UiGroup : public Component {
public:
    UiGroup();
    ~UiGroup() override;
    // Every group that exists, in creation order: buttons ask them rather than searching each
    // object above them every frame.
    static const std::vector<UiGroup*>& All();

    float alpha = 1.0f;
    bool interactable = true;    // false: buttons below behave as not interactable
    bool blocksRaycasts = true;  // false: the pointer goes through the whole subtree
};

// The pivot-relative world matrix of an object, as the canvas draws it.
Affine2 UiWorldMatrix(const GameObject& obj);

// A child object with a RectTransform, ready for widgets.
GameObject* CreateUiObject(GameObject& parent, std::string name);

// A child object with a RectTransform and one widget of type T.
template <typename T, typename... Args>
T* CreateUi(GameObject& parent, std::string name, Args&&... args) {
    GameObject* obj = CreateUiObject(parent, std::move(name));
    return obj->AddComponent<T>(std::forward<Args>(args)...);
}

}  // namespace eng
