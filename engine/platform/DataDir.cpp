#include "engine/platform/DataDir.h"

#include <cstdlib>

namespace eng {

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "pelko";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "pelko";
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec) / "pelko";
}

}  // namespace eng

namespace eng {

std::filesystem::path FindContentDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto dir = exe.parent_path();
        for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
            auto candidate = dir / "content" / "game_data.json";
            if (std::filesystem::exists(candidate, ec)) return dir / "content";
        }
    }
    return std::filesystem::path(PELKO_SOURCE_DIR) / "content";
}

}  // namespace eng
