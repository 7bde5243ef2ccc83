/*
 * Invokes an event when a player-tagged object enters, then deactivates itself if disableOnEnter
 * is set.
 */
#include "game/world/CustomEventTrigger.h"

#include "game/core/Constants.h"

namespace pelko {

void CustomEventTrigger::OnTriggerEnter2D(eng::GameObject& other) {
    if (!other.CompareTag(Constants::PlayerTag)) return;
    onTriggerEnterEvent.Invoke();
    if (disableOnEnter) gameObject().SetActive(false);
}

}  // namespace pelko
