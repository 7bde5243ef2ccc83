/*
 * Keeps one fill and one outline slot per text piece, and refills them all together when the
 * block's raster generation, the cache, a texture's liveness or the piece count no longer matches.
 */
#include "engine/text/TextTextures.h"

#include "engine/render/Texture.h"
#include "engine/text/TextBlock.h"

namespace eng {

bool TextTextures::Stale(const TextureCache* cache) const {
    if (cache != cache_) return true;
    for (const auto* list : {&fill_, &outline_})
        for (const auto& t : *list)
            if (t && !t->get()) return true;  // its renderer went away
    return false;
}

void TextTextures::Refresh(TextBlock& block, TextureCache& cache) {
    const std::uint64_t generation = block.RasterGeneration();
    std::size_t count = 0;
    for (const TextLine& line : block.Layout().lines) count += line.pieces.size();
    if (generation == generation_ && !Stale(&cache) && fill_.size() == count) return;
    // Clearing both lists first leaves null in the slot of a piece for which the sink gets no
    // surface, such as a blank run or a missing outline.
    fill_.assign(count, nullptr);
    outline_.assign(count, nullptr);
    block.RasteriseSurfaces([&](std::size_t i, bool isOutline, SDL_Surface* surface) {
        if (i < count) (isOutline ? outline_ : fill_)[i] = cache.FromSurface(surface);
    });
    generation_ = generation;
    cache_ = &cache;
}

}  // namespace eng
