#pragma once
// Decorative flyers, one per pathway, crossing it forever with a fresh direction and speed on
// every crossing.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/core/GameData.h"

namespace pelko {

struct Pathways {
    eng::Handle<eng::GameObject> left;
    eng::Handle<eng::GameObject> right;
};

class ObjectsFlyAround : public eng::Component {
public:
    // Lowest and highest speed, units per second.
    glm::vec2 speedMinMax{1.0f, 2.0f};
    std::vector<TemplateRef> objectsPreafabs;
    std::vector<Pathways> pathways;
    // One flyer per pathway, same index.
    std::vector<eng::Handle<eng::GameObject>> createdObjects;

    // Creates the flyers and sets each on its way.
    void Initialise();
    // One crossing of pathway `index`, then the next.
    void StartMovement(std::size_t index);

    // Run from Start, so that a scene that wires the fields after adding the component is seen.
    void Start() override;
};

}  // namespace pelko
