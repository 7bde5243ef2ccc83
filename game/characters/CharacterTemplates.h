#pragma once
// Object templates of the characters: the hero ("Pelko"), his blob ("Tklarwi"), the bosses
// ("Smegol", "Quorlin") and their projectiles, wired as a designer wires a prefab.
#include <filesystem>

#include "engine/core/Scene.h"

namespace pelko {

// Sorting layers: characters above the scenery, projectiles above the characters.
inline constexpr int kCharacterSortingLayer = 5;
inline constexpr int kProjectileSortingLayer = 6;

// Rigs are read from `rigsDir` (pelko.json, pelko_boom.json, tklarwi.json, smegol.json,
// quorlin.json, quorlin_book.json, projectile_rock.json, projectile_knife.json). A missing or
// bad rig is logged and leaves that armature empty; the templates are registered anyway.
void RegisterCharacterTemplates(eng::TemplateLibrary& lib, const std::filesystem::path& rigsDir);

}  // namespace pelko
