/*
 * Builds the table of screens once, on the first call, and finds an entry in it by a linear scan
 * for the exact name.
 */
#include "Screens.h"

namespace pelko {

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
        // The pointer stays valid after the return, since the list is a static const that is not
        // changed once built.
        if (s.name == name) return &s;
    }
    return nullptr;
}

}  // namespace pelko
