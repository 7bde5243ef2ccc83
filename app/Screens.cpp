/*
 * Gathers the gallery and the screens that six other functions add into one list, and finds a
 * screen in it by name. The list is built on the first request and kept from then on; building it
 * only stores the functions, and a scene starts when a caller runs one. Separately, a shop
 * character can be marked as bought and worn straight in the preferences, without any scene.
 */
#include "Screens.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/text/AssetsDir.h"
#include "game/core/GameData.h"
#include "game/meta/ShopManager.h"

namespace pelko {

bool WearCharacter(const std::string& templateName) {
    try {
        GameData data = GameData::Load(eng::FindContentDir() / "game_data.json");
        const GameData::ShopItemDataTab* tab = data.shopItems.Find(shopTabsTypes::Character);
        // A missing tab ends the loop before its first turn and leads to the error at the end.
        for (std::size_t i = 0; tab && i < tab->TabData.size(); ++i) {
            if (tab->TabData[i].prefab.name != templateName) continue;
            const int type = static_cast<int>(shopTabsTypes::Character);
            // The purchase and the choice are committed together, so a character is not stored as
            // worn without being unlocked.
            eng::PrefsTransaction tx;
            ShopManager::SetShopItemUnlockStatus(type, static_cast<int>(i), true);
            eng::Prefs::SetInt(ShopManager::LastSelectedItemIndexKey(type), static_cast<int>(i));
            tx.Commit();
            return true;
        }
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("screens: ") + e.what());
        return false;
    }
    eng::Log::Error("screens: the shop has no character " + templateName);
    return false;
}

const std::vector<ScreenDef>& AllScreens() {
    static const std::vector<ScreenDef> screens = [] {
        std::vector<ScreenDef> list = {
            {"gallery", "the runtime at work: text, widgets, a rig, vector shapes",
             [](ScreenContext& ctx) {
                 eng::Engine& engine = ctx.runtime.engine();
                 engine.SetSceneBuilder(BuildGalleryScene);
                 engine.LoadScene();
                 return true;
             },
             0.9f},
        };
        AddQuizScreens(list);
        AddShopScreens(list);
        AddOnlineScreens(list);
        AddBossScreens(list);
        AddFeelScreens(list);
        AddModeScreens(list);
        return list;
    }();
    return screens;
}

const ScreenDef* FindScreen(const std::string& name) {
    for (const ScreenDef& s : AllScreens()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

}  // namespace pelko
