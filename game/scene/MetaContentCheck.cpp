/*
 * Walks the shop records and the achievements file and appends one readable line per fault to a
 * list the caller owns. The list is never cleared here, so both checks can share one vector, and a
 * call that adds nothing has found nothing. The shop check reads GameData already in memory, while
 * the achievement check loads its own file and takes just the combo texts from GameData.
 */
#include "game/scene/MetaContentCheck.h"

#include <set>

#include "game/meta/AchievementData.h"
#include "game/meta/AchievementPictures.h"
#include "game/meta/ShopManager.h"

namespace pelko {

void CheckShopRecords(const GameData& data, const std::vector<std::string>& languages,
                      const std::string& where, std::vector<std::string>& faults) {
    for (const auto& [tab, records] : data.shopItems) {
        const std::string at = where + ": shopItems." + ToString(tab);
        if (records.DisplayName.empty()) faults.push_back(at + ".DisplayName: must not be empty");
        for (std::size_t i = 0; i < records.TabData.size(); ++i) {
            const GameData::ShopItemData& item = records.TabData[i];
            const std::string it = at + ".TabData[" + std::to_string(i) + "]";
            for (const std::string& language : languages)
                if (!item.displayNames.Contains(language))
                    faults.push_back(it + ".displayNames: no name in " + language);
            if (item.price < 0)
                faults.push_back(it + ".price: must not be below 0, not " +
                                 std::to_string(item.price));
            // A drawing function or a texture is enough for an icon to count as found; the disk is
            // asked when there is neither. The error_code overload reports a failed lookup without
            // throwing, so it ends up as a missing picture and the walk goes on.
            eng::UiSprite icon = ShopIcon(item.UI_Icon);
            std::error_code ec;
            if (item.UI_Icon.Empty() ||
                (!icon.draw && !icon.texture && !std::filesystem::is_regular_file(icon.file, ec)))
                faults.push_back(it + ".UI_Icon: no picture \"" + item.UI_Icon.name + "\"");
        }
    }
    // A missing or empty Character tab adds no fault here, and both tests have to come before
    // TabData[0] is read.
    const GameData::ShopItemDataTab* characters = data.shopItems.Find(shopTabsTypes::Character);
    if (characters && !characters->TabData.empty() && !characters->TabData[0].unlocked)
        faults.push_back(where +
                         ": shopItems.Character.TabData[0].unlocked: the first character is "
                         "every new player's and must be owned from the start");
}

void CheckAchievementRecords(const std::filesystem::path& file, const GameData& data,
                             const std::vector<std::string>& languages,
                             std::vector<std::string>& faults) {
    const std::string where = file.filename().string();
    AchievementList list;
    try {
        list = LoadAchievementsFile(file);
    } catch (const std::exception& e) {
        // Without a loaded list there is nothing left to check, so the loader's message stands as
        // the one fault of the file.
        faults.push_back(e.what());
        return;
    }
    if (list.empty()) faults.push_back(where + ": achievements: must hold at least one");
    std::vector<std::string> combos;
    for (const auto& [count, combo] : data.comboData) combos.push_back(combo.ComboText);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const AchievementData& a = *list[i];
        const std::string at = where + ": achievements[" + std::to_string(i) + "] (" + a.id + ")";
        // insert gives false for an id already in the set: with ids a, b, a the entry at index 2
        // is reported, the one at index 0 is not.
        if (!ids.insert(a.id).second) faults.push_back(at + ".id: a second achievement with it");
        for (const std::string& f : AchievementFaults(a, languages, combos))
            faults.push_back(at + ": " + f);
        for (std::size_t t = 0; t < a.achievements.size(); ++t)
            if (!AchievementPictureExists(a.achievements[t].displayImage))
                faults.push_back(at + ".achievements[" + std::to_string(t) +
                                 "].displayImage: no picture \"" +
                                 a.achievements[t].displayImage.name + "\"");
    }
}

}  // namespace pelko
