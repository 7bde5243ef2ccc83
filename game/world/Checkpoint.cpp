/*
 * Makes its box collider a trigger, then on the player's entry invokes the event and deactivates
 * its own object.
 */
#include "game/world/Checkpoint.h"

#include "game/core/Constants.h"

namespace pelko {

void Checkpoint::Awake() {
    if (!_boxCollider2D) _boxCollider2D = GetComponent<eng::BoxCollider2D>();
    if (_boxCollider2D) _boxCollider2D->SetIsTrigger(true);
}

void Checkpoint::OnTriggerEnter2D(eng::GameObject& other) {
    if (!other.CompareTag(Constants::PlayerTag)) return;
    onEnterEvent.Invoke();
    gameObject().SetActive(false);
}

}  // namespace pelko
