#pragma once
// One background layer that follows the camera by a fraction and leapfrogs by its own width
// once the camera has gone more than a width past it.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace pelko {

class Parallax : public eng::Component {
public:
    float _length = 0.0f;    // width of the own sprite
    float _startPos = 0.0f;  // the layer's current anchor x
    // The camera object followed; the main camera when left empty.
    eng::Handle<eng::GameObject> cam;
    // 0 keeps the layer fixed in the world, 1 makes it follow the camera exactly.
    float ParralaxStrength = 0.0f;

    void Awake() override;
    void FixedUpdate() override;
};

}  // namespace pelko
