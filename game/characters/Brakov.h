#pragma once
// A pilot with his bomber: when he wins he waves his plane over, it drops its bomb on the
// cowering hero and the blast knocks him flat. Beaten while the game speaks Georgian, he closes
// the level with a sound of his own.
#include "game/characters/Boss.h"

namespace pelko {

class Brakov : public Boss {
public:
    eng::Handle<eng::Armature> plane;   // the bomber, its own skeleton in the template
    float planeSpeed = 4.5f;            // world units per second of both legs
    float bombHitDuration = 0.7f;       // seconds of the bomb's fall onto the hero
    float pelkoFallTimeScale = 2.5f;    // playback speed of the hero's knock-down
    eng::Handle<eng::GameObject> bomb;  // under the plane's path, inactive until dropped

    void OnVictory() override;
    void Defeat(std::function<void()> onDeath, float timesScale,
                eng::AudioClipPtr customSound) override;
    void DescribeNeeds(BossNeeds& needs) const override;

protected:
    eng::Routine GoToIdle(float timesScale) override;
    eng::Routine VictorySequence(float victoryAnimDuration,
                                 std::function<void()> onAnimationComplete,
                                 float timesScale) override;
};

}  // namespace pelko
