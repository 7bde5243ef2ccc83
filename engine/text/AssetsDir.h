#pragma once
#include <filesystem>

namespace eng {

// The bundled assets folder: beside the executable or up to two folders above it, else the
// source tree the program was built from.
std::filesystem::path FindAssetsDir();

}  // namespace eng
