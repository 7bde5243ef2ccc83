#pragma once
// A bear of a brute. When he wins he roars and chases the screaming hero off the screen; beaten,
// he turns tail while the hero runs after him.
#include "game/characters/Boss.h"

namespace pelko {

class Zemlar : public Boss {
public:
    float zemlarSpeed = 3.2f;           // world units per second of his runs
    float pelkoSpeed = 2.6f;            // world units per second of the hero's flight
    float pelkoRunTimeScale = 1.4f;     // playback speed of the hero's scared run
    float victoryChaseLastPos = -4.6f;  // where the chase ends; he flees to its negation

    void OnVictory() override;
    void Defeat(std::function<void()> onDeath, float timesScale,
                eng::AudioClipPtr customSound) override;
    void DescribeNeeds(BossNeeds& needs) const override;

protected:
    eng::Routine VictorySequence(float victoryAnimDuration,
                                 std::function<void()> onAnimationComplete,
                                 float timesScale) override;
};

}  // namespace pelko
