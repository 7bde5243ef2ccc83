/*
 * Slides the sign left while the hero walks in an active game outside the boss fight. Awake
 * records the position that ResetNews returns to, then deactivates the object, so the sign stays
 * still until something activates it.
 */
#include "game/world/NewsController.h"

#include "engine/core/Time.h"
#include "game/core/GameManager.h"

namespace pelko {

void NewsController::Awake() {
    if (!spr) spr = gameObject().GetComponentInChildren<eng::Renderer2D>(true);
    const glm::vec3 p = transform().Position();
    StartPosition = {p.x, p.y};
    // The game manager shows the sign when a game starts.
    gameObject().SetActive(false);
}

void NewsController::Start() {
    ResetNews();
}

void NewsController::ResetNews() {
    transform().SetPosition({StartPosition.x, StartPosition.y, 0.0f});
}

NewsController::WorldFlags NewsController::ReadWorldFlags() const {
    const GameManager* gm = GameManager::Instance();
    if (!gm) return {};
    return {gm->gameActive(), gm->isMoving(), gm->isBossFight()};
}

void NewsController::Update() {
    const WorldFlags f = ReadWorldFlags();
    if (!f.isMoving || f.isBossFight || !f.gameActive) return;
    glm::vec3 p = transform().Position();
    // Scaling by frame time keeps the speed at MoveSpeed units per second at any frame rate.
    p.x -= MoveSpeed * eng::Time::DeltaTime();
    transform().SetPosition(p);
}

}  // namespace pelko
