/*
 * Builds tweens on interface values from a getter, a setter, an end value and a duration. The
 * lambdas hold a Handle instead of a reference and test it on each call, so once the widget is
 * gone the getter gives zero and the setter does nothing.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/Handle.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/UiElement.h"

namespace eng::Tweens {

Tween Fade(UiElement& element, float to, float seconds) {
    Handle<UiElement> h(&element);
    return To<float>(
        &element.gameObject(), [h] { return h ? h->alpha() : 0.0f; },
        [h](float v) {
            if (h) h->SetAlpha(v);
        },
        to, seconds);
}

Tween Fade(UiGroup& group, float to, float seconds) {
    Handle<UiGroup> h(&group);
    return To<float>(
        &group.gameObject(), [h] { return h ? h->alpha : 0.0f; },
        [h](float v) {
            if (h) h->alpha = v;
        },
        to, seconds);
}

// Runs on a vec4, so alpha moves together with the three colour channels.
Tween FadeColor(UiElement& element, Color to, float seconds) {
    Handle<UiElement> h(&element);
    return To<glm::vec4>(
        &element.gameObject(), [h] { return h ? h->color : Color{0.0f}; },
        [h](glm::vec4 v) {
            if (h) h->color = v;
        },
        to, seconds);
}

// On a scroll view's content this goes around SetContentPosition; the view's LateUpdate picks up
// the new position and reports it.
Tween AnchorMove(RectTransform& rt, glm::vec2 to, float seconds) {
    Handle<RectTransform> h(&rt);
    return To<glm::vec2>(
        &rt.gameObject(), [h] { return h ? h->AnchoredPosition() : glm::vec2(0.0f); },
        [h](glm::vec2 v) {
            if (h) h->SetAnchoredPosition(v);
        },
        to, seconds);
}

Tween SizeDelta(RectTransform& rt, glm::vec2 to, float seconds) {
    Handle<RectTransform> h(&rt);
    return To<glm::vec2>(
        &rt.gameObject(), [h] { return h ? h->SizeDelta() : glm::vec2(0.0f); },
        [h](glm::vec2 v) {
            if (h) h->SetSizeDelta(v);
        },
        to, seconds);
}

}  // namespace eng::Tweens
