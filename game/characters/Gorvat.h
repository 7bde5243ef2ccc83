#pragma once
// A general on his reviewing stand with a squad of soldiers. When he wins the squad marches the
// hero away to a march, and after a silence a shot rings out. Beaten while the game speaks
// Georgian, he closes the level with a sound of his own.
#include "game/characters/Boss.h"

namespace pelko {

class Gorvat : public Boss {
public:
    eng::Handle<eng::GameObject> pelkoParent;     // in the squad: the hero is held here
    eng::Handle<eng::GameObject> soldiersParent;  // the squad, moved as one
    float soldiersSpeed = 2.4f;                   // world units per second of the march
    float pelkoTimeScale = 1.0f;                  // playback speed of the hero's scared run
    float delayBeforeShot = 1.0f;
    float ShotDelay = 2.0f;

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
