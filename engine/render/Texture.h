#pragma once
// Images on the GPU (or in the software renderer), and the cache that loads them once.
//
// A Texture belongs to the renderer that made it; if that renderer goes away first the texture
// reads as empty (get() is null) instead of dangling. Load PNG (or any format SDL_image reads)
// with Load(), SVG rasterised at a pixel size with LoadSvg(); text and other generated images
// come in through RenderSystem::CreateTexture(surface).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

class Texture {
public:
    Texture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererLife);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Null once the renderer that made it is gone.
    SDL_Texture* get() const;
    int width() const { return width_; }
    int height() const { return height_; }
    // Unique for the life of the process (SDL may reuse a freed texture's address); bumped
    // when the pixels change, so a changed image never reads as the same frame.
    std::uint64_t serial() const { return serial_; }
    void Touch();
    const std::string& source() const { return source_; }  // file it came from, if any
    void SetSource(std::string s) { source_ = std::move(s); }

private:
    SDL_Texture* texture_;
    int width_, height_;
    std::weak_ptr<void> rendererLife_;
    std::string source_;
    std::uint64_t serial_;
};

class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, std::weak_ptr<void> rendererLife);

    // The cache of the current render system, or null when there is none.
    static TextureCache* Current();

    // Null (and an error in the log naming the file) when it cannot be read.
    std::shared_ptr<Texture> Load(const std::filesystem::path& path);
    // An SVG rasterised at width x height pixels; 0 for one of them keeps the drawing's aspect.
    std::shared_ptr<Texture> LoadSvg(const std::filesystem::path& path, int width, int height);
    // An SVG held in memory (vector art made by code or embedded), cached under `key`.
    std::shared_ptr<Texture> LoadSvgText(const std::string& key, const std::string& svg, int width,
                                         int height);
    // A texture from pixels; does not take the surface. Null on failure.
    std::shared_ptr<Texture> FromSurface(SDL_Surface* surface);

    void Clear() { cache_.clear(); }
    size_t size() const { return cache_.size(); }

private:
    std::shared_ptr<Texture> Svg(const std::string& key, const std::string& what, void* rw,
                                 int width, int height);

    SDL_Renderer* renderer_;
    std::weak_ptr<void> life_;
    std::map<std::tuple<std::string, int, int>, std::shared_ptr<Texture>> cache_;
};

}  // namespace eng
