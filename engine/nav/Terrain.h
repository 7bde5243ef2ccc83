#pragma once
// A terrain's size and its alpha map: per cell, one weight for each texture layer.
#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

namespace eng {

class Terrain {
public:
    Terrain() = default;
    Terrain(glm::vec3 size, int alphamapWidth, int alphamapHeight, int alphamapLayers);

    glm::vec3 Size() const { return size_; }
    void SetSize(glm::vec3 size) { size_ = size; }

    int AlphamapWidth() const { return width_; }
    int AlphamapHeight() const { return height_; }
    int AlphamapLayers() const { return layers_; }
    // Resizes the map with every weight 0. A negative or oversized resolution is logged and
    // leaves the map as it was.
    void SetAlphamapResolution(int width, int height, int layers);

    // Out-of-range cells read 0; writes to them are logged and ignored.
    float GetWeight(int x, int z, int layer) const;
    void SetWeight(int x, int z, int layer, float weight);
    // All layers of one cell at once; extra weights are ignored, missing ones left as they are.
    void SetWeights(int x, int z, const std::vector<float>& weights);

    // The weights of the block of width x height cells at (x, z), laid out [z][x][layer]. A block
    // that does not lie wholly in the map is logged and gives an empty result.
    std::vector<float> GetAlphamaps(int x, int z, int width, int height) const;

private:
    bool InMap(int x, int z) const { return x >= 0 && z >= 0 && x < width_ && z < height_; }
    size_t Index(int x, int z, int layer) const {
        return (static_cast<size_t>(z) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                   static_cast<size_t>(layers_) +
               static_cast<size_t>(layer);
    }

    glm::vec3 size_{0.0f};
    int width_ = 0;
    int height_ = 0;
    int layers_ = 0;
    std::vector<float> weights_;  // [z][x][layer]
};

}  // namespace eng
