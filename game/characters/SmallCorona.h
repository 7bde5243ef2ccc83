#pragma once
// A virus particle of the Corona arena: it floats from one random point of a disc around its
// parent's origin to the next, for ever.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace pelko {

class SmallCorona : public eng::Component {
public:
    eng::Handle<eng::GameObject> objectToMove;
    float speed = 0.4f;       // world units per second
    float moveRadius = 0.5f;  // of the floating area

    void Start() override;

private:
    eng::Routine Float();
};

}  // namespace pelko
