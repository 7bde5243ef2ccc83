#pragma once
// What the content validator checks of the shop records and the achievements.
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/GameData.h"

namespace pelko {

// Faults of the shop records: a display name in every language, prices not below 0, an icon
// that exists, item 0 of the Character tab owned from the start. `where` prefixes each line.
void CheckShopRecords(const GameData& data, const std::vector<std::string>& languages,
                      const std::string& where, std::vector<std::string>& faults);

// Faults of content/achievements.json: at least one achievement, unique ids, at least one tier
// each, positive condition counts, a picture per tier, one configured combo text per tier of a
// combo achievement, names and descriptions in every language.
void CheckAchievementRecords(const std::filesystem::path& file, const GameData& data,
                             const std::vector<std::string>& languages,
                             std::vector<std::string>& faults);

}  // namespace pelko
