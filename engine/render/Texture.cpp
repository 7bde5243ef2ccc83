/*
 * Ties SDL textures to the life of their renderer and caches those read from image files, SVG
 * files or SVG text. A load looks in the cache first, then decodes to a surface, passes it through
 * FromSurface and stores the result only on success, so a failed load is tried again on the next
 * call. The cache hands its weak renderer token to each texture; once that expires, get() gives
 * null and FromSurface makes nothing new.
 */
#include "engine/render/Texture.h"

#include <atomic>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace eng {
namespace {
// The first serial is 1, and the atomic keeps two threads from drawing the same number.
std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}
}  // namespace

Texture::Texture(SDL_Texture* texture, int width, int height, std::weak_ptr<void> rendererLife)
    : texture_(texture),
      width_(width),
      height_(height),
      rendererLife_(std::move(rendererLife)),
      serial_(NextSerial()) {}

// Draws from the same counter as the constructor, so the new serial cannot match another
// texture's.
void Texture::Touch() {
    serial_ = NextSerial();
}

Texture::~Texture() {
    // A destroyed renderer has already freed every texture it made.
    if (texture_ && !rendererLife_.expired()) SDL_DestroyTexture(texture_);
}

SDL_Texture* Texture::get() const {
    return rendererLife_.expired() ? nullptr : texture_;
}

TextureCache::TextureCache(SDL_Renderer* renderer, std::weak_ptr<void> rendererLife)
    : renderer_(renderer), life_(std::move(rendererLife)) {}

TextureCache* TextureCache::Current() {
    RenderSystem* rs = RenderSystem::Current();
    return rs ? &rs->textures() : nullptr;
}

std::shared_ptr<Texture> TextureCache::FromSurface(SDL_Surface* surface) {
    if (!surface || !renderer_ || life_.expired()) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!t) {
        Log::Error(std::string("Texture: cannot create a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return std::make_shared<Texture>(t, surface->w, surface->h, life_);
}

std::shared_ptr<Texture> TextureCache::Load(const std::filesystem::path& path) {
    // Paths are compared as spelled: "a.png" and "./a.png" are two entries and load twice.
    auto key = std::make_tuple(path.string(), 0, 0);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    SDL_Surface* s = IMG_Load(path.string().c_str());
    if (!s) {
        Log::Error("Texture: cannot read '" + path.string() + "': " + IMG_GetError());
        return nullptr;
    }
    auto tex = FromSurface(s);
    SDL_FreeSurface(s);
    if (!tex) return nullptr;
    tex->SetSource(path.string());
    cache_[key] = tex;
    return tex;
}

std::shared_ptr<Texture> TextureCache::Svg(const std::string& key, const std::string& what,
                                           void* rwp, int width, int height) {
    auto* rw = static_cast<SDL_RWops*>(rwp);
    if (!rw) {
        Log::Error("Texture: cannot open " + what + ": " + SDL_GetError());
        return nullptr;
    }
    // Zero passes, and so does 8192 itself. The stream belongs to this function from here on, so
    // the early return has to close it too.
    if (width < 0 || height < 0 || width > 8192 || height > 8192) {
        SDL_RWclose(rw);
        Log::Error("Texture: bad size for " + what);
        return nullptr;
    }
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    if (!s) {
        Log::Error("Texture: cannot rasterise " + what + ": " + IMG_GetError());
        return nullptr;
    }
    auto tex = FromSurface(s);
    SDL_FreeSurface(s);
    if (!tex) return nullptr;
    tex->SetSource(key);
    // Stored under the size asked for, not the one produced: 256 x 0 and 256 x 128 are separate
    // entries even if their pixels come out alike.
    cache_[std::make_tuple(key, width, height)] = tex;
    return tex;
}

std::shared_ptr<Texture> TextureCache::LoadSvg(const std::filesystem::path& path, int width,
                                               int height) {
    // Keyed apart from Load(): the same file read as a bitmap is another texture.
    std::string file = path.string();
    std::string key = "svg:" + file;
    if (auto it = cache_.find(std::make_tuple(key, width, height)); it != cache_.end())
        return it->second;
    return Svg(key, "'" + file + "'", SDL_RWFromFile(file.c_str(), "rb"), width, height);
}

std::shared_ptr<Texture> TextureCache::LoadSvgText(const std::string& key, const std::string& svg,
                                                   int width, int height) {
    if (svg.empty()) {
        Log::Error("Texture: SVG '" + key + "' is empty");
        return nullptr;
    }
    // A hit does not look at `svg`: different text under a known key and size gets the earlier
    // picture until Clear().
    if (auto it = cache_.find(std::make_tuple("svgtext:" + key, width, height)); it != cache_.end())
        return it->second;
    // The stream reads `svg` in place without copying it, which holds because Svg() closes the
    // stream before it returns.
    return Svg("svgtext:" + key, "SVG '" + key + "'",
               SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())), width, height);
}

}  // namespace eng
