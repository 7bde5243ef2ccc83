#pragma once
// A scholar who throws a knife at the cowering hero when he wins, and leaves his book in the
// arena when he falls.
#include "game/characters/Boss.h"

namespace pelko {

class Quorlin : public Boss {
public:
    eng::Handle<eng::GameObject> book;  // inactive until the boss dies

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
