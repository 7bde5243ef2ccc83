#pragma once
// The master mixer. Its level is an exposed parameter in decibels, "MainVolume": 0 is full
// level, -80 (or below) silent. Parameters are read and written by name, so that a tween can
// drive them like any float.
#include <map>
#include <string>
#include <string_view>

namespace eng {

class AudioMixer {
public:
    static constexpr float kSilentDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    AudioMixer();

    // False for a name that is not exposed, or a value that is not a number.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;
    // Back to the value it was exposed with.
    bool ClearFloat(std::string_view name);
    bool HasParameter(std::string_view name) const;
    // Adds a parameter (another bus level, an effect amount); decibel levels clamp to
    // [kSilentDb, kMaxDb].
    void ExposeParameter(std::string name, float defaultValue, bool decibels = true);

    // Linear gain of the master level.
    float Gain() const;

    // 10^(dB/20); kSilentDb or below is exactly 0.
    static float DbToGain(float db);
    static float GainToDb(float gain);

private:
    struct Parameter {
        float value;
        float defaultValue;
        bool decibels;
    };
    std::map<std::string, Parameter, std::less<>> params_;
};

}  // namespace eng
