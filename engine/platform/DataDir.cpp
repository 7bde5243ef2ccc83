/*
 * Finds two folders: where the player's data goes, from the environment alone, and where the
 * bundled content lies, by probing the disk. Both try candidates in a fixed order and take the
 * first that fits.
 */
#include "engine/platform/DataDir.h"

#include <cstdlib>

#include "engine/text/AssetsDir.h"

namespace eng {

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path p(xdg);
        if (p.is_absolute()) return p / "pelko";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::filesystem::path p(home);
        if (p.is_absolute()) return p / ".local" / "share" / "pelko";
    }
    return {};
}

}  // namespace eng

namespace eng {

std::filesystem::path FindContentDir() {
    std::error_code ec;
    if (auto installed = InstalledDataDir(); !installed.empty())
        if (std::filesystem::exists(installed / "content" / "game_data.json", ec))
            return installed / "content";
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto dir = exe.parent_path();
        // For /opt/g/bin/app this tries /opt/g/bin, /opt/g and /opt. The count ends the climb,
        // since the parent of the root is the root again.
        for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
            auto candidate = dir / "content" / "game_data.json";
            if (std::filesystem::exists(candidate, ec)) return dir / "content";
        }
    }
    return std::filesystem::path(PELKO_SOURCE_DIR) / "content";
}

}  // namespace eng
