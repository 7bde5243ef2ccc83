#pragma once
// A growling virus that rolls in, swells, jumps onto the hero's head and swallows him; beaten,
// it withers with a last gurgle and is not thrown.
#include <glm/vec3.hpp>

#include "game/characters/Boss.h"

namespace pelko {

class Corona : public Boss {
public:
    float JumpPower = 1.2f;                       // height of the victory jump
    float jumpDuration = 0.7f;                    // seconds of the jump and of the swelling
    glm::vec3 pelkoEatScale{0.35f, 0.35f, 1.0f};  // the hero's local scale once swallowed
    float pelkoEatDuration = 0.9f;

    void OnVictory() override;
    void EnterScene(const glm::vec3& pos, eng::GameObject* parent, float timesScale) override;
    eng::Routine Die(glm::vec3 dir, float strenght, eng::AudioClipPtr customSound,
                     std::function<void()> onDeath, float timesScale) override;
    void DescribeNeeds(BossNeeds& needs) const override;

protected:
    eng::Routine VictorySequence(float victoryAnimDuration,
                                 std::function<void()> onAnimationComplete,
                                 float timesScale) override;
};

}  // namespace pelko
