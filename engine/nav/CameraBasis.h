#pragma once
// The main camera's forward and right directions, for code that turns screen-plane input into
// world directions. The renderer installs a source; without one the 2D camera looking along +z
// is assumed.
#include <functional>

#include <glm/vec3.hpp>

namespace eng {

struct CameraBasis {
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
};

using CameraBasisSource = std::function<CameraBasis()>;

// An empty source restores the default basis.
void SetMainCameraBasisSource(CameraBasisSource source);
CameraBasis MainCameraBasis();

}  // namespace eng
