/*
 * Sets children on a circle by rotating one start vector in equal steps. Awake arranges them once,
 * and Update compares the child count each frame and arranges again when it differs. Reordering
 * children or changing the radius keeps the count, so that needs a direct call to ReArrange.
 */
#include "game/ui/CircleLayout.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/RectTransform.h"

namespace pelko {

void CircleLayout::Awake() {
    lastChildCount = static_cast<int>(transform().Children().size());
    ReArrange();
}

void CircleLayout::Update() {
    int n = static_cast<int>(transform().Children().size());
    if (n == lastChildCount) return;
    lastChildCount = n;
    ReArrange();
}

void CircleLayout::ReArrange() {
    auto children = transform().Children();
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    glm::vec2 d = firstElementDirection;
    float len = glm::length(d);
    // A zero direction can't be normalised, so it falls back to straight up.
    d = len > 0.0f ? d / len : glm::vec2(0.0f, 1.0f);
    const glm::vec2 v = d * distanceFromPivot;
    const float step =
        360.0f / static_cast<float>(n) * (direction == Direction::Right ? 1.0f : -1.0f);
    float angle = 0.0f;
    for (eng::Transform* child : children) {
        const float a = angle * 3.14159265358979f / 180.0f;
        // Four children, Right, start vector (0, 100): the step is 90 degrees, so they land at (0,
        // 100), (-100, 0), (0, -100) and (100, 0).
        glm::vec2 p{v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
        if (auto* rt = child->gameObject().GetComponent<eng::RectTransform>())
            rt->SetAnchoredPosition(p);
        else
            child->SetLocalPosition(glm::vec3(p, 0.0f));
        angle += step;
    }
}

}  // namespace pelko
