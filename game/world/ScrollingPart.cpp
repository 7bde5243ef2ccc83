/*
 * Reads segment edges in world space, so the results follow the segment as it moves.
 */
#include "game/world/ScrollingPart.h"

#include <cmath>

namespace pelko {

float ScrollingPart::LeftEdgeX() const {
    return leftEdge ? leftEdge->transform().Position().x : transform().Position().x;
}

float ScrollingPart::RightEdgeX() const {
    return rightEdge ? rightEdge->transform().Position().x : transform().Position().x;
}

float ScrollingPart::leftEdgeDeltaFromCenter() const {
    // A centre at 10 with its left edge at 4 gives 6.
    return std::fabs(transform().Position().x - LeftEdgeX());
}

float ScrollingPart::X_Lenght() const {
    return std::fabs(LeftEdgeX() - RightEdgeX());
}

}  // namespace pelko
