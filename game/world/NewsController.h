#pragma once
// The news sign: slides left toward the hero while he walks, and is put back at every question.
#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Renderer2D.h"
#include "game/core/SceneRoles.h"

namespace pelko {

class NewsController : public GameNews {
public:
    // Units per second.
    float MoveSpeed = 1.0f;
    // The sign's picture; the boss encounter asks spr->isVisible(). Found among the object's
    // renderers when the scene leaves it empty.
    eng::Handle<eng::Renderer2D> spr;
    // World (x, y) at creation.
    glm::vec2 StartPosition{0.0f};

    // Back to (StartPosition.x, StartPosition.y, 0).
    void ResetNews() override;
    // Whether the sign's picture is on screen (false without one).
    bool isSpriteVisible() const override { return spr && spr->isVisible(); }

    void Awake() override;
    void Start() override;
    void Update() override;

    // What the sign's movement depends on.
    struct WorldFlags {
        bool gameActive = false;
        bool isMoving = false;
        bool isBossFight = false;
    };

protected:
    // The game manager's state; all false without one.
    virtual WorldFlags ReadWorldFlags() const;
};

}  // namespace pelko
