#pragma once
// Removes its object after a delay when told to (from animation events and the like).
#include "engine/core/GameObject.h"

namespace pelko {

class SelfDestruct : public eng::Component {
public:
    // After `time` seconds of game time; 0 or less means at the end of this frame.
    void DestroySelf(float time);
};

}  // namespace pelko
