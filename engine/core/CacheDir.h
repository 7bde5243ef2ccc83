#pragma once
// Where the game keeps what it can make again (synthesised sounds): never needed, only faster.
#include <filesystem>

namespace eng {

// $XDG_CACHE_HOME/pelko when that is an absolute path (a relative one is ignored, as the XDG
// rules say), else $HOME/.cache/pelko with an absolute HOME; empty when neither is there, and
// then nothing is cached.
std::filesystem::path DefaultCacheDir();

}  // namespace eng
