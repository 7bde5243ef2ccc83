/*
 * Sets a layer or tag on an object, then calls itself for each child's object, so a whole subtree
 * changes in one call; a leaf ends the recursion by having no children.
 */
#include "game/meta/SceneObjectExtensions.h"

namespace pelko {

void SceneObjectExtensions::SetLayerRecursively(eng::GameObject* obj, int newLayer) {
    if (!obj) return;
    obj->SetLayer(newLayer);
    for (eng::Transform* child : obj->transform().Children())
        SetLayerRecursively(&child->gameObject(), newLayer);
}

void SceneObjectExtensions::SetTagRecursively(eng::GameObject* obj, const std::string& newTag) {
    if (!obj) return;
    obj->SetTag(newTag);
    for (eng::Transform* child : obj->transform().Children())
        SetTagRecursively(&child->gameObject(), newTag);
}

}  // namespace pelko
