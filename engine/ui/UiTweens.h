#pragma once
// Tweens of interface values, in the style of Tweens::Move and friends. The tween's target is
// the widget's object: it dies with it and Tweens::KillAll(object) stops it.
//
//   Tweens::Fade(*text, 0.25f, 0.2f).SetLoops(6, LoopType::Yoyo);
#include <glm/vec2.hpp>

#include "engine/core/Tween.h"
#include "engine/render/Color.h"

namespace eng {

class RectTransform;
class UiElement;
class UiGroup;

namespace Tweens {

// The element's alpha (it and everything under it).
Tween Fade(UiElement& element, float to, float seconds);
Tween Fade(UiGroup& group, float to, float seconds);
// The element's colour.
Tween FadeColor(UiElement& element, Color to, float seconds);
// The anchored position of an interface object.
Tween AnchorMove(RectTransform& rt, glm::vec2 to, float seconds);
// The size delta of an interface object.
Tween SizeDelta(RectTransform& rt, glm::vec2 to, float seconds);

}  // namespace Tweens

}  // namespace eng
