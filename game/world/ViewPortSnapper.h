#pragma once
// Puts its object at a fixed point of the main camera's view.
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"

namespace pelko {

class ViewPortSnapper : public eng::Component {
public:
    // x, y in 0..1 across the view; z the distance in front of the camera.
    glm::vec3 ViewPortPos{0.5f, 0.5f, 10.0f};
    bool useNearClipLane = false;
    bool useFarClipLane = false;

    void Awake() override { Snap(); }
    void Snap();
    void snapWithCameraDistance();
};

}  // namespace pelko
