/*
 * Carries the window's placement between the store and the render options. Loading turns stored
 * integers into a placement, merging lays it and then the launch's own choice over the options,
 * and saving writes it back in one transaction. A zero width and height mean an unknown windowed
 * size in all three steps.
 */
#include "engine/platform/WindowMemory.h"

#include "engine/prefs/Prefs.h"

namespace eng {
namespace {

constexpr std::string_view kX = "WindowX";
constexpr std::string_view kY = "WindowY";
constexpr std::string_view kWidth = "WindowWidth";
constexpr std::string_view kHeight = "WindowHeight";
constexpr std::string_view kFullscreen = "WindowFullscreen";

}  // namespace

std::optional<WindowPlacement> LoadWindowPlacement() {
    if (!Prefs::HasKey(kFullscreen) && !Prefs::HasKey(kWidth)) return std::nullopt;
    WindowPlacement p;
    p.fullscreen = Prefs::GetInt(kFullscreen, 0) == 1;
    p.width = Prefs::GetInt(kWidth, 0);
    p.height = Prefs::GetInt(kHeight, 0);
    p.x = Prefs::GetInt(kX, 0);
    p.y = Prefs::GetInt(kY, 0);
    // One bad side discards both: 1280 by 0 becomes 0 by 0, which the merge below skips while
    // still applying full screen.
    if (p.width <= 0 || p.height <= 0) p.width = p.height = 0;
    return p;
}

void SaveWindowPlacement(const WindowPlacement& p) {
    PrefsTransaction tx;
    Prefs::SetInt(kFullscreen, p.fullscreen ? 1 : 0);
    // Full screen entered before any windowed place was known keeps the last one stored.
    if (p.width > 0 && p.height > 0) {
        Prefs::SetInt(kX, p.x);
        Prefs::SetInt(kY, p.y);
        Prefs::SetInt(kWidth, p.width);
        Prefs::SetInt(kHeight, p.height);
    }
    tx.Commit();
}

RenderOptions WithRememberedWindow(RenderOptions options,
                                   const std::optional<WindowPlacement>& stored,
                                   std::optional<bool> fullscreen) {
    if (stored) {
        if (stored->width > 0 && stored->height > 0) options.placement = *stored;
        options.windowed = !stored->fullscreen;
    }
    // Applied last so that it wins: a stored full screen with false given here ends as windowed =
    // true.
    if (fullscreen) options.windowed = !*fullscreen;
    return options;
}

}  // namespace eng
