#pragma once
// The drifting haze of the Corona arena: a strip of its own that scrolls by itself.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace pelko {

class Scroller;

class CoronaBackgroundController : public eng::Component {
public:
    float coronaSpeed = 0.5f;  // handed to the strip's Move
    eng::Handle<Scroller> scroller;
    bool canMove = true;

    void Start() override;
    void Update() override;
};

}  // namespace pelko
