/*
 * Moves the runner through one run and decides how it ends. Update follows the manager's
 * gameActive flag to start or finish the run, reads the jump keys and checks for a fall;
 * FixedUpdate sets the body's velocity and answers the jump request that RequestJump left as a
 * time stamp. Collision callbacks count ground contacts, on which jumping and the air animation
 * rest, while trigger callbacks handle obstacles and pick-ups. After a crash or a finish,
 * ResetRunner must be called before another run can start.
 */
#include "game/world/ProgressRunner.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Input.h"
#include "engine/ui/UiKeyClaim.h"
#include "game/audio/SoundController.h"
#include "game/world/GameManagerInfinitum.h"
#include "game/world/LevelContent.h"
#include "game/world/PowerUp.h"
#include "game/world/TimedPowerUp.h"
#include "game/world/ViewportScreenData.h"

namespace pelko {
namespace {

// How long a jump asked for just before landing, or just after running off an edge, still counts.
constexpr double kJumpBuffer = 0.12;
constexpr double kCoyoteTime = 0.08;
// How long after a run ends its jump keys stay the game's (real seconds).
constexpr double kKeysAfterTheEnd = 1.0;

// Takes a pointer to member so that the clip is read only once a controller is known to exist;
// with none, the call is silent.
void PlaySound(eng::AudioClipPtr SoundController::*clip) {
    if (SoundController* sc = SoundController::Instance()) sc->PlaySound(sc->*clip);
}

}  // namespace

void ProgressRunner::Awake() {
    if (!body) body = GetComponent<eng::Rigidbody2D>();
    if (!animator) animator = GetComponent<eng::Armature>();
    // The jump keys are his while he runs: they never press a button that has the focus.
    auto* claim = gameObject().AddComponent<eng::UiKeyClaim>();
    claim->keys = {SDLK_SPACE, SDLK_UP, SDLK_w};
    claim->padButtons = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_UP};
    eng::Handle<ProgressRunner> self = this;
    // A moment past the end of a run too: jumps hammered into a crash do not press the result
    // panel's buttons.
    claim->holds = [self] {
        GameManagerInfinitum* gm = GameManagerInfinitum::Instance();
        if (!self) return false;
        // The second half covers the gap between the game turning active and the Update that sets
        // running_.
        if (self->running_ || (gm && gm->gameActive && !self->crashed_ && !self->finished_))
            return true;
        return self->endedAt_ >= 0.0 &&
               eng::Time::RealTimeExact() - self->endedAt_ < kKeysAfterTheEnd;
    };
}

bool ProgressRunner::shielded() const {
    // A handle in the list may be empty, so each is tested before its timer is asked.
    for (const auto& p : shields)
        if (p && p->Running()) return true;
    return false;
}

void ProgressRunner::Play(const char* animation, int repeat) {
    if (animator && animator->LastAnimationName() != animation) animator->Play(animation, repeat);
}

void ProgressRunner::ResetRunner(const glm::vec3& position) {
    running_ = crashed_ = finished_ = false;
    endedAt_ = -1.0;
    jumpWanted_ = -1.0;
    jumps_ = 0;
    transform().SetPosition(position);
    transform().SetRotation(glm::quat(1, 0, 0, 0));
    if (body) {
        body->SetPosition({position.x, position.y});
        body->SetVelocity({0.0f, 0.0f});
    }
    if (animator) animator->Play("Idle", 0);
    if (shieldBubble) shieldBubble->SetActive(false);
}

void ProgressRunner::RequestJump() {
    if (!running_) return;
    jumpWanted_ = eng::Time::GameTimeExact();
}

void ProgressRunner::Update() {
    GameManagerInfinitum* gm = GameManagerInfinitum::Instance();
    const bool active = gm && gm->gameActive;
    // crashed_ and finished_ keep a run that has ended from starting again while the game is still
    // active.
    if (active && !running_ && !crashed_ && !finished_) {
        running_ = true;
        Play("Run");
    } else if (!active && running_) {
        // The game ended without a crash: the finish line.
        running_ = false;
        finished_ = true;
        endedAt_ = eng::Time::RealTimeExact();
        if (body) body->SetVelocity({0.0f, body->velocity().y});
        if (animator) animator->Play("Idle", 0);
        PlaySound(&SoundController::PelkoVictoryRunEndSound);
    }
    if (running_) {
        using eng::Input;
        if (Input::GetKeyDown(SDL_SCANCODE_SPACE) || Input::GetKeyDown(SDL_SCANCODE_UP) ||
            Input::GetKeyDown(SDL_SCANCODE_W) || Input::GetPadButtonDown(SDL_CONTROLLER_BUTTON_A) ||
            Input::GetPadButtonDown(SDL_CONTROLLER_BUTTON_DPAD_UP))
            RequestJump();
        // In the air he flails; back on the ground he runs on.
        const bool air = !grounded();
        if (air != airborneShown_) {
            Play(air ? "Run_scary" : "Run");
            airborneShown_ = air;
        }
        if (viewport) {
            glm::vec3 head = transform().Position() + glm::vec3(0, 2.0f, 0);
            // Tests a point 2 units above the object's position, so at y = -7 the tested height is
            // -5. Shields are not asked here: a fall ends the run even with one.
            if (viewport->GetBorderCollision({head.x, head.y}) ==
                ViewportScreenData::BorderCollision::Down) {
                PlaySound(&SoundController::PelkoScreamSound);
                Crash();
            }
        }
    }
    if (shieldBubble) shieldBubble->SetActive(shielded());
}

void ProgressRunner::FixedUpdate() {
    if (!running_ || !body) return;
    glm::vec2 v = body->velocity();
    // Set anew at every physics step, so a contact cannot slow him for longer than a step; y stays
    // with the physics unless a jump begins.
    v.x = speed;
    const double now = eng::Time::GameTimeExact();
    if (grounded()) lastGrounded_ = now;
    const bool canJump = grounded() || now - lastGrounded_ <= kCoyoteTime;
    // With the last ground contact at 5.00, a request at 5.05 still jumps in a step at 5.06 but
    // not in one at 5.10, past the 0.08 s. The limit on v.y refuses a jump while he is already
    // rising.
    if (jumpWanted_ >= 0.0 && now - jumpWanted_ <= kJumpBuffer && canJump && v.y <= 0.5f) {
        v.y = JumpPhysics::kVelocity;
        // Both stamps are cleared so that one request gives one jump and the grace time after
        // leaving the ground cannot grant a second.
        jumpWanted_ = -1.0;
        lastGrounded_ = -1.0;
        ++jumps_;
        PlaySound(&SoundController::onClickSound);
    }
    body->SetVelocity(v);
}

void ProgressRunner::OnCollisionEnter2D(eng::GameObject& other) {
    // A count, not a flag: crossing from one ground piece to the next may go 1, 2, 1, and he stays
    // grounded throughout.
    if (other.CompareTag(kGroundTag)) ++groundContacts_;
}

void ProgressRunner::OnCollisionExit2D(eng::GameObject& other) {
    if (other.CompareTag(kGroundTag) && groundContacts_ > 0) --groundContacts_;
}

void ProgressRunner::OnTriggerEnter2D(eng::GameObject& other) {
    if (!running_) return;
    if (other.CompareTag(kObstacleTag)) {
        if (!shielded()) {
            PlaySound(&SoundController::pelkoOuch);
            Crash();
        }
        return;
    }
    PowerUp* pick = other.GetComponent<PowerUp>();
    if (!pick) return;
    // Taken once: it stops touching anything and shows no more, though a timed one's object
    // stays until its effect ends.
    for (eng::Collider2D* c : other.GetComponentsInChildren<eng::Collider2D>(true))
        c->SetEnabled(false);
    for (eng::Renderer2D* r : other.GetComponentsInChildren<eng::Renderer2D>(true))
        r->SetEnabled(false);
    if (pick->Name == "Coin") {
        onCoin.Invoke();
        PlaySound(&SoundController::rightAnswerSoundSound);
    } else {
        PlaySound(&SoundController::rightAnswerSoundSoundBoss);
    }
    pick->UsePowerUp();
}

void ProgressRunner::Crash() {
    if (crashed_) return;
    crashed_ = true;
    endedAt_ = eng::Time::RealTimeExact();
    // Cleared before GameOver, so that Update does not take the inactive game for a finish and
    // play the victory sound.
    running_ = false;
    if (body) body->SetVelocity({0.0f, body->velocity().y});
    if (animator) animator->Play("turnover", 1);
    if (GameManagerInfinitum* gm = GameManagerInfinitum::Instance()) gm->GameOver();
}

}  // namespace pelko
