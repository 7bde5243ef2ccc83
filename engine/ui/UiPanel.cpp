/*
 * Paints a panel in layers from back to front: soft shadow, fill, glossy upper half, border. The
 * order matters because each layer covers part of the one before. DrawSoftShadow imitates a blur
 * by stacking faint rounded rectangles of different sizes.
 */
#include "engine/ui/UiPanel.h"

#include <algorithm>

#include "engine/render/DrawList.h"

namespace eng {

void DrawSoftShadow(DrawList& dl, const Rect& r, float radius, Color color, float softness) {
    if (color.a <= 0.0f) return;
    const int layers = std::clamp(static_cast<int>(softness / 2.0f), 1, 8);
    // Each layer adds a little alpha; together they approach the colour in the middle.
    const float a = color.a / static_cast<float>(layers) * 1.3f;
    for (int i = layers; i >= 1; --i) {
        // Sizes run from half the softness outside the shape to just under half inside. Softness
        // 10 gives 5 layers growing by 5, 3, 1, -1 and -3, so the overlap, and with it the
        // darkness, builds towards the middle.
        const float grow =
            softness * static_cast<float>(i) / static_cast<float>(layers) - softness * 0.5f;
        Rect s{r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
        // On a small shape the inner layers can shrink to nothing.
        if (s.w <= 0 || s.h <= 0) continue;
        const float rr = std::max(0.0f, radius + grow);
        dl.FillRoundedRect(s, std::min(rr, std::min(s.w, s.h) * 0.5f), WithAlpha(color, a));
    }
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
