#include "engine/core/Time.h"

namespace eng {

void Time::BeginFrame(float realDelta) {
    if (realDelta < 0.0f) realDelta = 0.0f;
    // A long stall (debugger, window drag) must not teleport the game.
    float capped = realDelta > s_.maxDelta ? s_.maxDelta : realDelta;
    s_.unscaledDelta = capped;
    s_.realTime += realDelta;
    s_.delta = capped * s_.timeScale;
    s_.gameTime += s_.delta;
    ++s_.frameCount;
}

void Time::Reset() { s_ = detail::TimeState{}; }

}  // namespace eng
