/*
 * Gives widgets their RectTransform and derives their rectangles from UiLayout and the object's
 * world matrix, so world positions are as fresh as the last layout, while groups keep a shared
 * list of themselves from construction to destruction.
 */
#include "engine/ui/UiElement.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiLayout.h"

namespace eng {
namespace {

// A function-local static is built on first use, so a group constructed early still finds the list
// ready.
std::vector<UiGroup*>& Groups() {
    static std::vector<UiGroup*> all;
    return all;
}

}  // namespace

UiGroup::UiGroup() {
    Groups().push_back(this);
}
UiGroup::~UiGroup() {
    std::erase(Groups(), this);
}
const std::vector<UiGroup*>& UiGroup::All() {
    return Groups();
}

void UiElement::Awake() {
    rectTransform();
}

RectTransform& UiElement::rectTransform() {
    if (auto* rt = GetComponent<RectTransform>()) return *rt;
    return *gameObject().AddComponent<RectTransform>();
}

Rect UiElement::localRect() const {
    return UiLayout::LocalRect(gameObject());
}

Rect UiElement::rect() const {
    return TransformRect(UiWorldMatrix(gameObject()), localRect());
}

// Values outside 0 to 1 are pinned: 1.5 becomes 1 and -0.2 becomes 0.
void UiElement::SetAlpha(float a) {
    alpha_ = std::clamp(a, 0.0f, 1.0f);
}

UiCanvas* UiElement::canvas() const {
    return gameObject().GetComponentInParent<UiCanvas>();
}

Affine2 UiWorldMatrix(const GameObject& obj) {
    return Affine2::FromMatrix(obj.transform().LocalToWorld());
}

GameObject* CreateUiObject(GameObject& parent, std::string name) {
    GameObject* obj = parent.scene().CreateObject(std::move(name), &parent);
    obj->AddComponent<RectTransform>();
    return obj;
}

}  // namespace eng
