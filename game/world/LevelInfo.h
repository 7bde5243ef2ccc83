#pragma once
// One level of the progress mode: where the player starts and the level's own scrolling strip.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/world/Scroller.h"

namespace pelko {

class LevelInfo : public eng::Component {
public:
    eng::Handle<eng::GameObject> playerStartPos;
    eng::Handle<Scroller> envirnoment;

    // Builds the strip's segments, then puts the strip to sleep until the level shows it.
    void Initialise();
    void DisableLevel();
};

}  // namespace pelko
