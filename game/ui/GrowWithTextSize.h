#pragma once
// Makes an element taller with the player's text size: `growAtLargest` logical pixels at
// `largestScale`, in proportion in between, so a card gives larger letters the room they need.
// The element's pivot decides which way it grows (a card hung from the top grows downwards).
// The height it was built with is the height at 100 %.
#include <optional>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"

namespace pelko {

class GrowWithTextSize : public eng::Component {
public:
    float growAtLargest = 0.0f;
    float largestScale = 1.5f;

    // Sets the height for the present text size (once per change of it).
    void Apply();

    void Awake() override;
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }

private:
    std::optional<glm::vec2> base_;
    float applied_ = -1.0f;
};

}  // namespace pelko
