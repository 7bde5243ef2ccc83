#pragma once
#include <filesystem>

namespace eng {

// The bundled assets folder: an installed game's share/pelko/assets (beside bin/, where the
// executable is), else beside the executable or up to two folders above it, else the source
// tree the program was built from.
std::filesystem::path FindAssetsDir();

// The bundled content folder: an installed game's share/pelko/content, else beside the
// executable or up to two folders above it, else the source tree the program was built from.
std::filesystem::path FindContentDir();

// share/pelko of an installed game (../share/pelko from the executable's folder), or empty
// when the executable does not sit in such a layout (a build tree).
std::filesystem::path InstalledDataDir();

}  // namespace eng
