#pragma once
// One blob stuck on the relax-mode head: it wobbles when the head is tapped (never leaving the
// head's circle), flies off spinning and shrinking when thrown, and is re-placed after landing.
#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Routine.h"

namespace pelko {

class UI_Tylarwi : public eng::Component {
public:
    eng::Handle<eng::RectTransform> rectTransform;
    glm::vec2 rotationSpeedRange{60.0f, 180.0f};  // degrees per second
    glm::vec2 xShakeSpeedRange{8.0f, 14.0f};      // radians per second of game time
    glm::vec2 xShakeAmountRange{2.0f, 6.0f};
    glm::vec2 yShakeSpeedRange{8.0f, 14.0f};
    glm::vec2 yShakeAmountRange{2.0f, 6.0f};
    eng::RoutineHandle shakeRoutine;
    bool isThrown = false;
    eng::Handle<eng::RectTransform> center;
    float radius = 0.0f;

    void initBorders(eng::RectTransform* centerRect, float r);
    void Shake(float shakeDuration);
    void Throw(const glm::vec3& dest, float duration, float rotationSpeed, int rotationDir,
               std::function<void()> onComplete);
    void Reset(const glm::vec2& pos, const glm::vec2& size);

    void Awake() override;

    // Puts the anchored position to `pos` now, whatever moved the object this frame.
    void PlaceAnchored(const glm::vec2& pos);
    eng::RectTransform* Rect();

private:
    eng::Routine ShakeRoutine(float shakeDuration);
};

}  // namespace pelko
