#pragma once
// A trigger zone that fires once when the player reaches it, then sleeps until woken again.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider2D.h"

namespace pelko {

class Checkpoint : public eng::Component {
public:
    eng::Event<> onEnterEvent;
    eng::Event<> onRespawnEvent;
    eng::Handle<eng::BoxCollider2D> _boxCollider2D;

    void Awake() override;
    void OnTriggerEnter2D(eng::GameObject& other) override;
};

}  // namespace pelko
