#pragma once
// Where the desktop window sits and how big it is, as remembered between launches, and the
// rule that brings a remembered place back onto the screens there are now: a monitor unplugged
// since, a desktop made smaller, a window dragged almost off the edge or shrunk to a sliver.
#include <optional>
#include <vector>

#include <SDL_rect.h>

namespace eng {

struct WindowPlacement {
    int x = 0, y = 0;           // the top-left corner in desktop coordinates
    int width = 0, height = 0;  // window coordinates (not the renderer's pixels)
    bool fullscreen = false;    // desktop full screen; x..height are the place to leave it to

    bool operator==(const WindowPlacement&) const = default;
};

// The smallest window kept: half the logical screen (the interface is still readable).
inline constexpr int kMinWindowWidth = 270;
inline constexpr int kMinWindowHeight = 480;

// `stored` moved and sized to lie on one of `displays` (their usable bounds): the display it
// overlaps most, else the first. The size is kept between the minimum and the display; the
// window is then moved wholly onto it. Nullopt when there is no display.
std::optional<WindowPlacement> ClampToDisplays(const WindowPlacement& stored,
                                               const std::vector<SDL_Rect>& displays);

// The usable bounds of every connected display (empty before video is up).
std::vector<SDL_Rect> ConnectedDisplays();

}  // namespace eng
