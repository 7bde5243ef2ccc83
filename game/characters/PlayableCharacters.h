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

namespace pelko {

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

// A card picture of a character: its head and shoulders in its idle pose, fitted to the card.
eng::UiSprite CharacterPortrait(const CharacterLook& look, std::string name);

}  // namespace pelko
