#include "engine/platform/DataDir.h"

namespace eng {

// Mounted on IndexedDB by pre.js before the game starts.
std::filesystem::path DefaultDataDir() {
    return "/pelko-data";
}

}  // namespace eng

namespace eng {

// Packed beside the program (pelko.data) at this path.
std::filesystem::path FindContentDir() {
    return "/pelko/content";
}

}  // namespace eng
