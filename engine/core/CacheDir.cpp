/*
 * Picks the per-user cache folder from the environment; an unset, empty or relative value falls
 * through to the next choice, and finally to an empty path.
 */
#include "engine/core/CacheDir.h"

#include <cstdlib>

namespace eng {

std::filesystem::path DefaultCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
        std::filesystem::path p(xdg);
        if (p.is_absolute()) return p / "pelko";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::filesystem::path p(home);
        if (p.is_absolute()) return p / ".cache" / "pelko";
    }
    return {};
}

}  // namespace eng
