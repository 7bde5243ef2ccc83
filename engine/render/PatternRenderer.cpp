/*
 * Fills a rectangle with repeated tiles of a material, each a vector drawing, a texture or a plain
 * colour. Draw takes its area from LocalBounds, derives the tile size and shift from the material,
 * narrows the index range to what the main camera sees, and draws the remaining tiles under a
 * clip.
 */
#include "engine/render/PatternRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {

std::optional<Rect> PatternRenderer::LocalBounds() const {
    if (size.x <= 0.0f || size.y <= 0.0f) return std::nullopt;
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void PatternRenderer::Draw(DrawList& dl) {
    auto bounds = LocalBounds();
    if (!bounds || material.color.a <= 0.0f) return;
    const Rect area = *bounds;
    const glm::vec2 scale = material.mainTextureScale;
    // Written as a negated comparison so that NaN is refused too; a scale near zero would make the
    // tile size below blow up.
    if (!(std::abs(scale.x) > 1e-4f) || !(std::abs(scale.y) > 1e-4f)) return;
    // One tile in local units; tiles start at the offset and cover the area, the last ones
    // clipped to it.
    const glm::vec2 tile{area.w / std::abs(scale.x), area.h / std::abs(scale.y)};
    // Only the fraction of a tile matters, as the pattern repeats: an offset of 2.25 shifts by
    // 0.25 tile. fmod keeps the sign, so the shift may be negative.
    const glm::vec2 shift{std::fmod(material.mainTextureOffset.x, 1.0f) * tile.x,
                          std::fmod(material.mainTextureOffset.y, 1.0f) * tile.y};
    // One spare tile here and the start at -1 cover a shift either way. A scale of 2.5 gives nx =
    // 4, so i runs from -1 to 3.
    const int nx = static_cast<int>(std::ceil(std::abs(scale.x))) + 1;
    const int ny = static_cast<int>(std::ceil(std::abs(scale.y))) + 1;
    // Counts the whole surface, before the camera narrows it.
    if (static_cast<long>(nx) * ny > maxTiles) {
        dl.FillRect(area, material.color);
        return;
    }
    // Only the tiles the camera sees: a long surface is mostly off screen.
    int i0 = -1, i1 = nx, j0 = -1, j1 = ny;
    if (space() == RenderSpace::World) {
        if (Camera* cam = Camera::main()) {
            const Rect view = cam->ViewRect(transform().Position().z);
            const Rect local = TransformRect(Affine2::FromMatrix(transform().WorldToLocal()), view);
            // With tiles 2 wide, no shift and a view starting 7 from the area's edge, this gives
            // floor(3.5) - 1 = 2, one tile of margin before tile 3, which spans 6 to 8.
            i0 = std::max(i0,
                          static_cast<int>(std::floor((local.x - area.x - shift.x) / tile.x)) - 1);
            i1 = std::min(
                i1,
                static_cast<int>(std::ceil((local.x + local.w - area.x - shift.x) / tile.x)) + 1);
            j0 = std::max(j0,
                          static_cast<int>(std::floor((local.y - area.y - shift.y) / tile.y)) - 1);
            j1 = std::min(
                j1,
                static_cast<int>(std::ceil((local.y + local.h - area.y - shift.y) / tile.y)) + 1);
        }
    }
    if (i0 >= i1 || j0 >= j1) return;
    dl.PushClipRect(area);
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) {
            Rect r{area.x + shift.x + i * tile.x, area.y + shift.y + j * tile.y, tile.x, tile.y};
            if (r.x >= area.x + area.w || r.y >= area.y + area.h || r.x + r.w <= area.x ||
                r.y + r.h <= area.y)
                continue;
            if (material.tile) {
                material.tile(dl, r);
            } else if (material.texture) {
                dl.Image(*material.texture, r, material.color);
            } else {
                dl.FillRect(r, material.color);
            }
        }
    dl.PopClipRect();
}

}  // namespace eng
