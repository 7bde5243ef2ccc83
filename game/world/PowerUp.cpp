/*
 * Destroys the pick-up's object, or its parent when DestroyParent is set and one exists.
 */
#include "game/world/PowerUp.h"

#include "engine/core/Scene.h"

namespace pelko {

void PowerUp::UsePowerUp() {
    eng::GameObject* target = &gameObject();
    if (DestroyParent && target->Parent()) target = target->Parent();
    scene().Destroy(target);
}

}  // namespace pelko
