/*
 * Keeps the weights of all cells in one flat array and checks ranges before an index is formed.
 * Changing the resolution replaces the dimensions and the array together, because the index
 * formula depends on both width and layer count. The terrain size is stored separately and has no
 * effect on the map.
 */
#include "engine/nav/Terrain.h"

#include "engine/core/Log.h"

namespace eng {
namespace {
// 64 M weights (256 MB) is far beyond any real alpha map; refuse rather than exhaust memory.
constexpr unsigned long long kMaxWeights = 1ull << 26;
}  // namespace

Terrain::Terrain(glm::vec3 size, int alphamapWidth, int alphamapHeight, int alphamapLayers)
    : size_(size) {
    // If the resolution is refused, the size is still kept and the map stays 0 x 0 x 0.
    SetAlphamapResolution(alphamapWidth, alphamapHeight, alphamapLayers);
}

void Terrain::SetAlphamapResolution(int width, int height, int layers) {
    if (width < 0 || height < 0 || layers < 0) {
        Log::Error("Terrain: negative alpha map resolution; ignored");
        return;
    }
    unsigned long long count = static_cast<unsigned long long>(width) *
                               static_cast<unsigned long long>(height) *
                               static_cast<unsigned long long>(layers);
    if (count > kMaxWeights) {
        Log::Error("Terrain: alpha map too large; ignored");
        return;
    }
    width_ = width;
    height_ = height;
    layers_ = layers;
    // Old weights are overwritten, not carried over to the new layout.
    weights_.assign(static_cast<size_t>(count), 0.0f);
}

float Terrain::GetWeight(int x, int z, int layer) const {
    if (!InMap(x, z) || layer < 0 || layer >= layers_) return 0.0f;
    // With width 4 and 3 layers, cell (1, 2) layer 1 is at (2 * 4 + 1) * 3 + 1 = 28.
    return weights_[Index(x, z, layer)];
}

void Terrain::SetWeight(int x, int z, int layer, float weight) {
    if (!InMap(x, z) || layer < 0 || layer >= layers_) {
        Log::Error("Terrain: alpha map cell out of range; ignored");
        return;
    }
    weights_[Index(x, z, layer)] = weight;
}

void Terrain::SetWeights(int x, int z, const std::vector<float>& weights) {
    if (!InMap(x, z)) {
        Log::Error("Terrain: alpha map cell out of range; ignored");
        return;
    }
    // Stops at the shorter of the layer count and the input.
    for (int l = 0; l < layers_ && static_cast<size_t>(l) < weights.size(); ++l)
        weights_[Index(x, z, l)] = weights[static_cast<size_t>(l)];
}

std::vector<float> Terrain::GetAlphamaps(int x, int z, int width, int height) const {
    // Compared in 64 bits so x + width cannot overflow.
    bool inside = x >= 0 && z >= 0 && width >= 0 && height >= 0 &&
                  static_cast<long long>(x) + width <= width_ &&
                  static_cast<long long>(z) + height <= height_;
    if (!inside) {
        Log::Error("Terrain: alpha map block out of range");
        return {};
    }
    std::vector<float> out;
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) *
                static_cast<size_t>(layers_));
    // This nesting yields the [z][x][layer] order: a 2 x 1 block with 3 layers gives three weights
    // for the first cell, then three for the second. A block of zero width or height inside the
    // map gives an empty result without a log entry.
    for (int zz = z; zz < z + height; ++zz)
        for (int xx = x; xx < x + width; ++xx)
            for (int l = 0; l < layers_; ++l) out.push_back(weights_[Index(xx, zz, l)]);
    return out;
}

}  // namespace eng
