// The browser's side of the screen reader's mirror: each changed snapshot goes to the page's
// pelkoPage.a11y(json); the page presses a listed button through pelko_web_press(id).
//
// The web platform calls eng::web::StartAccessibility(engine) once the engine exists.
#include <emscripten/emscripten.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/SystemPrefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Accessibility.h"

// clang-format off
EM_JS(void, pelko_page_a11y, (const char* json), {
    if (window.pelkoPage && typeof window.pelkoPage.a11y === 'function')
        window.pelkoPage.a11y(UTF8ToString(json));
});
// clang-format on

namespace eng::web {

Accessibility& StartAccessibility(Engine& engine) {
    if (Accessibility* a = Accessibility::Current()) return *a;
    Accessibility& a = engine.EmplaceSystem<Accessibility>();
    a.letterbox = [] {
        RenderSystem* rs = RenderSystem::Current();
        return rs ? rs->letterbox() : Letterbox{};
    };
    a.onChange = [](const std::string& json) { pelko_page_a11y(json.c_str()); };
    return a;
}

}  // namespace eng::web

extern "C" {

// A button the page's reader pressed; it is pressed at the game's next input phase.
EMSCRIPTEN_KEEPALIVE int pelko_web_press(const char* id) {
    eng::Accessibility* a = eng::Accessibility::Current();
    return a && id && a->Press(id) ? 1 : 0;
}

// The player's system asks for less motion (prefers-reduced-motion, also when it changes). It
// counts until the player chooses in the settings; their choice wins from then on.
EMSCRIPTEN_KEEPALIVE void pelko_web_reduced_motion(int on) {
    eng::platform::SetSystemReducedMotion(on != 0);
}
}
