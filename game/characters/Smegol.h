#pragma once
// A creature that throws a rock at the hero's head when it wins; when beaten it first
// staggers ("Predeath").
#include "game/characters/Boss.h"

namespace pelko {

class Smegol : public Boss {
public:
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
