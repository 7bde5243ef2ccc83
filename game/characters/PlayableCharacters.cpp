/*
 * Builds the hero's looks from the rig files and puts the worn one on figures.
 * RegisterPlayableCharacters must run first: it fills the table behind Looks(), the shop icons and
 * one template per skin. Later lookups go from the shop's selection to a template name, and from
 * that name to a rig and skin in the table. The template name is the key throughout, so the shop's
 * prefab names must match the names made here.
 */
#include "game/characters/PlayableCharacters.h"

#include <algorithm>
#include <map>

#include "engine/anim/Armature.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "game/characters/PelkoController.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/meta/ShopManager.h"

namespace pelko {
namespace {

using RigPtr = std::shared_ptr<const eng::RigData>;

// One table for the whole program, created on first use. The transparent std::less<> lets
// FindCharacterLook search by string_view without building a string.
std::map<std::string, CharacterLook, std::less<>>& Looks() {
    static std::map<std::string, CharacterLook, std::less<>> looks;
    return looks;
}

// The hero's template name for a skin: "Pelko_" and the skin's name with a capital.
std::string TemplateName(const std::string& skin) {
    std::string n = skin;
    // Only a leading a to z is changed: "nino" gives "Pelko_Nino".
    if (!n.empty() && n[0] >= 'a' && n[0] <= 'z') n[0] = static_cast<char>(n[0] - 'a' + 'A');
    return "Pelko_" + n;
}

eng::Rect Union(const eng::Rect& a, const eng::Rect& b) {
    glm::vec2 lo = glm::min(a.Min(), b.Min());
    glm::vec2 hi = glm::max(a.Max(), b.Max());
    return eng::Rect::FromMinMax(lo, hi);
}

// A frozen pose of a rig in a skin, with the box around what it draws.
struct Pose {
    // Shared ownership keeps the rig alive for as long as a portrait holds the pose; the skin
    // pointer was looked up in this same rig.
    RigPtr rig;
    const eng::SkinData* skin = nullptr;
    std::vector<eng::BonePose> bones;
    std::vector<eng::Color> colors;
    eng::Rect box;

    // A skin replaces the shapes of every slot; there is no fallback to the rig's own shapes for a
    // slot the skin leaves empty.
    const std::vector<eng::Shape>& Shapes(std::size_t slot) const {
        return skin ? skin->slotShapes[slot] : rig->slots[slot].shapes;
    }
};

// Samples the first instant of "Idle" and measures it. The look must have a rig, which
// CharacterPortrait checks beforehand.
std::shared_ptr<Pose> Freeze(const CharacterLook& look) {
    auto p = std::make_shared<Pose>();
    p->rig = look.rig;
    p->skin = look.skin.empty() ? nullptr : look.rig->FindSkin(look.skin);
    const eng::AnimationData* idle = look.rig->FindAnimation("Idle");
    eng::SamplePose(*look.rig, idle, 0.0f, p->bones, p->colors);
    std::optional<eng::Rect> all;
    for (std::size_t i = 0; i < look.rig->slots.size(); ++i) {
        // Invisible slots are left out here just as in the drawing, so a hidden part cannot
        // enlarge the box and shrink the figure.
        if (p->colors[i].a <= 0.0f) continue;
        const eng::Affine2& m = p->bones[static_cast<std::size_t>(look.rig->slots[i].bone)].world;
        for (const eng::Shape& s : p->Shapes(i)) {
            if (auto r = s.LocalBounds()) {
                eng::Rect t = eng::TransformRect(m, *r);
                all = all ? Union(*all, t) : t;
            }
        }
    }
    // If nothing visible has bounds, a box 2 wide and 2 high stands in, so the portrait never
    // divides by a missing size.
    p->box = all.value_or(eng::Rect{-1.0f, 0.0f, 2.0f, 2.0f});
    return p;
}

}  // namespace

std::string WornCharacterTemplate(const GameData& data) {
    const GameData::ShopItemDataTab* tab = data.shopItems.Find(shopTabsTypes::Character);
    if (!tab || tab->TabData.empty()) return "Pelko";
    const int index = ShopManager::SelectedIndex(shopTabsTypes::Character, tab);
    return tab->TabData[static_cast<std::size_t>(index)].prefab.name;
}

std::string SkinOfTemplate(std::string_view templateName) {
    constexpr std::string_view prefix = "Pelko_";
    if (!templateName.starts_with(prefix)) return {};
    std::string skin(templateName.substr(prefix.size()));
    // Lowers every capital, not just the first, so the way back from TemplateName works only for
    // skins named in lower case: "darkBlue" would return as "darkblue".
    for (char& c : skin)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return skin;
}

void DressAsWornCharacter(eng::Armature& figure) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->gameData) return;
    CharacterLook look = FindCharacterLook(WornCharacterTemplate(*gm->gameData));
    if (!look.rig) return;
    // A figure already in this look is left alone, so its animation does not restart each time it
    // is enabled.
    if (figure.rig() == look.rig.get() && figure.skinName() == look.skin) return;
    // Read before the rig is replaced, so that the same animation can be started again on the new
    // one.
    std::string playing = figure.LastAnimationName();
    figure.SetRig(look.rig);
    figure.SetSkin(look.skin);
    if (!playing.empty() && figure.HasAnimation(playing)) figure.Play(playing, 0);
}

void WornCharacterFigure::OnEnable() {
    if (auto* figure = gameObject().GetComponent<eng::Armature>()) DressAsWornCharacter(*figure);
}

// An unknown name gives an empty look, and callers take its null rig as the sign to change
// nothing.
CharacterLook FindCharacterLook(std::string_view templateName) {
    auto it = Looks().find(templateName);
    return it == Looks().end() ? CharacterLook{} : it->second;
}

eng::UiSprite CharacterPortrait(const CharacterLook& look, std::string name) {
    eng::UiSprite sprite;
    sprite.name = std::move(name);
    if (!look.rig) return sprite;
    // The pose is sampled once here and shared with the draw callback, so drawing the picture
    // samples no animation.
    std::shared_ptr<Pose> pose = Freeze(look);
    sprite.draw = [pose](eng::DrawList& dl, const eng::Rect& r) {
        // Head and shoulders: the top 70 % of the figure fills the picture.
        eng::Rect box = pose->box;
        float shown = box.h * 0.7f;
        // The tighter side decides. A 2 by 2 box shows 1.4 of its height: in a 100 by 140 picture
        // the scale is min(50, 100) = 50, the shown part is 70 high, and the top of the head sits
        // 35 below the upper edge.
        float scale = std::min(r.w / box.w, r.h / shown);
        glm::vec2 topCentre{box.x + box.w * 0.5f, box.y + box.h};
        glm::vec2 at{r.x + r.w * 0.5f, r.y + r.h - (r.h - shown * scale) * 0.5f};
        // Applied from right to left: the top centre of the box goes to the origin, is scaled
        // there, then moves to its place in the picture.
        eng::Affine2 view = eng::Affine2::Translate(at) * eng::Affine2::Scale({scale, scale}) *
                            eng::Affine2::Translate(-topCentre);
        // The whole figure is drawn, so the clip is what cuts off the legs that reach below the
        // picture.
        dl.PushClipRect(r);
        for (int i : pose->rig->drawOrder) {
            auto si = static_cast<std::size_t>(i);
            const eng::Color& c = pose->colors[si];
            if (c.a <= 0.0f) continue;
            const auto bone = static_cast<std::size_t>(pose->rig->slots[si].bone);
            dl.PushTransform(view * pose->bones[bone].world);
            dl.DrawShapes(pose->Shapes(si), c);
            dl.PopTransform();
        }
        dl.PopClipRect();
    };
    return sprite;
}

void RegisterPlayableCharacters(eng::TemplateLibrary& lib, const std::filesystem::path& rigsDir) {
    const eng::Template* hero = lib.Find("Pelko");
    RigPtr own;
    try {
        own = eng::RigData::Load(rigsDir / "pelko.json");
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("Playable characters: ") + e.what());
        return;
    }
    // Stored before the skins are read, so a bad skins file still leaves the hero with his look
    // and icon.
    Looks()["Pelko"] = CharacterLook{own, ""};
    RegisterShopIcon("Pelko_Icon", CharacterPortrait(Looks()["Pelko"], "Pelko_Icon"));
    RigPtr skinned;
    try {
        skinned = eng::RigData::LoadWithSkins(rigsDir / "pelko.json", rigsDir / "pelko_skins.json");
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("Playable characters: ") + e.what());
        return;
    }
    if (!hero) {
        eng::Log::Error("Playable characters: no hero template \"Pelko\" to dress");
        return;
    }
    for (const auto& [skinName, skin] : skinned->skins) {
        CharacterLook look{skinned, skinName};
        std::string name = TemplateName(skinName);
        Looks()[name] = look;
        RegisterShopIcon(name + "_Icon", CharacterPortrait(look, name + "_Icon"));
        eng::Template t = *hero;
        t.name = name;
        // A copy of the hero's builder, captured by the new one, which runs it first because the
        // controller and armature it dresses are looked up on the built object.
        auto build = hero->build;
        t.build = [build, look](eng::GameObject& root) {
            if (build) build(root);
            auto* pelko = root.GetComponent<PelkoController>();
            eng::Armature* arm = pelko ? pelko->animator.Get() : nullptr;
            if (!arm) return;
            std::string playing = arm->LastAnimationName();
            arm->SetRig(look.rig);
            arm->SetSkin(look.skin);
            if (!playing.empty() && arm->HasAnimation(playing)) arm->Play(playing, 0);
        };
        lib.Register(std::move(t));
    }
}

}  // namespace pelko
