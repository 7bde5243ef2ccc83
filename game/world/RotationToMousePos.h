#pragma once
// Turns its object every frame so that its up axis points at the pointer.
#include "engine/core/GameObject.h"

namespace pelko {

class RotationToMousePos : public eng::Component {
public:
    void Update() override { FaceMouse(); }
    void FaceMouse();
};

}  // namespace pelko
