#pragma once
// A lari coin standing in the scenery: the first time it comes into view it waits a moment and
// jumps, once in its life. It is decoration; coins are counted by the answers.
#include "engine/anim/Armature.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/render/Renderer2D.h"

namespace pelko {

class Lari : public eng::Component {
public:
    eng::Handle<eng::Armature> lariAnimation;
    eng::Handle<eng::Renderer2D> lariImage;  // its visibility starts the jump
    float delayBeforeJump = 0.6f;
    bool hasFallen = false;

    void Fall();
    void Update() override;

private:
    eng::Routine FallLater(float delay);
};

}  // namespace pelko
