#pragma once
// A trigger zone that fires its event when the player enters it (the finish line, a hint).
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace pelko {

class CustomEventTrigger : public eng::Component {
public:
    eng::Event<> onTriggerEnterEvent;
    bool disableOnEnter = true;

    void OnTriggerEnter2D(eng::GameObject& other) override;
};

}  // namespace pelko
