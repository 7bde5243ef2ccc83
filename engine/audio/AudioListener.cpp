/*
 * Checks a new volume before it replaces the one shared by all listeners' callers.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

namespace eng {

void AudioListener::SetVolume(float volume) {
    // Infinity is ignored too, not clamped to 1.
    if (!std::isfinite(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace eng
