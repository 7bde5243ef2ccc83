/*
 * Both methods leave the strip's object inactive, and do nothing when no strip is set.
 */
#include "game/world/LevelInfo.h"

namespace pelko {

void LevelInfo::Initialise() {
    if (!envirnoment) return;
    envirnoment->Initialise(true);
    envirnoment->gameObject().SetActive(false);
}

void LevelInfo::DisableLevel() {
    if (envirnoment) envirnoment->gameObject().SetActive(false);
}

}  // namespace pelko
