#pragma once
// A pick-up. Using it removes its object (or its parent); timed ones keep it until their effect
// ends.
#include <string>

#include "engine/core/GameObject.h"

namespace pelko {

class PowerUp : public eng::Component {
public:
    std::string Name;
    bool DestroyParent = false;

    virtual void UsePowerUp();
};

}  // namespace pelko
