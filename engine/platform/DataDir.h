#pragma once
// Where the player's data lives.
#include <filesystem>
#include <string>

#include "engine/text/AssetsDir.h"  // FindContentDir, for the callers that look for both

namespace eng {

// $XDG_DATA_HOME/pelko when that is an absolute path (a relative one is ignored, as the XDG
// rules say), else $HOME/.local/share/pelko with an absolute HOME; empty when neither is
// there: the player's data never goes to a folder other users share.
std::filesystem::path DefaultDataDir();

// Makes sure `dir` may hold the player's data, creating it (private to the player) when it is
// missing. The default folder must be a real directory (not a symbolic link) that the player
// owns; a folder named on the command line may be any directory but a system one (/, /dev,
// /proc, /sys, /etc, /usr, ...). Returns the reason it may not, or an empty text.
std::string PrepareDataDir(const std::filesystem::path& dir, bool givenExplicitly);

}  // namespace eng
