#pragma once
// A cartoon villain with a small double of himself. When he wins the double chases the fleeing
// hero off the screen; when he loses the double runs off the other way before the hero's run.
#include "game/characters/Boss.h"

namespace pelko {

class DrEvil : public Boss {
public:
    eng::Handle<eng::Armature> smallDrEvil;  // the small double, its own object in the template
    float smallEvilSpeed = 3.0f;             // world units per second of the double's runs
    float pelkoSpeed = 2.6f;                 // world units per second of the hero's flight
    float pelkoRunTimeScale = 1.4f;          // playback speed of the hero's scared run
    float victoryChaseLastPos = -4.6f;       // world x where the chase ends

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
