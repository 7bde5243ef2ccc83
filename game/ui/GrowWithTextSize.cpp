/*
 * Adds height to the built size according to the text scale, doing work only when the scale has
 * changed.
 */
#include "game/ui/GrowWithTextSize.h"

#include <algorithm>

#include "engine/core/RectTransform.h"
#include "engine/text/FontLibrary.h"

namespace pelko {

void GrowWithTextSize::Awake() {
    if (auto* rt = gameObject().GetComponent<eng::RectTransform>()) base_ = rt->SizeDelta();
}

void GrowWithTextSize::Apply() {
    auto* rt = gameObject().GetComponent<eng::RectTransform>();
    if (!rt || !base_) return;
    const float scale = eng::FontLibrary::Default()->TextScale();
    if (scale == applied_) return;
    applied_ = scale;
    // Scale 1.25 with largestScale 1.5 gives half the growth; scales below 1 never shrink the
    // element.
    const float t =
        largestScale > 1.0f ? std::clamp((scale - 1.0f) / (largestScale - 1.0f), 0.0f, 1.0f) : 0;
    rt->SetSizeDelta(*base_ + glm::vec2(0.0f, growAtLargest * t));
}

}  // namespace pelko
