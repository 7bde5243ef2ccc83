#pragma once
// The game is laid out for one portrait logical screen of 540 x 960 pixels. Any window shows
// that screen as large as it fits, centred, with bars on the two spare sides; world and interface
// are both drawn inside it.
//
// Coordinates, the same everywhere in the engine:
//   - window pixels: what SDL reports for the window, origin top-left, y down;
//   - logical (screen) pixels: 0..540 x 0..960, origin bottom-left, y up. Camera screen points,
//     the pointer position and screen-space drawing all use these.
#include <glm/vec2.hpp>

#include "engine/render/Affine2.h"

namespace eng {

inline constexpr int kLogicalWidth = 540;
inline constexpr int kLogicalHeight = 960;

struct Letterbox {
    float windowWidth = kLogicalWidth;
    float windowHeight = kLogicalHeight;
    float scale = 1.0f;                                    // window pixels per logical pixel
    Rect area{0.0f, 0.0f, kLogicalWidth, kLogicalHeight};  // the logical screen, window pixels

    // The largest centred fit of the logical screen in a window of that size.
    static Letterbox Fit(float windowWidth, float windowHeight);

    // Window pixel (y down) to logical pixel (y up); points in the bars map outside 0..540/0..960.
    glm::vec2 WindowToLogical(glm::vec2 window) const;
    glm::vec2 LogicalToWindow(glm::vec2 logical) const;
    // Whether a window pixel lies on the logical screen (not in a bar).
    bool Covers(glm::vec2 window) const;
    // Logical pixels (y up) to window pixels (y down) as a transform, for drawing.
    Affine2 LogicalToWindowTransform() const;
};

// The size of the screen the game sees: always the logical one, whatever the window.
class Screen {
public:
    static int width() { return kLogicalWidth; }
    static int height() { return kLogicalHeight; }
    static float aspect() { return static_cast<float>(kLogicalWidth) / kLogicalHeight; }
    // The part of the logical screen clear of cut-outs and system bars (logical pixels, y up):
    // the whole screen unless the platform or --safe-area says otherwise.
    static Rect safeArea() { return safeArea_; }
    static void SetSafeArea(const Rect& area) { safeArea_ = area; }
    // Insets in logical pixels from the top and the bottom edge.
    static void SetSafeInsets(float top, float bottom);
    // The safe area of a window whose letterbox is `box`, from the usable part of its display
    // (both in window pixels, y down): what the bars and cut-outs leave of the logical screen.
    static Rect SafeAreaWithin(const Letterbox& box, const Rect& usableWindowRect);

private:
    static inline Rect safeArea_{0.0f, 0.0f, kLogicalWidth, kLogicalHeight};
};

}  // namespace eng
