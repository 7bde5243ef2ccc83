/*
 * Finds the bundled data from the location of the running executable, read from /proc/self/exe.
 * Both searches go from an installed layout, through the folders near the executable, to the
 * source tree.
 */
#include "engine/text/AssetsDir.h"

namespace eng {

std::filesystem::path InstalledDataDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // For /usr/bin/game the two parent steps give /usr, and so /usr/share/pelko.
    auto dir = exe.parent_path().parent_path() / "share" / "pelko";
    return std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path();
}

std::filesystem::path FindAssetsDir() {
    std::error_code ec;
    if (auto installed = InstalledDataDir(); !installed.empty())
        if (std::filesystem::is_directory(installed / "assets" / "fonts", ec))
            return installed / "assets";
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto dir = exe.parent_path();
        // Three rounds: for /w/build/bin/game they look in /w/build/bin, /w/build and /w. The
        // count ends the loop, since the parent of the root is the root itself.
        for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
            auto candidate = dir / "assets" / "fonts";
            if (std::filesystem::is_directory(candidate, ec)) return dir / "assets";
        }
    }
    return std::filesystem::path(PELKO_SOURCE_DIR) / "assets";
}

std::filesystem::path FindContentDir() {
    std::error_code ec;
    if (auto installed = InstalledDataDir(); !installed.empty())
        if (std::filesystem::exists(installed / "content" / "game_data.json", ec))
            return installed / "content";
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto dir = exe.parent_path();
        for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
            auto candidate = dir / "content" / "game_data.json";
            if (std::filesystem::exists(candidate, ec)) return dir / "content";
        }
    }
    // The last resort is returned without a check, so callers can receive a folder that does not
    // exist.
    return std::filesystem::path(PELKO_SOURCE_DIR) / "content";
}

}  // namespace eng
