/*
 * Runs the tappable head with its blobs, and builds drawers for vector rig pictures. A pointer
 * press or, during a game, Space or pad A reaches OnHeadPressed, which throws a blob and then
 * reports the tap to the manager. Awake collects the blobs among the container's children into
 * tylarwis; OnEnable activates the children and scatters the blobs, and a finished throw scatters
 * its own blob again. RigPicture stands apart from the head: it loads and measures a rig once, and
 * the function it returns draws it at each call.
 */
#include "game/ui/RelaxModeHead.h"

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "engine/anim/Armature.h"
#include "engine/anim/RigData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "engine/render/Input.h"
#include "engine/ui/UiKeyClaim.h"
#include "engine/ui/UiPressEvents.h"
#include "game/ui/RelaxModeManager.h"
#include "game/ui/UI_Tylarwi.h"

namespace pelko {
namespace {

float Draw(const glm::vec2& range) {
    return eng::Random::Global().Range(range.x, range.y);
}

}  // namespace

void RelaxModeHead::Awake() {
    Initialise();
    auto* press = gameObject().GetComponent<eng::UiPressEvents>();
    if (!press) press = gameObject().AddComponent<eng::UiPressEvents>();
    press->onPointerDown.AddListener([this](glm::vec2) { OnHeadPressed(); }, LifeToken());
    // Space is a tap while a game runs, never a press of the focused button (home would end
    // the game and lose its score).
    auto* claim = gameObject().AddComponent<eng::UiKeyClaim>();
    claim->keys = {SDLK_SPACE};
    claim->padButtons = {SDL_CONTROLLER_BUTTON_A};
    // Captured as a handle so that holds answers false once this component is gone.
    eng::Handle<RelaxModeHead> self = this;
    // And a moment past the time-up, so taps hammered into it do not press the panel's restart.
    claim->holds = [self] {
        if (!self || !self->relaxMode) return false;
        const double ended = self->relaxMode->endedAt();
        return self->relaxMode->gameRunning() ||
               (ended >= 0.0 && eng::Time::RealTimeExact() - ended < kKeysAfterTheEnd);
    };
}

void RelaxModeHead::Update() {
    const bool running = relaxMode && relaxMode->gameRunning();
    if (running && runningBefore_ &&
        (eng::Input::GetKeyDown(SDL_SCANCODE_SPACE) ||
         eng::Input::GetPadButtonDown(SDL_CONTROLLER_BUTTON_A)))
        OnHeadPressed();
    // Stored after the test above, so the frame in which a game is first seen running ignores the
    // key and taps count from the next one.
    runningBefore_ = running;
}

void RelaxModeHead::OnEnable() {
    EnableTylarwis();
    RearrangeTylarwis();
}

float RelaxModeHead::AreaWidth() const {
    if (!trylarwiParent) return 0.0f;
    auto* rt = trylarwiParent->GetComponent<eng::RectTransform>();
    if (!rt) return 0.0f;
    // Until layout has run, the SizeDelta stands in for the laid-out width.
    return rt->LaidOut() ? rt->RectSize().x : rt->SizeDelta().x;
}

void RelaxModeHead::Initialise() {
    // Cleared first, so a second call rebuilds the list instead of doubling it. Children without a
    // UI_Tylarwi stay out of it, yet they keep their turn in ThrowTylarwi.
    tylarwis.clear();
    if (!trylarwiParent) return;
    auto* area = trylarwiParent->GetComponent<eng::RectTransform>();
    const float half = AreaWidth() * 0.5f;
    for (eng::Transform* child : trylarwiParent->transform().Children()) {
        if (auto* t = child->gameObject().GetComponent<UI_Tylarwi>()) {
            t->initBorders(area, half);
            tylarwis.emplace_back(t);
        }
    }
}

void RelaxModeHead::EnableTylarwis() {
    if (!trylarwiParent) return;
    for (eng::Transform* child : trylarwiParent->transform().Children())
        child->gameObject().SetActive(true);
}

void RelaxModeHead::RearrangeTylarwis() {
    for (auto& t : tylarwis)
        if (t) SetRandomPos(*t);
}

void RelaxModeHead::SetRandomPos(UI_Tylarwi& tylarwi) {
    const float side = Draw(tylarwiSizeMinMax);
    // A point in the unit sphere with its z dropped lies in the unit circle, so an area 400 wide
    // places the blob within 200 of the centre.
    const glm::vec3 ball = eng::Random::Global().InsideUnitSphere();
    const float half = AreaWidth() * 0.5f;
    tylarwi.Reset({ball.x * half, ball.y * half}, {side, side});
}

void RelaxModeHead::OnHeadPressed() {
    ThrowTylarwi();
    if (relaxMode) relaxMode->OnHeadClick();
}

void RelaxModeHead::ThrowTylarwi() {
    if (!trylarwiParent || trylarwiParent->transform().ChildCount() == 0) return;
    eng::Transform* first = trylarwiParent->transform().GetChild(0);
    // Moving the child to the end turns the sibling order into a queue: A, B, C becomes B, C, A,
    // and the next press takes B.
    first->SetAsLastSibling();
    shakeTylarwis();
    eng::Random& rng = eng::Random::Global();
    const glm::vec3 ball = rng.InsideUnitSphere();
    glm::vec3 dir{ball.x, ball.y, 0.0f};
    // The ball's centre itself has no direction: straight up then.
    dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : glm::vec3(0.0f, 1.0f, 0.0f);
    const float distance = Draw(throwLenghtRange);
    const float duration = Draw(throwDurationRange);
    const float spin = Draw(throwRotationSpeedRange);
    const int spinDir = rng.Range(-1, 2);
    // A child that is not a blob has nothing to throw; it still took its turn.
    auto* blob = first->gameObject().GetComponent<UI_Tylarwi>();
    if (!blob) return;
    eng::Handle<UI_Tylarwi> h = blob;
    // The target is measured from where the blob is now, not from its resting place. When the
    // throw completes, the blob gets a new random size and place; the handle covers one destroyed
    // in flight.
    blob->Throw(first->Position() + dir * distance, duration, spin, spinDir, [this, h] {
        if (h) SetRandomPos(*h.Get());
    });
}

void RelaxModeHead::shakeTylarwis() {
    for (auto& t : tylarwis)
        if (t) t->Shake(Draw(shakeDuration));
}

std::function<void(eng::DrawList&, const eng::Rect&)> RigPicture(const std::filesystem::path& rig,
                                                                 const std::string& animation,
                                                                 const std::string& skin) {
    std::shared_ptr<const eng::RigData> data = eng::RigData::Load(rig);
    if (!data) {
        eng::Log::Error("relax: the picture " + rig.string() + " could not be loaded");
        // Failure gives an empty function, which throws if called, so the caller has to test the
        // result first.
        return {};
    }
    struct State {
        std::shared_ptr<const eng::RigData> rig;
        const eng::AnimationData* anim = nullptr;
        const eng::SkinData* skin = nullptr;
        std::vector<eng::BonePose> bones;
        std::vector<eng::Color> colors;
        eng::Rect box;
    };
    // Copies of the returned function share this State, which lives as long as the last of them.
    // Its rig member must stay: it keeps alive the data that anim and skin point into.
    auto s = std::make_shared<State>();
    s->rig = data;
    if (!animation.empty()) s->anim = data->FindAnimation(animation);
    if (!skin.empty()) s->skin = data->FindSkin(skin);
    // The slot index is the same for a skin and for the rig's own shapes, so a skin can stand in
    // slot by slot. A null skin, from an empty name or one not found, selects the rig's own
    // shapes.
    auto shapes = [s](std::size_t slot) -> const std::vector<eng::Shape>& {
        return s->skin ? s->skin->slotShapes[slot] : s->rig->slots[slot].shapes;
    };
    // The setup pose's box fits the rectangle, so a moving pose stays where it was placed.
    eng::SamplePose(*data, nullptr, 0.0f, s->bones, s->colors);
    // The union of the shapes' bounds, each carried through its bone's world transform. The pose
    // sampled just above is also what gets drawn when there is no animation, as the drawer then
    // never samples again.
    std::optional<eng::Rect> all;
    for (std::size_t i = 0; i < data->slots.size(); ++i)
        for (const eng::Shape& shape : shapes(i))
            if (auto r = shape.LocalBounds()) {
                const auto bone = static_cast<std::size_t>(data->slots[i].bone);
                eng::Rect t = eng::TransformRect(s->bones[bone].world, *r);
                all = all ? eng::Rect::FromMinMax(glm::min(all->Min(), t.Min()),
                                                  glm::max(all->Max(), t.Max()))
                          : t;
            }
    // A rig without any bounds gets a unit box about the origin, which keeps the fit below finite.
    s->box = all.value_or(eng::Rect{-0.5f, -0.5f, 1.0f, 1.0f});
    return [s, shapes](eng::DrawList& dl, const eng::Rect& r) {
        // The duration test avoids a modulus by zero, which would give NaN. The remainder makes
        // the loop: at game time 5 a duration of 2 shows the pose at 1.
        if (s->anim && s->anim->duration > 0.0f) {
            float t = std::fmod(eng::Time::GameTime(), s->anim->duration);
            eng::SamplePose(*s->rig, s->anim, t, s->bones, s->colors);
        }
        // The smaller ratio fits the whole box without distortion: a 2 by 4 box in a 100 by 100
        // rectangle gets min(50, 25) = 25 and is drawn 50 by 100. The floor guards the division
        // for a flat box.
        const float k = std::min(r.w / std::max(s->box.w, 1e-6f), r.h / std::max(s->box.h, 1e-6f));
        // Scaling happens about the origin, so the box centre is scaled before it is subtracted;
        // it then lands on the rectangle's centre.
        const glm::vec2 c = r.Center() - s->box.Center() * k;
        dl.PushTransform(eng::Affine2::TRS(c, 0.0f, {k, k}));
        for (int i : s->rig->drawOrder) {
            const auto si = static_cast<std::size_t>(i);
            const eng::SlotData& slot = s->rig->slots[si];
            if (s->colors[si].a <= 0.0f) continue;
            dl.PushTransform(s->bones[static_cast<std::size_t>(slot.bone)].world);
            dl.DrawShapes(shapes(si), s->colors[si]);
            dl.PopTransform();
        }
        dl.PopTransform();
    };
}

}  // namespace pelko
