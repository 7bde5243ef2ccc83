#pragma once
// One segment of a scrolling strip: its two edge markers tell the strip how to butt segments
// together.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace pelko {

class ScrollingPart : public eng::Component {
public:
    // Only the world x of the markers is used.
    eng::Handle<eng::GameObject> leftEdge;
    eng::Handle<eng::GameObject> rightEdge;
    // The boss arena; the boss encounter waits for it.
    bool isBoss = false;
    // Where a boss may be attached inside the arena (scene content).
    eng::Handle<eng::GameObject> bossParent;

    // |own x - leftEdge x|: how far right of the previous right edge the segment must stand.
    float leftEdgeDeltaFromCenter() const;
    // |leftEdge x - rightEdge x|: the segment's width.
    float X_Lenght() const;

    // World x of the edges; a missing marker counts as the segment's own x.
    float LeftEdgeX() const;
    float RightEdgeX() const;
};

}  // namespace pelko
