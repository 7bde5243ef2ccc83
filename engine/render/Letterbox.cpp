/*
 * Fits the fixed logical screen into a window and converts points between the two. Fit fixes one
 * scale and one centred area, and the conversions, the hit test and the drawing transform all read
 * those two, so they agree. Screen's safe area is clamped to the logical screen here.
 */
#include "engine/render/Letterbox.h"

#include <algorithm>

#include <glm/common.hpp>

namespace eng {

Letterbox Letterbox::Fit(float windowWidth, float windowHeight) {
    Letterbox lb;
    lb.windowWidth = std::max(windowWidth, 1.0f);
    lb.windowHeight = std::max(windowHeight, 1.0f);
    // The tighter axis decides: a 1080 x 960 window gives min(2, 1) = 1, so the area is 540 wide
    // with 270-pixel bars left and right.
    lb.scale = std::min(lb.windowWidth / kLogicalWidth, lb.windowHeight / kLogicalHeight);
    float w = kLogicalWidth * lb.scale;
    float h = kLogicalHeight * lb.scale;
    lb.area = Rect{(lb.windowWidth - w) * 0.5f, (lb.windowHeight - h) * 0.5f, w, h};
    return lb;
}

glm::vec2 Letterbox::WindowToLogical(glm::vec2 window) const {
    float x = (window.x - area.x) / scale;
    float yDown = (window.y - area.y) / scale;
    return {x, kLogicalHeight - yDown};
}

glm::vec2 Letterbox::LogicalToWindow(glm::vec2 logical) const {
    return {area.x + logical.x * scale, area.y + (kLogicalHeight - logical.y) * scale};
}

bool Letterbox::Covers(glm::vec2 window) const {
    return window.x >= area.x && window.x < area.x + area.w && window.y >= area.y &&
           window.y < area.y + area.h;
}

Affine2 Letterbox::LogicalToWindowTransform() const {
    // Same mapping as LogicalToWindow; the y scale is negative because y flips.
    return Affine2{scale, 0.0f, 0.0f, -scale, area.x, area.y + kLogicalHeight * scale};
}

void Screen::SetSafeInsets(float top, float bottom) {
    top = std::clamp(top, 0.0f, static_cast<float>(kLogicalHeight));
    // Limited by what the top inset leaves, so the height cannot go negative: 900 and 200 become
    // 900 and 60.
    bottom = std::clamp(bottom, 0.0f, static_cast<float>(kLogicalHeight) - top);
    safeArea_ = Rect{0.0f, bottom, static_cast<float>(kLogicalWidth),
                     static_cast<float>(kLogicalHeight) - top - bottom};
}

Rect Screen::SafeAreaWithin(const Letterbox& box, const Rect& usable) {
    // Window pixels are y down; the logical screen is y up.
    glm::vec2 a = box.WindowToLogical({usable.x, usable.y + usable.h});
    glm::vec2 b = box.WindowToLogical({usable.x + usable.w, usable.y});
    glm::vec2 lo = glm::clamp(glm::min(a, b), glm::vec2(0.0f),
                              glm::vec2(kLogicalWidth, kLogicalHeight));
    glm::vec2 hi = glm::clamp(glm::max(a, b), glm::vec2(0.0f),
                              glm::vec2(kLogicalWidth, kLogicalHeight));
    return Rect::FromMinMax(lo, hi);
}

}  // namespace eng
