#pragma once
// The textures of a TextBlock's pieces, made through a texture cache and made again only when
// the text's pixels change (or the renderer that owned them went away).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class TextBlock;
class Texture;
class TextureCache;

class TextTextures {
public:
    // Brings the textures up to date with `block` (laid out at its present box).
    void Refresh(TextBlock& block, TextureCache& cache);
    // Piece `i` of the layout, in line order; null when the piece drew nothing.
    const std::shared_ptr<Texture>& Fill(std::size_t i) const { return fill_[i]; }
    const std::shared_ptr<Texture>& Outline(std::size_t i) const { return outline_[i]; }
    std::size_t size() const { return fill_.size(); }

private:
    bool Stale(const TextureCache* cache) const;

    std::vector<std::shared_ptr<Texture>> fill_, outline_;
    std::uint64_t generation_ = 0;
    const TextureCache* cache_ = nullptr;
};

}  // namespace eng
