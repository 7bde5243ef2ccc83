/*
 * Leaves the countdown to the scene and keeps no timer itself.
 */
#include "game/world/SelfDestruct.h"

#include "engine/core/Scene.h"

namespace pelko {

void SelfDestruct::DestroySelf(float time) {
    scene().Destroy(&gameObject(), time);
}

}  // namespace pelko
