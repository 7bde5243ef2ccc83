#pragma once
// Object templates of the characters: the hero ("Pelko"), his blob ("Tklarwi"), the nine bosses
// with their saucer, double, plane, bomb and squad, their projectiles, the scenery's coin
// ("Lari") and the virus arena's particle and haze ("SmallCorona", "CoronaHaze"), wired as a
// designer wires a prefab.
#include <filesystem>

#include "engine/core/Scene.h"

namespace pelko {

// Sorting layers: characters above the scenery, projectiles above the characters.
inline constexpr int kCharacterSortingLayer = 5;
inline constexpr int kProjectileSortingLayer = 6;
// Coins and particles stand in the scenery, over its pieces and under the road.
inline constexpr int kLariSortingLayer = -8;

// Rigs are read from `rigsDir` (pelko.json, pelko_boom.json, tklarwi.json, smegol.json,
// quorlin.json, quorlin_book.json, projectile_rock.json, projectile_knife.json). A missing or
// bad rig is logged and leaves that armature empty; the templates are registered anyway.
void RegisterCharacterTemplates(eng::TemplateLibrary& lib, const std::filesystem::path& rigsDir);

}  // namespace pelko
