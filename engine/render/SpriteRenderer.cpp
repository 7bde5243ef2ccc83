/*
 * Loads a texture through the current cache and draws it as a rectangle placed around a pivot.
 * Drawing and bounds both take their extent from drawSize, so they agree on where the sprite lies.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {

bool SpriteRenderer::Load(const std::filesystem::path& path) {
    TextureCache* cache = TextureCache::Current();
    if (!cache) {
        Log::Warning("SpriteRenderer: no renderer to load '" + path.string() + "'");
        return false;
    }
    // The result is stored even when null, so a failed load drops the earlier sprite.
    sprite = cache->Load(path);
    return sprite != nullptr;
}

bool SpriteRenderer::LoadSvg(const std::filesystem::path& path, int w, int h) {
    TextureCache* cache = TextureCache::Current();
    if (!cache) {
        Log::Warning("SpriteRenderer: no renderer to load '" + path.string() + "'");
        return false;
    }
    sprite = cache->LoadSvg(path, w, h);
    return sprite != nullptr;
}

glm::vec2 SpriteRenderer::drawSize() const {
    // One nonzero component is enough to override the texture's size. Otherwise 200 pixels at 100
    // per unit give 2 units.
    if (size.x != 0.0f || size.y != 0.0f) return size;
    if (sprite && pixelsPerUnit > 0.0f)
        return glm::vec2(static_cast<float>(sprite->width()),
                         static_cast<float>(sprite->height())) /
               pixelsPerUnit;
    return glm::vec2(0.0f);
}

std::optional<Rect> SpriteRenderer::LocalBounds() const {
    glm::vec2 s = drawSize();
    if (s.x == 0.0f && s.y == 0.0f) return std::nullopt;
    // Pivot (0.5, 0.5) with size (2, 4) puts the corner at (-1, -2). The min and max keep the box
    // ordered when a size is negative.
    glm::vec2 lo = -pivot * s;
    return Rect::FromMinMax(glm::min(lo, lo + s), glm::max(lo, lo + s));
}

void SpriteRenderer::Draw(DrawList& dl) {
    if (!sprite || !sprite->get() || color.a <= 0.0f) return;
    glm::vec2 s = drawSize();
    glm::vec2 lo = -pivot * s;
    dl.Image(*sprite, Rect{lo.x, lo.y, s.x, s.y}, color, uvRect, flipX, flipY);
}

}  // namespace eng
