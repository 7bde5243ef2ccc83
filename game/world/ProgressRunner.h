#pragma once
// Pelko in the level-progress mode: he runs right by himself while a game is on; a tap, a
// click or Space (also Up or W) makes him jump. Obstacles end the run, pick-ups are used as he
// touches them, a fall out of the view's bottom ends it too.
#include <vector>

#include "engine/anim/Armature.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Rigidbody2D.h"

namespace pelko {

class TimedPowerUp;
class ViewportScreenData;

class ProgressRunner : public eng::Component {
public:
    float speed = 4.0f;
    eng::Handle<eng::Rigidbody2D> body;
    eng::Handle<eng::Armature> animator;
    eng::Handle<eng::GameObject> shieldBubble;  // shown while a shield lasts
    eng::Handle<ViewportScreenData> viewport;   // a fall past its bottom ends the run
    // The level's shield pick-ups: while the timer of one runs, obstacles do not hurt.
    std::vector<eng::Handle<TimedPowerUp>> shields;

    // A coin was picked up.
    eng::Event<> onCoin;

    // Asks for a jump: taken at once on the ground, or within a moment of landing.
    void RequestJump();
    // Back to `position`, standing, not running.
    void ResetRunner(const glm::vec3& position);
    bool grounded() const { return groundContacts_ > 0; }
    bool running() const { return running_; }
    bool crashed() const { return crashed_; }
    bool shielded() const;
    int jumps() const { return jumps_; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter2D(eng::GameObject& other) override;
    void OnCollisionExit2D(eng::GameObject& other) override;
    void OnTriggerEnter2D(eng::GameObject& other) override;

    static constexpr const char* kGroundTag = "Ground";
    static constexpr const char* kObstacleTag = "Obstacle";

private:
    void Crash();
    void Play(const char* animation, int repeat = 0);

    bool running_ = false;
    bool crashed_ = false;
    bool finished_ = false;
    double endedAt_ = -1.0;  // real time of the last crash or finish
    int groundContacts_ = 0;
    int jumps_ = 0;
    double jumpWanted_ = -1.0;  // game time of the last unanswered jump request
    double lastGrounded_ = -1.0;
    bool airborneShown_ = false;
};

}  // namespace pelko
