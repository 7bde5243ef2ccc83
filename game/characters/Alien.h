#pragma once
// A little creature that its flying saucer beams down into the arena. When it wins it is beamed
// back up, and the saucer returns for the hero, draws him up shrinking and flies off with him;
// when it loses the saucer comes to fetch what is left of it.
#include "engine/core/Tween.h"
#include "game/characters/Boss.h"

namespace pelko {

class Alien : public Boss {
public:
    eng::Handle<eng::Armature> alienShip;     // the saucer, its own skeleton in the template
    eng::Handle<eng::GameObject> alienPoint;  // where the saucer hovers above the boss
    float shipEnterDuration = 1.2f;           // seconds of every flight of the saucer
    float shipEnterOffsetX = 4.0f;            // its waiting place: this far right and up

    void OnVictory() override;
    void EnterScene(const glm::vec3& pos, eng::GameObject* parent, float timesScale) override;
    void Victory(std::function<void()> onAnimationComplete, float timesScale) override;
    eng::Routine Die(glm::vec3 dir, float strenght, eng::AudioClipPtr customSound,
                     std::function<void()> onDeath, float timesScale) override;
    void DescribeNeeds(BossNeeds& needs) const override;

    // Up and to the right of alienPoint, out of sight.
    glm::vec3 WaitingPlace() const;

protected:
    eng::Routine GoToIdle(float timesScale) override;
    eng::Routine VictorySequence(float victoryAnimDuration,
                                 std::function<void()> onAnimationComplete,
                                 float timesScale) override;

private:
    eng::GameObject* Ship() const;
    void PlayShip(std::string_view name, int repeat);
    float ShipDuration(std::string_view name) const;
    glm::vec3 PointPosition() const;
    // Tweens the saucer with the default easing; an inactive tween when there is no saucer.
    eng::Tween FlyShip(const glm::vec3& to);
};

}  // namespace pelko
