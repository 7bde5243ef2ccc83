/*
 * Fits a remembered window rectangle to the usable display bounds that SDL reports now.
 * ConnectedDisplays gathers the bounds; ClampToDisplays does only arithmetic on the list it is
 * given, so it gives the same answer without a live video system.
 */
#include "engine/render/WindowPlacement.h"

#include <algorithm>

#include <SDL_video.h>

namespace eng {
namespace {

// Rectangles that only touch count as 0. The product needs long long: two sides of 2^20 make 2^40.
long long Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    const long long w = std::min<long long>(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long long h = std::min<long long>(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

std::optional<WindowPlacement> ClampToDisplays(const WindowPlacement& stored,
                                               const std::vector<SDL_Rect>& displays) {
    if (displays.empty()) return std::nullopt;
    WindowPlacement p = stored;
    // A size that overflows int arithmetic below is no size at all.
    p.width = std::clamp(p.width, 0, 1 << 20);
    p.height = std::clamp(p.height, 0, 1 << 20);
    p.x = std::clamp(p.x, -(1 << 24), 1 << 24);
    p.y = std::clamp(p.y, -(1 << 24), 1 << 24);
    const SDL_Rect want{p.x, p.y, std::max(p.width, 1), std::max(p.height, 1)};
    const SDL_Rect* best = &displays.front();
    long long most = 0;
    for (const SDL_Rect& d : displays)
        if (long long o = Overlap(want, d); o > most) {
            most = o;
            best = &d;
        }
    const SDL_Rect& d = *best;
    p.width = std::clamp(p.width, std::min(kMinWindowWidth, d.w), std::max(d.w, 1));
    p.height = std::clamp(p.height, std::min(kMinWindowHeight, d.h), std::max(d.h, 1));
    // The size is settled first because the right-hand limit depends on it. On a display at x
    // 1920, 1280 wide, a window 800 wide may start from 1920 to 2400.
    p.x = std::clamp(p.x, d.x, d.x + d.w - p.width);
    p.y = std::clamp(p.y, d.y, d.y + d.h - p.height);
    return p;
}

std::vector<SDL_Rect> ConnectedDisplays() {
    std::vector<SDL_Rect> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back(r);
    }
    return out;
}

}  // namespace eng
