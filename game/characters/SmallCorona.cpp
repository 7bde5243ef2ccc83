#include "game/characters/SmallCorona.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Tween.h"

namespace pelko {

void SmallCorona::Start() {
    StartRoutine(Float(), "Float");
}

eng::Routine SmallCorona::Float() {
    // A scene without tweens (a content probe) has nothing to float with.
    if (!eng::TweenManager::Current()) co_return;
    for (;;) {
        eng::GameObject* obj = objectToMove.Get();
        if (!obj) co_return;
        if (!(speed > 0.0f) || !std::isfinite(speed)) {
            // Every leg would last for ever: the particle stays where it is.
            eng::Log::Error("SmallCorona " + gameObject().name() + ": speed must be above 0, not " +
                            std::to_string(speed));
            co_return;
        }
        eng::Random& random = eng::Random::Global();
        // Uniform in the disc: the radius grows with the square root.
        float angle = random.Range(0.0f, 6.2831853f);
        float r = std::sqrt(random.Value()) * moveRadius;
        glm::vec3 to{r * std::cos(angle), r * std::sin(angle), 0.0f};
        float duration = glm::length(to - obj->transform().LocalPosition()) / speed;
        co_await eng::Tweens::LocalMove(obj, to, duration).WaitForCompletion();
    }
}

}  // namespace pelko
