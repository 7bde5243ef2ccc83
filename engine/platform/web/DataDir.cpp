#include "engine/platform/DataDir.h"

namespace eng {

// Mounted on IndexedDB by pre.js before the game starts.
std::filesystem::path DefaultDataDir() {
    return "/pelko-data";
}

}  // namespace eng

namespace eng {

// The page's own file system has no other users or system folders: the folder only has to be.
std::string PrepareDataDir(const std::filesystem::path& dir, bool) {
    if (dir.empty()) return "no folder for the player's data";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    if (!std::filesystem::is_directory(dir, ec)) return dir.string() + " is not a folder";
    return {};
}

}  // namespace eng
