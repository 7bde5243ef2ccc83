/*
 * Gathers preferred locales from the environment and then from SDL into one list, and keeps one
 * process-wide reduced-motion flag that reads false until its setter turns it on.
 */
#include "engine/platform/SystemPrefs.h"

#include <cstdlib>
#include <string_view>

#include <SDL.h>

namespace eng::platform {
namespace {

bool& ReducedMotionFlag() {
    static bool on = false;
    return on;
}

}  // namespace

std::vector<std::string> PreferredLocales() {
    std::vector<std::string> out;
    // POSIX order: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string_view v = value;
        // A neutral locale is passed over and the search goes on: LC_ALL=C with LANG=ka_GE.UTF-8
        // yields ka_GE.UTF-8.
        if (v == "C" || v == "POSIX" || v.starts_with("C.")) continue;
        out.emplace_back(v);
        break;
    }
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        // SDL ends the list with an entry whose language is null. The country may be null too, so
        // "en" can stand alone beside "en_US".
        for (const SDL_Locale* l = list; l->language; ++l) {
            std::string locale = l->language;
            if (l->country) locale += std::string("_") + l->country;
            out.push_back(std::move(locale));
        }
        SDL_free(list);
    }
    return out;
}

bool SystemReducedMotion() {
    return ReducedMotionFlag();
}

void SetSystemReducedMotion(bool on) {
    ReducedMotionFlag() = on;
}

}  // namespace eng::platform
