#pragma once
// The characters a player can buy in the shop: skins of the hero's skeleton, so each plays
// every animation the hero plays. Each skin becomes an object template "Pelko_<skin>" (the hero
// template in that look), a card portrait "<template>_Icon" and a look for the start button.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/RigData.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiImage.h"

namespace eng {
class Armature;
}

namespace pelko {

class GameData;

// What a playable character looks like: the rig and the skin on it ("" the rig's own look).
struct CharacterLook {
    std::shared_ptr<const eng::RigData> rig;
    std::string skin;
};

// Registers the skinned templates and their portraits; "Pelko" itself must be registered
// (RegisterCharacterTemplates) first. Reads pelko.json and pelko_skins.json from `rigsDir`;
// a bad file is logged and leaves only Pelko.
void RegisterPlayableCharacters(eng::TemplateLibrary& lib, const std::filesystem::path& rigsDir);

// The look of a playable character's template; the hero's own look for "Pelko"; null rig for
// an unknown name.
CharacterLook FindCharacterLook(std::string_view templateName);

// The template of the character the player wears: the shop's selected character, "Pelko" when
// the stored choice is outside the list (an older shop) or there is no list.
std::string WornCharacterTemplate(const GameData& data);
// The skin of a playable character's template: "" for "Pelko", "nino" for "Pelko_Nino".
std::string SkinOfTemplate(std::string_view templateName);
// Dresses a figure of the hero's skeleton as the worn character, keeping what it plays; the
// game manager's configuration says who that is (none: the figure is left as it is).
void DressAsWornCharacter(eng::Armature& figure);

// A figure of the player's own (the greeting, the share card) wears the worn character each
// time it shows.
class WornCharacterFigure : public eng::Component {
public:
    void OnEnable() override;
};

// A card picture of a character: its head and shoulders in its idle pose, fitted to the card.
eng::UiSprite CharacterPortrait(const CharacterLook& look, std::string name);

}  // namespace pelko
