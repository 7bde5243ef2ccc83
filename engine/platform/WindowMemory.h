#pragma once
// The desktop window's place, size and full screen, kept in the player's store between
// launches. The Runtime reads it before it opens the window and writes it when the game ends;
// `--fullscreen` / `--windowed` decide full screen for one launch over what was kept.
#include <optional>

#include "engine/render/RenderSystem.h"
#include "engine/render/WindowPlacement.h"

namespace eng {

// What the store holds; nullopt when nothing (or nothing usable) was kept. A kept full screen
// without a windowed size comes back with a zero size.
std::optional<WindowPlacement> LoadWindowPlacement();
void SaveWindowPlacement(const WindowPlacement& placement);

// `options` with the kept window applied and `fullscreen` (a command line's choice) over it.
RenderOptions WithRememberedWindow(RenderOptions options,
                                   const std::optional<WindowPlacement>& stored,
                                   std::optional<bool> fullscreen);

}  // namespace eng
