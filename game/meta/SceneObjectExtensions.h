#pragma once
// Layer and tag of an object and all its descendants.
#include <string>

#include "engine/core/GameObject.h"

namespace pelko {

class SceneObjectExtensions {
public:
    // Null does nothing; otherwise the object first, then each child in child order, depth first.
    static void SetLayerRecursively(eng::GameObject* obj, int newLayer);
    static void SetTagRecursively(eng::GameObject* obj, const std::string& newTag);
};

}  // namespace pelko
