#pragma once
// A robot that flies in on its rocket boots. When it wins it shoots the cowering hero, whose
// head explodes; beaten, it falls apart at double speed.
#include "game/characters/Boss.h"

namespace pelko {

class Terminator : public Boss {
public:
    float deathTimeScale = 2.0f;  // playback speed of its death

    void OnVictory() override;
    void EnterScene(const glm::vec3& pos, eng::GameObject* parent, float timesScale) override;
    eng::Routine Die(glm::vec3 dir, float strenght, eng::AudioClipPtr customSound,
                     std::function<void()> onDeath, float timesScale) override;
    void DescribeNeeds(BossNeeds& needs) const override;

protected:
    eng::Routine GoToIdle(float timesScale) override;
    eng::Routine VictorySequence(float victoryAnimDuration,
                                 std::function<void()> onAnimationComplete,
                                 float timesScale) override;
};

}  // namespace pelko
