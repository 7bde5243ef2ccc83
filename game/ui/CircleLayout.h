#pragma once
// Places the children of its object on a circle around its pivot, the first one in
// `firstElementDirection`, the others at equal angles; again whenever the number of children
// changes.
#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"

namespace pelko {

class CircleLayout : public eng::Component {
public:
    enum class Direction { Right = 0, Left = 1 };

    glm::vec2 firstElementDirection{0.0f, 1.0f};
    float distanceFromPivot = 100.0f;
    Direction direction = Direction::Right;
    int lastChildCount = 0;

    void ReArrange();

    void Awake() override;
    void Update() override;
};

}  // namespace pelko
