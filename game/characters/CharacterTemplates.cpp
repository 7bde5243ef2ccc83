/*
 * Registers the build recipes for the hero, his blob, the bosses, their projectiles and some
 * scenery. Registration only stores lambdas; the objects, components and links between them are
 * made when a template is built, and a rig is read then too. Most bosses need little beyond
 * BuildBoss, which sets up the shared body, markers and timings, after which each recipe overrides
 * what differs. Projectiles are tied to their bosses by template name alone, so the names in
 * TemplateRef and in the registration must match.
 */
#include "game/characters/CharacterTemplates.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/Armature.h"
#include "engine/anim/LazyRig.h"
#include "engine/anim/RigData.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/characters/Alien.h"
#include "game/characters/Boss.h"
#include "game/characters/Brakov.h"
#include "game/characters/Corona.h"
#include "game/characters/CoronaBackgroundController.h"
#include "game/characters/DrEvil.h"
#include "game/characters/Gorvat.h"
#include "game/characters/Lari.h"
#include "game/characters/PelkoController.h"
#include "game/characters/Quorlin.h"
#include "game/characters/SmallCorona.h"
#include "game/characters/Smegol.h"
#include "game/characters/Terminator.h"
#include "game/characters/Zemlar.h"
#include "game/core/Constants.h"
#include "game/world/AutoRotator.h"
#include "game/world/Scroller.h"

namespace pelko {

namespace {

using RigPtr = std::shared_ptr<const eng::RigData>;

// Shared by the hero's start and BossTemplate, so that both stand on one line; changing it moves
// them together.
constexpr float kGroundY = -2.0f;
constexpr glm::vec3 kPelkoStart{-1.4f, kGroundY, 0.0f};
// The hero faces right, his face is on the right half of the big head.
constexpr glm::vec3 kHeadHit{0.3f, 1.45f, 0.0f};
// Offset from the hero's feet. At his start of (-1.4, -2.0) it lies at world (-1.4, 0.0), and
// Corona's jump ends there.
constexpr glm::vec3 kHeadTop{0.0f, 2.0f, 0.0f};
// Offsets from the hero's origin. Their order becomes the order of twlarwiStartPositions and the
// number in each marker's name.
constexpr std::array<glm::vec3, 5> kBlobPoints{{{-0.35f, 1.55f, 0.0f},
                                                {0.2f, 1.75f, 0.0f},
                                                {0.45f, 1.25f, 0.0f},
                                                {-0.2f, 1.05f, 0.0f},
                                                {0.0f, 0.55f, 0.0f}}};
// The hero's trigger: body and head.
constexpr glm::vec2 kHeroBox{0.9f, 1.9f};
constexpr glm::vec2 kHeroBoxOffset{0.0f, 0.95f};

// Read when a template that shows it is first built: a launch needs only the hero's.
eng::LazyRig LoadRig(const std::filesystem::path& file) {
    return eng::LazyRig(file, [](const std::string& what) {
        eng::Log::Error("Character rig not loaded: " + what);
    });
}

// A null rig still yields an armature, only an empty one, so the callers can set and store the
// result without a check. Within one layer a higher order is drawn on top: a boss is usually 0,
// the hero 1, his blob 2 and the boom 3.
eng::Armature* AddArmature(eng::GameObject& obj, const RigPtr& rig, int layer, int order) {
    auto* arm = rig ? obj.AddComponent<eng::Armature>(rig) : obj.AddComponent<eng::Armature>();
    arm->sortingLayer = layer;
    arm->sortingOrder = order;
    return arm;
}

// Gives 0 for a missing rig or animation. BuildBoss adds 0.5 to this and takes at least 3.0: a
// fall of 3.2 seconds gives a deathDuration of 3.7, while a missing one gives 0.5 and so 3.0.
float Length(const RigPtr& rig, std::string_view anim) {
    const eng::AnimationData* a = rig ? rig->FindAnimation(anim) : nullptr;
    return a ? a->duration : 0.0f;
}

// The position is local, so the marker follows its parent when that moves. Props and the book are
// made with it too, then given an armature.
eng::GameObject* Marker(eng::GameObject& parent, std::string name, const glm::vec3& local) {
    eng::GameObject* m = parent.AddChild(std::move(name));
    m->transform().SetLocalPosition(local);
    return m;
}

// Plays the rig's first animation with its stored count, so that an idle blob or a spinning
// rock is alive without a controller.
void PlayFirst(eng::Armature& arm, const RigPtr& rig) {
    // The emptiness check must come first, since begin() of an empty container may not be
    // dereferenced. A rig that is missing or has no animations leaves the armature still.
    if (rig && !rig->animations.empty()) arm.Play(rig->animations.begin()->first, -1);
}

// Both points are offsets from the boss's root, not world positions. With the boss at x 1.0, a
// hitPos of -0.8 stops the hero at 0.2.
struct BossLook {
    glm::vec3 hitPos;     // left of the boss: where the hero's run ends
    glm::vec3 handPoint;  // where projectiles start
};

// Builds what the bosses have in common on the root itself and returns the component, so that a
// recipe can go on with its own settings. Whatever the recipe sets after this call wins, as with
// the Terminator's shorter bulletHitDuration.
template <typename B>
B* BuildBoss(eng::GameObject& root, const RigPtr& rig, const BossLook& look) {
    auto* boss = root.AddComponent<B>();
    boss->animator = AddArmature(root, rig, kCharacterSortingLayer, 0);
    // Dynamic so that the death impulse throws it; no gravity until then and none after, the
    // throw carries it out of sight.
    auto* rb = root.AddComponent<eng::Rigidbody2D>(eng::BodyType::Dynamic);
    rb->SetGravityScale(0.0f);
    // The death throw then moves the body without the physics turning it; any turning has to come
    // from the animation.
    rb->SetFreezeRotation(true);
    boss->rb = rb;
    boss->pelkoHitPos = Marker(root, "PelkoHitPos", look.hitPos);
    boss->bulletPoint = Marker(root, "BulletPoint", look.handPoint);
    // Replaces the 2.0 seconds that Boss.h gives as the default.
    boss->enterDuration = 2.5f;
    boss->bulletHitDuration = 0.5f;
    // The next level comes once the fall has been seen.
    boss->deathDuration = std::max(3.0f, Length(rig, Constants::BossDeathAnim) + 0.5f);
    return boss;
}

// Fills in only name, ground position and tag. The caller must still set build before registering
// it.
eng::Template BossTemplate(std::string name) {
    eng::Template t;
    t.name = std::move(name);
    t.position = glm::vec3(0.0f, kGroundY, 0.0f);
    t.tag = Constants::BossTag;
    return t;
}

// The spin is the rotation speed about z, and 0 keeps the projectile's angle. The rig is moved
// into the lambda because the build runs long after this function's arguments are gone.
void RegisterProjectile(eng::TemplateLibrary& lib, std::string name, eng::LazyRig rig,
                        float spin) {
    eng::Template t;
    t.name = std::move(name);
    t.build = [rig = std::move(rig), spin](eng::GameObject& root) {
        auto* arm = AddArmature(root, rig, kProjectileSortingLayer, 0);
        PlayFirst(*arm, rig);
        root.AddComponent<AutoRotator>()->rotateSpeed = glm::vec3(0.0f, 0.0f, spin);
    };
    lib.Register(std::move(t));
}

// A skeleton of its own inside a boss template (saucer, double, plane, squad, bomb).
eng::Armature* Prop(eng::GameObject& root, std::string name, const glm::vec3& local,
                    const RigPtr& rig, int order) {
    // A child object has a transform of its own: it comes along with the boss, yet a sequence can
    // move it without moving him, as the plane's flight does.
    eng::GameObject* obj = Marker(root, std::move(name), local);
    return AddArmature(*obj, rig, kCharacterSortingLayer, order);
}

// The lambdas capture the rigs by value, since these locals are gone when a template is built. A
// reference capture would dangle.
void RegisterBossesAB(eng::TemplateLibrary& lib, const std::filesystem::path& rigsDir) {
    eng::LazyRig alienRig = LoadRig(rigsDir / "alien.json");
    eng::LazyRig shipRig = LoadRig(rigsDir / "alien_ship.json");
    eng::LazyRig coronaRig = LoadRig(rigsDir / "corona.json");
    eng::LazyRig particleRig = LoadRig(rigsDir / "corona_small.json");
    eng::LazyRig evilRig = LoadRig(rigsDir / "dr_evil.json");
    eng::LazyRig twinRig = LoadRig(rigsDir / "dr_evil_small.json");
    eng::LazyRig robotRig = LoadRig(rigsDir / "terminator.json");
    eng::LazyRig plasmaRig = LoadRig(rigsDir / "projectile_plasma.json");
    eng::LazyRig brakovRig = LoadRig(rigsDir / "brakov.json");
    eng::LazyRig planeRig = LoadRig(rigsDir / "brakov_plane.json");
    eng::LazyRig bombRig = LoadRig(rigsDir / "brakov_bomb.json");
    eng::LazyRig zemlarRig = LoadRig(rigsDir / "zemlar.json");
    eng::LazyRig gorvatRig = LoadRig(rigsDir / "gorvat.json");
    eng::LazyRig squadRig = LoadRig(rigsDir / "gorvat_soldiers.json");
    eng::LazyRig lariRig = LoadRig(rigsDir / "lari.json");

    {
        eng::Template t = BossTemplate("Alien");
        t.build = [alienRig, shipRig](eng::GameObject& root) {
            auto* boss =
                BuildBoss<Alien>(root, alienRig, {{-0.8f, 0.0f, 0.0f}, {-0.4f, 0.8f, 0.0f}});
            // The ship below starts 4.0 to the right of this point and 4.0 above it (6.9 against
            // 2.9), and shipEnterOffsetX holds the same 4.0.
            boss->alienPoint = Marker(root, "AlienPoint", {0.0f, 2.9f, 0.0f});
            boss->shipEnterDuration = 1.2f;
            boss->shipEnterOffsetX = 4.0f;
            // Out of sight until it flies in; drawn over the alien and the hero it takes.
            auto* ship = Prop(root, "AlienShip", {4.0f, 6.9f, 0.0f}, shipRig, 3);
            PlayFirst(*ship, shipRig);
            boss->alienShip = ship;
        };
        lib.Register(std::move(t));
    }
    {
        eng::Template t = BossTemplate("Corona");
        t.build = [coronaRig](eng::GameObject& root) {
            auto* boss =
                BuildBoss<Corona>(root, coronaRig, {{-0.85f, 0.0f, 0.0f}, {-0.5f, 0.6f, 0.0f}});
            // Over the hero's head once it has jumped onto him.
            boss->animator->sortingOrder = 2;
        };
        lib.Register(std::move(t));
    }
    {
        eng::Template t = BossTemplate("DrEvil");
        t.build = [evilRig, twinRig](eng::GameObject& root) {
            auto* boss =
                BuildBoss<DrEvil>(root, evilRig, {{-0.8f, 0.0f, 0.0f}, {-0.5f, 1.2f, 0.0f}});
            auto* twin = Prop(root, "SmallDrEvil", {-0.55f, 0.0f, 0.0f}, twinRig, 1);
            // Plays a named animation instead of the rig's first, and only if the rig was loaded
            // and has it; otherwise the double stands without motion.
            if (twinRig && twinRig->FindAnimation(Constants::DrEvilSmallIdle))
                twin->Play(Constants::DrEvilSmallIdle, 0);
            boss->smallDrEvil = twin;
        };
        lib.Register(std::move(t));
    }
    {
        eng::Template t = BossTemplate("Terminator");
        t.build = [robotRig](eng::GameObject& root) {
            auto* boss = BuildBoss<Terminator>(root, robotRig,
                                               {{-0.85f, 0.0f, 0.0f}, {-0.75f, 1.28f, 0.0f}});
            // Holds just the name, so the projectile may be registered further down, after this
            // boss.
            boss->bulletPrefab = TemplateRef{"TerminatorProjectile"};
            // Half the 0.5 seconds BuildBoss has just set; it must stay after that call.
            boss->bulletHitDuration = 0.25f;
        };
        lib.Register(std::move(t));
    }
    {
        eng::Template t = BossTemplate("Brakov");
        t.build = [brakovRig, planeRig, bombRig](eng::GameObject& root) {
            auto* boss =
                BuildBoss<Brakov>(root, brakovRig, {{-0.8f, 0.0f, 0.0f}, {-0.5f, 1.2f, 0.0f}});
            // From the right edge of the sky over the hero's head, and as far off again.
            auto* plane = Prop(root, "Plane", {2.9f, 4.7f, 0.0f}, planeRig, 3);
            PlayFirst(*plane, planeRig);
            boss->plane = plane;
            // The plane's first leg ends at this x, 5.5 units left of its start, which takes about
            // 1.2 seconds at 4.5 units per second. The bomb hangs 0.25 below the plane and is
            // drawn over it.
            auto* bomb = Prop(root, "Bomb", {-2.6f, 4.45f, 0.0f}, bombRig, 4);
            PlayFirst(*bomb, bombRig);
            // Hidden until Brakov's victory sequence activates it. Its position is read for the
            // first leg while it is still inactive.
            bomb->gameObject().SetActive(false);
            boss->bomb = &bomb->gameObject();
        };
        lib.Register(std::move(t));
    }
    {
        eng::Template t = BossTemplate("Zemlar");
        t.build = [zemlarRig](eng::GameObject& root) {
            // The shared set-up is enough here, so the returned component is not needed.
            BuildBoss<Zemlar>(root, zemlarRig, {{-0.95f, 0.0f, 0.0f}, {-0.6f, 1.3f, 0.0f}});
        };
        lib.Register(std::move(t));
    }
    {
        eng::Template t = BossTemplate("Gorvat");
        t.build = [gorvatRig, squadRig](eng::GameObject& root) {
            auto* boss =
                BuildBoss<Gorvat>(root, gorvatRig, {{-0.8f, 0.0f, 0.0f}, {-0.5f, 1.3f, 0.0f}});
            // He stands on his stand in the arena and arrives with it.
            boss->insertIntoEnvironment = true;
            auto* squad = Prop(root, "Soldiers", {2.9f, 0.0f, 0.0f}, squadRig, 2);
            PlayFirst(*squad, squadRig);
            boss->soldiersParent = &squad->gameObject();
            // A child of the squad at zero offset, so it sits on the squad's origin and travels
            // with it.
            boss->pelkoParent = Marker(squad->gameObject(), "PelkoParent", glm::vec3(0.0f));
        };
        lib.Register(std::move(t));
    }
    RegisterProjectile(lib, "TerminatorProjectile", plasmaRig, 0.0f);

    // The coin of the scenery.
    {
        eng::Template t;
        t.name = "Lari";
        t.build = [lariRig](eng::GameObject& root) {
            auto* coin = root.AddComponent<Lari>();
            auto* arm = AddArmature(root, lariRig, kLariSortingLayer, 0);
            // One armature serves as both the animation and the picture, so both handles point to
            // it.
            coin->lariAnimation = arm;
            coin->lariImage = arm;
            coin->delayBeforeJump = 0.5f;
        };
        lib.Register(std::move(t));
    }
    // A virus particle floating about its spot.
    {
        eng::Template t;
        t.name = "SmallCorona";
        t.build = [particleRig](eng::GameObject& root) {
            // The component sits on the root but moves this child, so the root stays put as the
            // centre of the floating.
            eng::GameObject* p = root.AddChild("Particle");
            auto* arm = AddArmature(*p, particleRig, kLariSortingLayer, 1);
            PlayFirst(*arm, particleRig);
            auto* floater = root.AddComponent<SmallCorona>();
            floater->objectToMove = p;
            floater->speed = 0.35f;
            floater->moveRadius = 0.45f;
        };
        lib.Register(std::move(t));
    }
    // The drifting haze of the virus arena: a strip of its own segments.
    {
        eng::Template t;
        t.name = "CoronaHaze";
        t.build = [](eng::GameObject& root) {
            auto* strip = root.AddComponent<Scroller>();
            strip->startPos = Marker(root, "StartPos", {-4.0f, 0.0f, 0.0f});
            strip->partsCount = 2;
            // Segments are looked up by name, so a template called Corona_Haze_0 has to be
            // registered as well. Both parts of the strip come from this single entry.
            strip->prefabs = {TemplateRef{"Corona_Haze_0"}};
            auto* drift = root.AddComponent<CoronaBackgroundController>();
            // The drift component works on the strip through this handle, so the scroller has to
            // be added first.
            drift->scroller = strip;
            drift->coronaSpeed = 0.35f;
        };
        lib.Register(std::move(t));
    }
}

}  // namespace

// Loads no rig by itself: it wraps each file in a lazy rig and registers recipes that hold copies.
// A missing file therefore shows up in the log when its template is built, not here.
void RegisterCharacterTemplates(eng::TemplateLibrary& lib, const std::filesystem::path& rigsDir) {
    eng::LazyRig heroRig = LoadRig(rigsDir / "pelko.json");
    eng::LazyRig boomRig = LoadRig(rigsDir / "pelko_boom.json");
    eng::LazyRig blobRig = LoadRig(rigsDir / "tklarwi.json");
    eng::LazyRig smegolRig = LoadRig(rigsDir / "smegol.json");
    eng::LazyRig quorlinRig = LoadRig(rigsDir / "quorlin.json");
    eng::LazyRig bookRig = LoadRig(rigsDir / "quorlin_book.json");
    eng::LazyRig rockRig = LoadRig(rigsDir / "projectile_rock.json");
    eng::LazyRig knifeRig = LoadRig(rigsDir / "projectile_knife.json");

    {
        eng::Template t;
        t.name = "Pelko";
        t.position = kPelkoStart;
        t.tag = std::string(Constants::PlayerTag);
        t.layer = Constants::Pelkolayer;
        t.build = [heroRig, boomRig](eng::GameObject& root) {
            auto* pelko = root.AddComponent<PelkoController>();
            pelko->animator = AddArmature(root, heroRig, kCharacterSortingLayer, 1);
            // Asks for the idle by name, because the hero's rig may list another animation first.
            // Without it he is still built, but stands without motion.
            if (heroRig && heroRig->FindAnimation("Idle")) pelko->animator->Play("Idle", 0);

            eng::GameObject* boom = root.AddChild("Boom");
            pelko->boomAnimator = AddArmature(*boom, boomRig, kCharacterSortingLayer, 3);
            // Switched off after its armature is wired, so the controller already holds the handle
            // when the explosion is to be shown.
            boom->SetActive(false);

            // This marker and the next are separate objects at one spot; changing kHeadHit moves
            // both.
            pelko->bulletHitPoint = Marker(root, "BulletHitPoint", kHeadHit);
            pelko->bulletParent = Marker(root, "BulletParent", kHeadHit);
            pelko->coronaLandPoint = Marker(root, "CoronaLandPoint", kHeadTop);
            eng::GameObject* blobs = Marker(root, "TwlarwiParent", glm::vec3(0.0f));
            pelko->twlarwiParent = blobs;
            // At the hero's start, point 0 lies at world (-1.75, -0.45).
            for (size_t i = 0; i < kBlobPoints.size(); ++i)
                pelko->twlarwiStartPositions.emplace_back(
                    Marker(*blobs, "TwlarwiStart" + std::to_string(i), kBlobPoints[i]));

            // The news sign is moved by its transform and has no body; a dynamic hero body
            // (weightless, upright) is what makes the physics report the pair.
            auto* rb = root.AddComponent<eng::Rigidbody2D>(eng::BodyType::Dynamic);
            rb->SetGravityScale(0.0f);
            rb->SetFreezeRotation(true);
            auto* box = root.AddComponent<eng::BoxCollider2D>(kHeroBox);
            box->SetOffset(kHeroBoxOffset);
            // A trigger reports overlaps without pushing, so the dynamic body is not shoved about
            // by what it meets.
            box->SetIsTrigger(true);
        };
        lib.Register(std::move(t));
    }
    {
        eng::Template t;
        t.name = "Tklarwi";
        t.build = [blobRig](eng::GameObject& root) {
            // Order 2 draws the blob over the hero at 1 but under his boom at 3.
            auto* arm = AddArmature(root, blobRig, kCharacterSortingLayer, 2);
            PlayFirst(*arm, blobRig);
        };
        lib.Register(std::move(t));
    }
    {
        eng::Template t = BossTemplate("Smegol");
        t.build = [smegolRig](eng::GameObject& root) {
            auto* boss =
                BuildBoss<Smegol>(root, smegolRig, {{-0.9f, 0.0f, 0.0f}, {-0.55f, 1.3f, 0.0f}});
            boss->bulletPrefab = TemplateRef{"SmegolProjectile"};
            // The rock bounces off his head and drops onto the road.
            boss->addRigidbodyAfterHit = true;
        };
        lib.Register(std::move(t));
    }
    {
        eng::Template t = BossTemplate("Quorlin");
        t.build = [quorlinRig, bookRig](eng::GameObject& root) {
            auto* boss =
                BuildBoss<Quorlin>(root, quorlinRig, {{-0.9f, 0.0f, 0.0f}, {-0.5f, 1.35f, 0.0f}});
            boss->bulletPrefab = TemplateRef{"QuorlinProjectile"};
            // The knife stays stuck in the hero.
            boss->makeObjectPelkoChild = true;
            eng::GameObject* book = Marker(root, "Book", glm::vec3(-0.35f, 0.02f, 0.0f));
            auto* arm = AddArmature(*book, bookRig, kCharacterSortingLayer, 1);
            PlayFirst(*arm, bookRig);
            // Hidden at first; the boss keeps a handle to the object itself, through which it can
            // be switched on.
            book->SetActive(false);
            boss->book = book;
        };
        lib.Register(std::move(t));
    }
    RegisterBossesAB(lib, rigsDir);
    // The rock and the knife turn the same way, the knife a third faster (720 against 540).
    RegisterProjectile(lib, "SmegolProjectile", rockRig, -540.0f);
    RegisterProjectile(lib, "QuorlinProjectile", knifeRig, -720.0f);
}

}  // namespace pelko
