#pragma once
// Where the player's data lives.
#include <filesystem>

namespace eng {

// $XDG_DATA_HOME/pelko when that is an absolute path (a relative one is ignored, as the XDG
// rules say), else $HOME/.local/share/pelko with an absolute HOME; empty when neither is
// there: the player's data never goes to a folder other users share.
std::filesystem::path DefaultDataDir();

}  // namespace eng

namespace eng {

// The bundled content folder: beside the executable or up to two folders above it, else the
// source tree the program was built from.
std::filesystem::path FindContentDir();

}  // namespace eng
