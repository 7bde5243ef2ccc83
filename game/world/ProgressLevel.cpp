/*
 * Turns a LevelData into scene objects and keeps the score of the run through them. Connect ties
 * it to the manager: a reset leads through BuildCurrent and LevelFor to Build, which removes the
 * previous level and lays the new one from scratch. During the run, checkpoint zones and coins
 * raise passed_ and coins_, which Build has set to zero, and the finish zone reports the win to
 * the manager. The manager's end event then reaches OnEnded, which stores the pay and the next
 * level number, so the following reset builds the next level. LateUpdate keeps the sky in step
 * with the camera.
 */
#include "game/world/ProgressLevel.h"

#include <cmath>
#include <string>

#include "engine/anim/Armature.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/PatternRenderer.h"
#include "engine/text/AssetsDir.h"
#include "game/audio/SoundController.h"
#include "game/core/AppData.h"
#include "game/world/CameraController.h"
#include "game/world/Checkpoint.h"
#include "game/world/CustomEventTrigger.h"
#include "game/world/GameManagerInfinitum.h"
#include "game/world/LevelInfo.h"
#include "game/world/Parallax.h"
#include "game/world/PatternScaler.h"
#include "game/world/ProgressRunner.h"
#include "game/world/Scroller.h"
#include "game/world/SlowMotionPowerUp.h"
#include "game/world/SurfaceSnapper.h"
#include "game/world/Ui_Manager.h"
#include "game/world/ViewportScreenData.h"

namespace pelko {
namespace {

constexpr float kGroundDepth = 6.0f;
// With the tail below, a level of length 60 has ground from -8 to 74, 82 units in all; the
// street's part count uses the same sum, so change them together.
constexpr float kLevelLead = 8.0f;   // ground before the start line
constexpr float kLevelTail = 14.0f;  // ground after the finish line
// Obstacles and pick-ups draw on this layer; ground, pits, flags and the finish go one layer
// lower, so they stay behind.
constexpr int kPieceSortingLayer = -2;

// Returns the armature even when the rig fails to load or has no idle animation, so callers may
// use the result unchecked.
eng::Armature* Art(eng::GameObject& obj, const char* rig, int sortingLayer = kPieceSortingLayer) {
    auto* arm = obj.AddComponent<eng::Armature>();
    arm->sortingLayer = sortingLayer;
    if (arm->LoadRig(eng::FindAssetsDir() / "rigs" / (std::string(rig) + ".json")) &&
        arm->HasAnimation("idle"))
        arm->Play("idle", 0);
    return arm;
}

// The earth under the road: a packed-soil tile with pebbles, and a grass tile for the top.
void EarthTile(eng::DrawList& dl, const eng::Rect& r) {
    dl.FillRect(r, eng::Hex(0x9a6a3f));
    const glm::vec2 o = r.Min(), s = r.Size();
    // Maps fractions of the tile to its rectangle, so the drawing scales with any tile size. The
    // pebbles all end short of the tile's edges, so repeats join without cut shapes.
    auto at = [&](float x, float y) { return o + glm::vec2(x * s.x, y * s.y); };
    dl.FillEllipse(at(0.25f, 0.3f), s * glm::vec2(0.09f, 0.06f), eng::Hex(0x7d5230));
    dl.FillEllipse(at(0.7f, 0.65f), s * glm::vec2(0.12f, 0.07f), eng::Hex(0x7d5230));
    dl.FillEllipse(at(0.55f, 0.2f), s * glm::vec2(0.05f, 0.04f), eng::Hex(0xb88a5c));
    dl.FillEllipse(at(0.15f, 0.8f), s * glm::vec2(0.05f, 0.035f), eng::Hex(0xb88a5c));
    dl.FillRect({r.x, r.y + r.h * 0.96f, r.w, r.h * 0.04f}, eng::Hex(0x8a5d36));
}

void GrassTile(eng::DrawList& dl, const eng::Rect& r) {
    dl.FillRect({r.x, r.y, r.w, r.h * 0.55f}, eng::Hex(0x4c9a3b));
    dl.FillRect({r.x, r.y + r.h * 0.55f, r.w, r.h * 0.3f}, eng::Hex(0x6cc24a));
    // Four blades centred at 0.125, 0.375, 0.625 and 0.875 of the width, each 0.07 to either side,
    // so none crosses into the next tile. Odd ones reach the full height, even ones 0.92 of it.
    for (int i = 0; i < 4; ++i) {
        float x = r.x + r.w * (0.125f + 0.25f * i);
        glm::vec2 tri[3] = {{x - r.w * 0.07f, r.y + r.h * 0.8f},
                            {x, r.y + r.h * (i % 2 ? 1.0f : 0.92f)},
                            {x + r.w * 0.07f, r.y + r.h * 0.8f}};
        dl.FillConvexPolygon(tri, eng::Hex(0x6cc24a));
    }
    dl.FillRect({r.x, r.y, r.w, r.h * 0.08f}, eng::Hex(0x3a7a2c));
}

// Earth and grass share one layer below the pieces, so sortingOrder alone decides between them:
// earth is 0, grass 1.
eng::PatternRenderer* Surface(eng::GameObject& obj, void (*tile)(eng::DrawList&, const eng::Rect&),
                              glm::vec2 tiling, int sortingOrder) {
    auto* p = obj.AddComponent<eng::PatternRenderer>();
    p->material.name = "earth";
    p->material.tile = tile;
    p->material.mainTextureScale = tiling;
    p->sortingLayer = kPieceSortingLayer - 1;
    p->sortingOrder = sortingOrder;
    return p;
}

// Takes a pointer to member so that the caller can name a clip without holding a controller; with
// no controller in place nothing plays.
void Sound(eng::AudioClipPtr SoundController::*clip) {
    if (SoundController* sc = SoundController::Instance()) sc->PlaySound(sc->*clip);
}

}  // namespace

void ProgressLevel::Connect() {
    // Hooks up only once, since a second set of listeners would build each level twice and count
    // each coin twice. Without a manager connected_ stays false, so a later call can still
    // succeed.
    if (connected_ || !manager) return;
    connected_ = true;
    manager->OnManagerResetEvent.AddListener([this] { BuildCurrent(); }, LifeToken());
    manager->OnGameEnded.AddListener([this](bool won) { OnEnded(won); }, LifeToken());
    if (runner)
        runner->onCoin.AddListener(
            [this] {
                // Coins are only counted and shown here; OnEnded adds them to the stored money.
                ++coins_;
                if (ui) {
                    ui->levelCoins = coins_;
                    ui->RefreshCoinsUI();
                }
            },
            LifeToken());
}

LevelData ProgressLevel::LevelFor(int levelNumber) const {
    if (levels.empty()) {
        // No authored levels could be read: a plain stretch, so the mode still plays.
        LevelData fallback;
        fallback.obstacles = {{14.0f, "crate"}, {26.0f, "spikes"}, {38.0f, "crate"}};
        fallback.checkpoints = {20.0f, 40.0f};
        return fallback;
    }
    const int n = static_cast<int>(levels.size());
    // Level numbers start at 1, and anything lower gives the first level. With 3 authored levels,
    // number 8 has index 7: level 7 % 3 = 1, the second one, in round 7 / 3 = 2, at 1.16 times its
    // speed.
    const int index = std::max(0, levelNumber - 1);
    LevelData level = levels[static_cast<std::size_t>(index % n)];
    // Another round of the same levels runs faster; the pits were checked at the authored speed,
    // so they stay jumpable.
    level.speed *= 1.0f + 0.08f * static_cast<float>(index / n);
    return level;
}

// Restart and next level both arrive here through the manager's reset. Which level is built
// depends only on the stored number, which OnEnded has already raised after a win.
void ProgressLevel::BuildCurrent() {
    Build(LevelFor(AppData::currentLevel()));
}

void ProgressLevel::Ground(eng::GameObject& parent, float from, float to) {
    const float width = to - from;
    // Skips slivers and empty stretches, such as the one between two pits that touch.
    if (width <= 0.05f) return;
    eng::GameObject* g = scene().CreateObject("Ground", &parent);
    g->SetTag(ProgressRunner::kGroundTag);
    // The position is the centre of the piece, so half the depth is taken off to put its top
    // exactly at groundY. A piece from -8 to 24 is 32 wide and centred at 8.
    g->transform().SetPosition({(from + to) * 0.5f, groundY - kGroundDepth * 0.5f, 0.0f});
    g->transform().SetLocalScale({width, kGroundDepth, 1.0f});
    // A unit box, because the object's scale already carries the width and depth.
    auto* box = g->AddComponent<eng::BoxCollider2D>(glm::vec2(1.0f, 1.0f));
    box->SetFriction(0.0f);
    // One earth tile per unit of length, six down: the scaler keeps that density whatever the
    // piece's length.
    Surface(*g, EarthTile, {1.0f, kGroundDepth}, 0);
    g->AddComponent<PatternScaler>()->NormalSurfaceScale = {1.0f, 1.0f};
    eng::GameObject* grass = scene().CreateObject("Grass", &parent);
    // The strip is 0.36 high, so it covers the road's edge from 0.30 below groundY to 0.06 above
    // it. It has no collider: the runner stands on the earth box.
    grass->transform().SetPosition({(from + to) * 0.5f, groundY - 0.12f, 0.0f});
    grass->transform().SetLocalScale({width, 0.36f, 1.0f});
    Surface(*grass, GrassTile, {2.0f, 1.0f}, 1);
    grass->AddComponent<PatternScaler>()->NormalSurfaceScale = {1.0f, 1.0f};
}

void ProgressLevel::Pit(eng::GameObject& parent, float from, float to) {
    const float width = to - from;
    if (width <= 0.0f) return;
    // The hole is drawn one unit wide and stretched across: its bands and shadow run sideways.
    eng::GameObject* hole = scene().CreateObject("Pit", &parent);
    hole->transform().SetPosition({(from + to) * 0.5f, groundY, 0.0f});
    hole->transform().SetLocalScale({width, 1.0f, 1.0f});
    // Order -1 puts the hole behind the earth and grass on the same layer, while the edges at 2
    // overlap both and hide the seams.
    Art(*hole, "progress_pit", kPieceSortingLayer - 1)->sortingOrder = -1;
    // The edges keep their shape: the left one as drawn, the right one its mirror.
    for (int side = 0; side < 2; ++side) {
        eng::GameObject* edge =
            scene().CreateObject(side ? "PitRightEdge" : "PitLeftEdge", &parent);
        edge->transform().SetPosition({side ? to : from, groundY, 0.0f});
        edge->transform().SetLocalScale({side ? -1.0f : 1.0f, 1.0f, 1.0f});
        Art(*edge, "progress_pit_edge", kPieceSortingLayer - 1)->sortingOrder = 2;
    }
}

void ProgressLevel::Build(const LevelData& level) {
    current_ = level;
    passed_ = 0;
    coins_ = 0;
    // The level's pieces hang under the root and go with it. The backdrops are created without a
    // parent, so they have to be destroyed one by one.
    if (root_) scene().Destroy(root_.Get());
    for (auto& b : backdrops_)
        if (b) scene().Destroy(b.Get());
    backdrops_.clear();

    eng::GameObject* root = scene().CreateObject("Level");
    root_ = root;
    auto* info = root->AddComponent<LevelInfo>();
    eng::GameObject* start = scene().CreateObject("playerStartPos", root);
    start->transform().SetPosition({0.0f, groundY + 0.05f, 0.0f});
    info->playerStartPos = start;

    // The street behind: the scenery's own segments, laid once along the whole level.
    eng::GameObject* strip = scene().CreateObject("Environment", root);
    eng::GameObject* stripStart = scene().CreateObject("Environment Start", strip);
    stripStart->transform().SetPosition({-kLevelLead, groundY, 0.0f});
    auto* scroller = strip->AddComponent<Scroller>();
    scroller->startPos = stripStart;
    for (int i = 0; i < 3; ++i)
        scroller->prefabs.push_back(TemplateRef{level.scenery + "_Level_" + std::to_string(i)});
    // For a length of 60, 82 / 6 rounds up to 14, and the spare one makes 15 parts.
    scroller->partsCount =
        static_cast<int>(std::ceil((level.length + kLevelLead + kLevelTail) / 6.0f)) + 1;
    info->envirnoment = scroller;
    info->Initialise();
    // Initialise leaves the strip asleep, so it must be woken after that call, not before.
    strip->SetActive(true);

    // The sky: two copies of the scenery's background drift behind at three quarters of the
    // camera's pace.
    const std::string bg = level.scenery + "_Background_0";
    for (int i = 0; i < 2; ++i) {
        eng::GameObject* b =
            scene().Instantiate(bg, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), nullptr);
        if (!b) break;
        if (auto* p = b->GetComponent<Parallax>()) {
            // LateUpdate places the backdrops itself; a running Parallax would move them as well.
            // The component is still read for the picture's width.
            p->SetEnabled(false);
            if (p->_length > 0.0f) backdropWidth_ = p->_length;
        }
        if (auto* art = b->GetComponentInChildren<eng::Renderer2D>(true))
            backdropTop_ = art->bounds().max().y - b->transform().Position().y;
        backdrops_.emplace_back(b);
    }

    // Ground from the lead-in to the tail, cut by the pits.
    float from = -kLevelLead;
    // Relies on the pits being in ascending order: each one closes the ground before it and starts
    // the next piece at its far end. With a single pit [24, 26] and length 60, ground runs from -8
    // to 24 and from 26 to 74.
    for (glm::vec2 gap : level.gaps) {
        Ground(*root, from, gap.x);
        Pit(*root, gap.x, gap.y);
        from = gap.y;
    }
    Ground(*root, from, level.length + kLevelTail);

    for (const LevelObstacle& o : level.obstacles) {
        const glm::vec2 size = ObstacleSize(o.type);
        // An unknown type has size zero and is left out.
        if (size.x <= 0.0f) continue;
        eng::GameObject* ob = scene().CreateObject("Obstacle_" + o.type, root);
        ob->SetTag(ProgressRunner::kObstacleTag);
        ob->transform().SetPosition({o.x, groundY, 0.0f});
        Art(*ob, ("progress_" + o.type).c_str());
        // A little smaller than it looks: a graze is not a crash.
        auto* hit = ob->AddComponent<eng::BoxCollider2D>(size * glm::vec2(0.8f, 0.85f));
        // The box is 0.85 of the height and centred at 0.45, so it spans 0.025 to 0.875 of the
        // obstacle's height.
        hit->SetOffset({0.0f, size.y * 0.45f});
        hit->SetIsTrigger(true);
    }

    const int total = static_cast<int>(level.checkpoints.size());
    for (int i = 0; i < total; ++i) {
        eng::GameObject* cp = scene().CreateObject("Checkpoint_" + std::to_string(i + 1), root);
        cp->transform().SetPosition(
            {level.checkpoints[static_cast<std::size_t>(i)], groundY, 0.0f});
        eng::GameObject* flag = scene().CreateObject("Flag", cp);
        flag->transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        Art(*flag, "progress_flag", kPieceSortingLayer - 1);
        auto* zone = cp->AddComponent<eng::BoxCollider2D>(glm::vec2(0.4f, 12.0f));
        // Reaches from 2 below the ground to 10 above it. A jump rises about 1.53, so the runner
        // cannot pass over the zone; the finish line uses the same box.
        zone->SetOffset({0.0f, 4.0f});
        auto* checkpoint = cp->AddComponent<Checkpoint>();
        checkpoint->onEnterEvent.AddListener([this] { OnCheckpoint(); }, LifeToken());
    }

    eng::GameObject* finish = scene().CreateObject("Finish", root);
    finish->transform().SetPosition({level.length, groundY, 0.0f});
    Art(*finish, "progress_finish", kPieceSortingLayer - 1);
    auto* line = finish->AddComponent<eng::BoxCollider2D>(glm::vec2(0.4f, 12.0f));
    line->SetOffset({0.0f, 4.0f});
    line->SetIsTrigger(true);
    auto* trigger = finish->AddComponent<CustomEventTrigger>();
    eng::Handle<GameManagerInfinitum> gm = manager;
    trigger->onTriggerEnterEvent.AddListener(
        [this, gm] {
            if (ui) ui->SetProgress(1.0f);
            if (gm) gm->Won();
        },
        LifeToken());

    // Pick-ups are kept inside the band the runner can reach.
    eng::GameObject* reach = scene().CreateObject("PickupReach", root);
    // The band runs from 0.25 to about 3.38 above the ground: the jump height of about 1.53 plus
    // 1.6.
    reach->transform().SetPosition(
        {level.length * 0.5f, groundY + 0.25f + (JumpPhysics::Height() + 1.6f) * 0.5f, 0.0f});
    auto* band = reach->AddComponent<eng::BoxCollider2D>(
        glm::vec2(level.length + kLevelLead, JumpPhysics::Height() + 1.6f));
    // Serves only as a shape for the snapper below, so it must not take part in collisions.
    band->SetEnabled(false);
    // The old entries belong to the level just removed; the loop below adds this level's shields.
    if (runner) runner->shields.clear();
    for (const LevelPickup& p : level.pickups) {
        eng::GameObject* obj = scene().CreateObject("Pickup_" + p.type, root);
        // At y = 0 the 0.6 box spans 0.25 to 0.85 above the ground, so its lower edge rests
        // exactly on the bottom of the band.
        obj->transform().SetPosition({p.x, groundY + 0.55f + p.y, 0.0f});
        auto* box = obj->AddComponent<eng::BoxCollider2D>(glm::vec2(0.6f, 0.6f));
        box->SetIsTrigger(true);
        obj->AddComponent<SurfaceSnapper>()->XY_Frontsnap(band);
        if (p.type == "coin") {
            Art(*obj, "progress_coin");
            obj->AddComponent<PowerUp>()->Name = "Coin";
        } else if (p.type == "slowmo") {
            Art(*obj, "progress_slowmo");
            auto* slow = obj->AddComponent<SlowMotionPowerUp>();
            slow->Name = "SlowMotion";
            slow->duration = 3.0f;
            slow->timeScale = 0.5f;
        } else if (p.type == "shield") {
            Art(*obj, "progress_shield");
            auto* shield = obj->AddComponent<TimedPowerUp>();
            shield->Name = "Shield";
            shield->duration = 4.0f;
            if (runner) runner->shields.emplace_back(shield);
        }
    }

    if (runner) {
        runner->speed = level.speed;
        runner->ResetRunner(start->transform().Position());
    }
    ViewportScreenData::GetWorldCorners();
    if (cameraController) {
        // Straight to the start, not eased there from the last run's end.
        float lerp = cameraController->followLerpValue;
        // A blend of 1 covers the whole distance in one step. This follows ResetRunner, so a
        // camera that follows the runner finds it at the start, and the authored value is put back
        // right after.
        cameraController->followLerpValue = 1.0f;
        cameraController->ResetCamera();
        cameraController->followLerpValue = lerp;
    }
    if (ui) ui->levelCoins = 0;
    RefreshCounter();
    // Places the new backdrops at once, now that the camera has reached its final position.
    LateUpdate();
}

void ProgressLevel::OnCheckpoint() {
    ++passed_;
    const int total = static_cast<int>(current_.checkpoints.size());
    // The finish counts as the last step: with 2 checkpoints the bar shows 1/3, then 2/3, and the
    // finish line sets it to 1.
    if (ui) ui->SetProgress(static_cast<float>(passed_) / static_cast<float>(total + 1));
    RefreshCounter();
    Sound(&SoundController::rightAnswerSoundSound);
}

void ProgressLevel::RefreshCounter() {
    if (ui && ui->currentArrowsText)
        ui->currentArrowsText->SetText(std::to_string(passed_) + "/" +
                                       std::to_string(current_.checkpoints.size()));
}

void ProgressLevel::OnEnded(bool won) {
    // Collected coins are paid after a loss too; only the bonus and the next level need a win.
    int pay = coins_;
    if (won) pay += winBonus;
    {
        // The next level and the coins it paid are stored together or not at all.
        eng::PrefsTransaction tx;
        if (won) AppData::SetcurrentLevel(AppData::currentLevel() + 1);
        if (pay > 0) AppData::SetcurrentMoney(AppData::currentMoney() + pay);
        tx.Commit();
    }
    Sound(won ? &SoundController::rightAnswerSoundSoundBoss : &SoundController::gameOverSound);
    if (ui) {
        ui->levelCoins = pay;
        ui->RefreshCoinsUI();
    }
}

bool ProgressLevel::JumpNow(const LevelData& level, float x) {
    const float toApex = level.speed * JumpPhysics::Airtime() * 0.5f;
    for (const LevelObstacle& o : level.obstacles) {
        const float d = o.x - x;
        if (d > 0.0f && d <= toApex) return true;
    }
    for (glm::vec2 g : level.gaps) {
        // Measured from 0.3 ahead of x. For a pit starting at 24 the answer is true from x = 23.45
        // up to just before 23.9, a window wide enough not to be missed between two steps.
        const float d = g.x - (x + 0.3f);
        if (d > -0.2f && d <= 0.25f) return true;
    }
    return false;
}

void ProgressLevel::LateUpdate() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam || backdrops_.empty()) return;
    const glm::vec3 c = cam->transform().Position();
    const float w = backdropWidth_;
    // The shift falls by a quarter of the camera's travel, which leaves the sky three quarters of
    // its pace. With w = 20 and the camera at 100, fmod gives -5, raised to 15, so the copies
    // stand at 115 and 95; at 104 they stand at 118 and 98.
    float rel = std::fmod(-c.x * 0.25f, w);
    // fmod keeps the sign of its first argument, so a negative rest is lifted into 0 to w. When
    // the shift wraps, one copy takes the other's place and no jump shows.
    if (rel < 0.0f) rel += w;
    for (std::size_t i = 0; i < backdrops_.size(); ++i) {
        if (!backdrops_[i]) continue;
        glm::vec3 p = backdrops_[i]->transform().Position();
        p.x = c.x + rel - w * static_cast<float>(i);
        // Its top at the top of the view: the bottom hides behind the street and the ground.
        p.y = c.y + cam->orthographicSize - backdropTop_;
        backdrops_[i]->transform().SetPosition(p);
    }
}

}  // namespace pelko
