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
