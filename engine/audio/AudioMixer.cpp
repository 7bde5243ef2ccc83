/*
 * Keeps named parameters, each with a current value and the default ClearFloat returns to, and
 * turns the main level from decibels into a linear gain. Decibel values are clamped on the way in,
 * both when exposed and when set.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {

AudioMixer::AudioMixer() {
    ExposeParameter("MainVolume", 0.0f);
}

void AudioMixer::ExposeParameter(std::string name, float defaultValue, bool decibels) {
    if (decibels) defaultValue = std::clamp(defaultValue, kSilentDb, kMaxDb);
    // Exposing a name again replaces its value, default and kind.
    params_[std::move(name)] = Parameter{defaultValue, defaultValue, decibels};
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    if (!std::isfinite(value)) {
        Log::Warning("Audio mixer: " + std::string(name) + " cannot be set to " +
                     std::to_string(value));
        return false;
    }
    if (it->second.decibels) value = std::clamp(value, kSilentDb, kMaxDb);
    it->second.value = value;
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    value = it->second.value;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    it->second.value = it->second.defaultValue;
    return true;
}

bool AudioMixer::HasParameter(std::string_view name) const {
    return params_.contains(name);
}

float AudioMixer::Gain() const {
    auto it = params_.find(std::string_view("MainVolume"));
    // Full level if the parameter is not found.
    return it == params_.end() ? 1.0f : DbToGain(it->second.value);
}

float AudioMixer::DbToGain(float db) {
    // Written as a negated test so that NaN also gives silence. Above the floor, -20 dB gives 0.1
    // and 20 dB gives 10.
    if (!(db > kSilentDb)) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

// Zero, negative and NaN gains return the floor, avoiding their logarithm. A gain of 0.5 gives
// about -6 dB.
float AudioMixer::GainToDb(float gain) {
    if (!(gain > 0.0f)) return kSilentDb;
    return std::max(kSilentDb, 20.0f * std::log10(gain));
}

}  // namespace eng
