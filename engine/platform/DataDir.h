#pragma once
// Where the player's data lives.
#include <filesystem>

namespace eng {

// $XDG_DATA_HOME/pelko, else ~/.local/share/pelko; a temp folder when neither can be found.
std::filesystem::path DefaultDataDir();

}  // namespace eng

namespace eng {

// The bundled content folder: beside the executable or up to two folders above it, else the
// source tree the program was built from.
std::filesystem::path FindContentDir();

}  // namespace eng
