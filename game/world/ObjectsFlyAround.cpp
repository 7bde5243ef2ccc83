/*
 * Gives each pathway a flyer from a randomly picked template and keeps it crossing between the two
 * markers. Initialise fills createdObjects by pathway index, then StartMovement runs one crossing
 * and is called again when its tween completes, so no per-frame update is needed. A pathway that
 * lacks a usable template or marker keeps an empty handle and is passed over.
 */
#include "game/world/ObjectsFlyAround.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "game/core/ListExtensions.h"

namespace pelko {

void ObjectsFlyAround::Start() {
    Initialise();
}

void ObjectsFlyAround::Initialise() {
    createdObjects.assign(pathways.size(), {});
    if (objectsPreafabs.empty()) {
        if (!pathways.empty())
            eng::Log::Error("ObjectsFlyAround '" + gameObject().name() + "': no flyer templates");
        return;
    }
    eng::TemplateLibrary* lib = scene().Templates();
    for (std::size_t i = 0; i < pathways.size(); ++i) {
        const TemplateRef& ref = ListExtensions::GetRandomElement(objectsPreafabs);
        // A scene without a template library ends up the same way as an unknown name: logged and
        // skipped.
        const eng::Template* t = lib ? lib->Find(ref.name) : nullptr;
        if (!t) {
            eng::Log::Error("ObjectsFlyAround '" + gameObject().name() + "': unknown template '" +
                            ref.name + "'");
            continue;
        }
        if (!pathways[i].left || !pathways[i].right) {
            eng::Log::Error("ObjectsFlyAround '" + gameObject().name() + "': pathway " +
                            std::to_string(i) + " lacks a marker");
            continue;
        }
        // The slot must be filled before StartMovement, which reads the flyer from it and moves it
        // to the side it really starts from.
        createdObjects[i] = scene().Instantiate(*t, pathways[i].left->transform().Position(),
                                                t->rotation, &gameObject());
        StartMovement(i);
    }
}

void ObjectsFlyAround::StartMovement(std::size_t index) {
    // Checked on every crossing, since a flyer or marker may be gone by the time a tween
    // completes; returning here ends that pathway's loop.
    if (index >= pathways.size() || index >= createdObjects.size()) return;
    eng::GameObject* flyer = createdObjects[index].Get();
    const Pathways& path = pathways[index];
    if (!flyer || !path.left || !path.right) return;

    const bool toRight = eng::Random::Global().Range(0, 2) == 1;
    const glm::vec3 from = (toRight ? path.left : path.right)->transform().Position();
    const glm::vec3 to = (toRight ? path.right : path.left)->transform().Position();
    flyer->transform().SetPosition(from);
    glm::vec3 scale = flyer->transform().LocalScale();
    // The sign is put on the absolute value, so two crossings in the same direction do not flip
    // the flyer back.
    scale.x = toRight ? std::fabs(scale.x) : -std::fabs(scale.x);
    flyer->transform().SetLocalScale(scale);

    const float speed = eng::Random::Global().Range(speedMinMax.x, speedMinMax.y);
    // Written as a negation so that NaN is caught as well as zero, which would make the duration
    // infinite.
    if (!(speed > 0.0f)) {
        eng::Log::Error("ObjectsFlyAround '" + gameObject().name() +
                        "': speedMinMax must be above 0; the flyer stays");
        return;
    }
    const float duration = glm::distance(from, to) / speed;
    // The tween may outlive this component, so the callback tests the token before it touches any
    // member.
    std::weak_ptr<void> alive = LifeToken();
    eng::Tweens::Move(flyer, to, duration).OnComplete([this, alive, index] {
        if (!alive.expired()) StartMovement(index);
    });
}

}  // namespace pelko
