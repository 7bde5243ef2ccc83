#include "engine/render/ShapeAtlas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"

namespace eng {
namespace {

constexpr int kWhite = 4;  // the white block's side, texels
// The format of the frame SDL draws into: the software renderer copies such pages without
// converting each pixel. Alpha is the high byte, the fourth in memory on little-endian
// machines, the first on big-endian ones.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
constexpr int kAlpha = 3, kColour0 = 0;
#else
constexpr int kAlpha = 0, kColour0 = 1;
#endif

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// Blending onto a cleared surface leaves colour times coverage; textures blend straight colour.
void Unpremultiply(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        auto* px = reinterpret_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x, px += 4) {
            const unsigned a = px[kAlpha];
            Uint8* rgb = px + kColour0;
            if (a == 0) {
                rgb[0] = rgb[1] = rgb[2] = 0;
            } else if (a < 255) {
                for (int c = 0; c < 3; ++c)
                    rgb[c] = static_cast<Uint8>(std::min(255u, (rgb[c] * 255u + a / 2) / a));
            }
        }
    }
}

}  // namespace

ShapeAtlas::ShapeAtlas(SDL_Renderer* renderer, std::weak_ptr<void> rendererLife)
    : renderer_(renderer), life_(std::move(rendererLife)) {}

ShapeAtlas::~ShapeAtlas() = default;

int ShapeAtlas::ScaleStep(float pixelsPerUnit) {
    if (!(pixelsPerUnit > 0.0f)) return -100000;
    return static_cast<int>(std::lround(std::log2(pixelsPerUnit) * kScaleSteps));
}

float ShapeAtlas::StepScale(int step) {
    return std::exp2(static_cast<float>(step) / kScaleSteps);
}

glm::vec2 ShapeAtlas::WhiteUv() {
    return glm::vec2(kWhite * 0.5f / kPageSize);
}

const ShapeAtlas::Picture* ShapeAtlas::Find(std::uint64_t key, int step) {
    auto it = entries_.find(EntryKey(key, step));
    if (it == entries_.end()) return nullptr;
    it->second.lastUsed = frame_;
    pages_[static_cast<size_t>(it->second.page)].lastUsed = frame_;
    return &it->second.picture;
}

const ShapeAtlas::Picture* ShapeAtlas::Get(std::uint64_t key, int step, float scale,
                                           const Rect& local, float fringe, const DrawFn& draw) {
    if (const Picture* p = Find(key, step)) return p;
    if (!renderer_ || life_.expired() || !(local.w > 0.0f) || !(local.h > 0.0f)) return nullptr;
    const std::uint64_t ek = EntryKey(key, step);
    // A picture is made on its second frame: one that changes every frame stays a mesh.
    auto [seen, first] = seen_.try_emplace(ek, frame_);
    if (first || seen->second == frame_) return nullptr;
    if (seen_.size() > 20000) seen_.clear();  // shapes that never come back

    // Drawn at the scale it is asked for: a still camera then shows it texel for pixel.
    const float s = scale > 0.0f ? scale : StepScale(step);
    const int w = static_cast<int>(std::ceil(local.w * s)) + 2 * kPadding;
    const int h = static_cast<int>(std::ceil(local.h * s)) + 2 * kPadding;
    if (w > kMaxPicture || h > kMaxPicture) return nullptr;
    int page = 0, x = 0, y = 0;
    if (!Allocate(w, h, page, x, y)) return nullptr;

    std::unique_ptr<SDL_Surface, SurfaceFree> surface(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kFormat));
    if (!surface) return nullptr;
    {
        std::unique_ptr<SDL_Renderer, RendererFree> sw(SDL_CreateSoftwareRenderer(surface.get()));
        if (!sw) return nullptr;
        SDL_SetRenderDrawBlendMode(sw.get(), SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sw.get(), 0, 0, 0, 0);
        SDL_RenderClear(sw.get());
        SDL_SetRenderDrawBlendMode(sw.get(), SDL_BLENDMODE_BLEND);
        // Local y up, picture rows down; the picture's top-left texel starts at the padding.
        const float top = local.y + local.h;
        const Affine2 base{s, 0.0f, 0.0f, -s, kPadding - local.x * s, kPadding + top * s};
        DrawList dl(sw.get(), base, glm::vec2(static_cast<float>(w), static_cast<float>(h)));
        dl.SetFringe(fringe);
        draw(dl);
        dl.Flush();
        SDL_RenderFlush(sw.get());
    }
    Unpremultiply(surface.get());
    Page& pg = pages_[static_cast<size_t>(page)];
    const SDL_Rect rect{x, y, w, h};
    if (SDL_UpdateTexture(pg.texture->get(), &rect, surface->pixels, surface->pitch) != 0) {
        Log::Warning(std::string("Atlas: cannot upload a picture: ") + SDL_GetError());
        return nullptr;
    }
    // The page's serial stays: texels no earlier frame could show are all that changed (a page
    // starting over is what changes shown ones, ResetPage).
    ++pg.pictures;
    pg.lastUsed = frame_;
    ++rasterised_;
    seen_.erase(ek);
    const float k = static_cast<float>(kPageSize);
    Picture pic;
    pic.page = pg.texture.get();
    pic.uv = Rect{x / k, y / k, w / k, h / k};
    const float pad = kPadding / s;
    pic.local = Rect{local.x - pad, local.y + local.h + pad - h / s, w / s, h / s};
    pic.scale = s;
    pic.width = w;
    pic.height = h;
    auto it = entries_.insert_or_assign(ek, Entry{pic, page, frame_}).first;
    return &it->second.picture;
}

bool ShapeAtlas::AllocateIn(Page& p, int w, int h, int& x, int& y) {
    for (Shelf& sh : p.shelves) {
        // A shelf much taller than the picture would waste its rows.
        if (h <= sh.height && h * 4 >= sh.height * 3 && sh.x + w <= kPageSize) {
            x = sh.x;
            y = sh.y;
            sh.x += w;
            return true;
        }
    }
    if (p.top + h > kPageSize || w > kPageSize) return false;
    p.shelves.push_back({p.top, h, w});
    x = 0;
    y = p.top;
    p.top += h;
    return true;
}

bool ShapeAtlas::Allocate(int w, int h, int& page, int& x, int& y) {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (AllocateIn(pages_[i], w, h, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    DropStale();
    for (size_t i = 0; i < pages_.size(); ++i)
        if (AllocateIn(pages_[i], w, h, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    if (static_cast<int>(pages_.size()) >= kMaxPages) return false;
    page = NewPage();
    return page >= 0 && AllocateIn(pages_[static_cast<size_t>(page)], w, h, x, y);
}

int ShapeAtlas::NewPage() {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
    if (!t) {
        Log::Warning(std::string("Atlas: no page texture: ") + SDL_GetError());
        return -1;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    std::vector<Uint32> clear(static_cast<size_t>(kPageSize) * kPageSize, 0u);
    for (int yy = 0; yy < kWhite; ++yy)
        for (int xx = 0; xx < kWhite; ++xx)
            clear[static_cast<size_t>(yy) * kPageSize + xx] = 0xffffffffu;
    SDL_UpdateTexture(t, nullptr, clear.data(), kPageSize * 4);
    Page p;
    p.texture = std::make_shared<Texture>(t, kPageSize, kPageSize, life_);
    p.texture->SetSource("atlas page");
    p.shelves.push_back({0, kWhite + kPadding, kWhite + kPadding});
    p.top = kWhite + kPadding;
    p.lastUsed = frame_;
    pages_.push_back(std::move(p));
    return static_cast<int>(pages_.size()) - 1;
}

void ShapeAtlas::ResetPage(int page) {
    Page& p = pages_[static_cast<size_t>(page)];
    p.shelves.assign(1, Shelf{0, kWhite + kPadding, kWhite + kPadding});
    p.top = kWhite + kPadding;
    p.pictures = 0;
    p.texture->Touch();
    ++pageResets_;
}

void ShapeAtlas::DropStale() {
    // Only whole pages can be reused (shelves do not free single pictures): a page none of
    // whose pictures were drawn lately starts over; the others keep everything.
    std::vector<int> live(pages_.size(), 0);
    for (const auto& [k, e] : entries_)
        if (frame_ - e.lastUsed < kStaleFrames) ++live[static_cast<size_t>(e.page)];
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (live[i] > 0 || pages_[i].pictures == 0) continue;
        std::erase_if(entries_,
                      [i](const auto& kv) { return kv.second.page == static_cast<int>(i); });
        ResetPage(static_cast<int>(i));
    }
}

ShapeAtlas::Stats ShapeAtlas::stats() const {
    Stats s;
    s.pages = static_cast<int>(pages_.size());
    s.pictures = static_cast<int>(entries_.size());
    s.rasterised = rasterised_;
    s.pageResets = pageResets_;
    s.bytes = pages_.size() * static_cast<size_t>(kPageSize) * kPageSize * 4;
    return s;
}

void ShapeAtlas::Clear() {
    entries_.clear();
    seen_.clear();
    pages_.clear();
}

}  // namespace eng
