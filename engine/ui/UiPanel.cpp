#include "engine/ui/UiPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DrawList.h"

namespace eng {

void DrawSoftShadow(DrawList& dl, const Rect& r, float radius, Color color, float softness) {
    if (color.a <= 0.0f) return;
    // The look of a stack of translucent layers, one `softness / layers` apart, each a little
    // alpha, in one feathered mesh: a fade `softness` wide through the middle of each step, from
    // nothing outside to the layers' summed alpha. Eight layers cost eight times the triangles.
    softness = std::max(0.0f, softness);
    const int layers = std::clamp(static_cast<int>(softness / 2.0f), 1, 8);
    const float step = softness / static_cast<float>(layers);
    const float a = std::min(1.0f, color.a / static_cast<float>(layers) * 1.3f);
    // k layers over each other: 1 - (1 - a)^k; half of them on the outline.
    auto summed = [a](float k) { return 1.0f - std::pow(1.0f - a, k); };
    Color c = color;
    c.a = summed(static_cast<float>(layers));
    if (c.a <= 0.0f) return;
    const float onOutline = summed(static_cast<float>(layers) * 0.5f) / c.a;
    const float grow = step * 0.5f;
    const Rect s{r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
    dl.FillSoftRoundedRect(s, std::max(0.0f, radius + grow), softness, c, onOutline);
}

void UiPanel::Draw(DrawList& dl, const Rect& r) {
    if (r.w <= 0.0f || r.h <= 0.0f) return;
    const Color fill = drawColor();
    const float rad = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (shadowColor.a > 0.0f) {
        const Rect s{r.x + shadowOffset.x, r.y + shadowOffset.y, r.w, r.h};
        Color sc = shadowColor;
        // The shadow fades with what casts it: a panel with neither fill nor border has none.
        sc.a *= std::min(1.0f, fill.a + borderColor.a);
        DrawSoftShadow(dl, s, rad, sc, shadowSoftness);
    }
    if (fill.a > 0.0f) {
        if (rad > 0.0f)
            dl.FillRoundedRect(r, rad, fill);
        else
            dl.FillRect(r, fill);
        if (sheen > 0.0f) {
            // A glossy upper half: the same shape, lighter, cut at the middle.
            const Rect inset{r.x + 1.0f, r.y + 1.0f, r.w - 2.0f, r.h - 2.0f};
            const Color hi{1.0f, 1.0f, 1.0f, sheen * fill.a};
            // With y up, the upper half starts at the middle. Clipping keeps the rounded top
            // corners while leaving a straight lower edge.
            dl.PushClipRect(Rect{r.x, r.y + r.h * 0.5f, r.w, r.h * 0.5f});
            if (rad > 1.0f)
                dl.FillRoundedRect(inset, rad - 1.0f, hi);
            else
                dl.FillRect(inset, hi);
            dl.PopClipRect();
        }
    }
    if (borderWidth > 0.0f && borderColor.a > 0.0f) {
        const float w = std::min(borderWidth, std::min(r.w, r.h) * 0.5f);
        // The path lies half a border width inside, so a stroke centred on it ends at the panel's
        // edge. Width 4 on a panel 100 wide gives a path 96 wide, and a radius of 12 becomes 10 to
        // keep the curves concentric.
        const Rect in{r.x + w * 0.5f, r.y + w * 0.5f, r.w - w, r.h - w};
        Color bc = borderColor * tint();
        if (rad > 0.0f)
            dl.StrokeRoundedRect(in, std::max(0.0f, rad - w * 0.5f), w, bc);
        else
            dl.StrokeRect(in, w, bc);
    }
}

}  // namespace eng
