/*
 * Drives one blob's transform, frame by frame from a routine while it shakes and through tweens
 * while it is thrown. initBorders has to come before the first Shake: with a radius of 0, any
 * offset would be pulled to the centre. isThrown stops a new shake from starting during a flight,
 * and Reset gives the blob its place, size and full scale again.
 */
#include "game/ui/UI_Tylarwi.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiLayout.h"

namespace pelko {
namespace {

float Draw(const glm::vec2& range) {
    return eng::Random::Global().Range(range.x, range.y);
}

int Sign() {
    return eng::Random::Global().Range(0, 2) == 0 ? -1 : 1;
}

}  // namespace

void UI_Tylarwi::Awake() {
    Rect();
}

eng::RectTransform* UI_Tylarwi::Rect() {
    // The head may place its blobs before they woke up: the rectangle is found when needed.
    if (!rectTransform) rectTransform = gameObject().GetComponent<eng::RectTransform>();
    return rectTransform.Get();
}

void UI_Tylarwi::initBorders(eng::RectTransform* centerRect, float r) {
    center = centerRect;
    radius = r;
}

void UI_Tylarwi::PlaceAnchored(const glm::vec2& pos) {
    if (!Rect()) return;
    // A layout first folds any move of the Transform into the anchored position; then the new
    // one is laid out at once, so nothing of the old place leaks into it.
    eng::UiLayout::LayoutSubtree(gameObject());
    rectTransform->SetAnchoredPosition(pos);
    eng::UiLayout::LayoutSubtree(gameObject());
}

void UI_Tylarwi::Shake(float shakeDuration) {
    if (isThrown) return;
    // A new shake replaces the running one; two routines would write the position from different
    // origins in the same frame.
    if (shakeRoutine.IsRunning()) StopRoutine(shakeRoutine);
    shakeRoutine = StartRoutine(ShakeRoutine(shakeDuration), "TylarwiShake");
}

// Speeds, amounts and directions are drawn once per shake, so the path stays a smooth wave.
// Drawing them in the loop would make the blob jump at random.
eng::Routine UI_Tylarwi::ShakeRoutine(float shakeDuration) {
    const glm::vec3 origin = transform().Position();
    const int spinSign = Sign();
    const int xSign = Sign();
    const int ySign = Sign();
    const float xSpeed = Draw(xShakeSpeedRange);
    const float xAmount = Draw(xShakeAmountRange);
    const float ySpeed = Draw(yShakeSpeedRange);
    const float yAmount = Draw(yShakeAmountRange);
    const float spin = Draw(rotationSpeedRange);
    const double end = eng::Time::GameTimeExact() + shakeDuration;
    while (eng::Time::GameTimeExact() <= end) {
        const float t = eng::Time::GameTime();
        transform().RotateZ(eng::Time::DeltaTime() * spin * static_cast<float>(spinSign));
        // The offset is added to the fixed origin, not to the last position, so it cannot add up:
        // with an amount of 5, x stays within 5 of the origin.
        transform().SetPosition({origin.x + std::sin(t * xSpeed) * xAmount * xSign,
                                 origin.y + std::cos(t * ySpeed) * yAmount * ySign, origin.z});
        if (Rect()) {
            // The position was just written to the Transform; the layout folds it into the
            // anchored position, which is read next.
            eng::UiLayout::LayoutSubtree(gameObject());
            glm::vec2 anchored = rectTransform->AnchoredPosition();
            float d = glm::length(anchored);
            // Pulls a blob outside the circle back along its own direction. With a radius of 40,
            // (30, 40) has length 50 and is scaled by 0.8 to (24, 32).
            if (d > radius && d > 0.0f) PlaceAnchored(anchored * (radius / d));
        }
        co_await eng::WaitForEndOfFrame{};
    }
    shakeRoutine.Reset();
}

void UI_Tylarwi::Throw(const glm::vec3& dest, float duration, float rotationSpeed, int rotationDir,
                       std::function<void()> onComplete) {
    isThrown = true;
    eng::GameObject* self = &gameObject();
    eng::Tweens::Scale(self, 0.0f, duration).SetEase(eng::Ease::InBack);
    const float step = rotationSpeed * static_cast<float>(rotationDir);
    eng::Tweens::Move(self, dest, duration)
        .OnUpdate([this, step] { transform().RotateZ(step); })
        .OnComplete([this, self, done = std::move(onComplete)] {
            // Cleared before the callback, so the callback may already call Shake. It must not
            // start tweens on this blob, as the KillAll after it would drop them.
            isThrown = false;
            if (done) done();
            // The shrink may still have a frame to go: it must not undo the landing's scale 1.
            eng::Tweens::KillAll(self);
        });
}

void UI_Tylarwi::Reset(const glm::vec2& pos, const glm::vec2& size) {
    if (Rect()) rectTransform->SetSizeDelta(size);
    PlaceAnchored(pos);
    transform().SetLocalScale(glm::vec3(1.0f));
    transform().RotateZ(eng::Random::Global().Range(0.0f, 360.0f));
    if (shakeRoutine.IsRunning()) StopRoutine(shakeRoutine);
    shakeRoutine.Reset();
}

}  // namespace pelko
