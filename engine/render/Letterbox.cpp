#include "engine/render/Letterbox.h"

#include <algorithm>

namespace eng {

Letterbox Letterbox::Fit(float windowWidth, float windowHeight) {
    Letterbox lb;
    lb.windowWidth = std::max(windowWidth, 1.0f);
    lb.windowHeight = std::max(windowHeight, 1.0f);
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
    return Affine2{scale, 0.0f, 0.0f, -scale, area.x, area.y + kLogicalHeight * scale};
}

}  // namespace eng
