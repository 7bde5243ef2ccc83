#pragma once
// Vector art rasterised once, at the scale it shows on this display, into texture pages, and
// drawn from them as textured quads.
//
// The vector shapes stay the source: a picture is named by a key (a digest of its shapes) and
// a scale step, drawn by its own vector code into a page the first time it is asked for twice
// (once could be a shape that changes every frame: those stay meshes), and looked up after
// that. Scale steps are 2^(1/16) apart, so a window that grows or shrinks enough to show gets
// pictures made anew at the new scale; the old ones age out. Pages are kept and reused: a
// full page first drops what has not been drawn for a while, and a page that no frame uses
// any more starts over empty.
//
// Rasterisation is on the CPU (SDL's software renderer into a surface), the same on every
// platform; the pages are ordinary static textures, so any SDL renderer (GL, GLES over WebGL,
// software) draws them. Each page starts with a small white block: untextured triangles can
// sample it and join the page's batch.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/Affine2.h"
#include "engine/render/Texture.h"

struct SDL_Renderer;

namespace eng {

class DrawList;

class ShapeAtlas {
public:
    static constexpr int kPageSize = 2048;
    static constexpr int kMaxPages = 4;
    static constexpr int kPadding = 1;           // transparent texels around every picture
    static constexpr int kMaxPicture = 1024;     // larger pictures stay meshes
    static constexpr long kStaleFrames = 120;    // not drawn for this long: may be dropped
    static constexpr float kScaleSteps = 16.0f;  // per doubling

    ShapeAtlas(SDL_Renderer* renderer, std::weak_ptr<void> rendererLife);
    ~ShapeAtlas();
    ShapeAtlas(const ShapeAtlas&) = delete;
    ShapeAtlas& operator=(const ShapeAtlas&) = delete;

    struct Picture {
        const Texture* page = nullptr;
        Rect uv;                    // in the page, 0..1, v down
        Rect local;                 // the picture's box in its drawing's local units
        float scale = 0.0f;         // output pixels per local unit it was rasterised at
        int width = 0, height = 0;  // texels, padding included
    };

    // The scale step nearest `pixelsPerUnit` and the scale it stands for.
    static int ScaleStep(float pixelsPerUnit);
    static float StepScale(int step);

    // The picture `key` at scale step `step`: found, or rasterised now (at `scale`, which lies
    // in that step) if it was asked for in an earlier frame too; null when it stays a mesh
    // (first sighting, too large, no room).
    // `draw` draws it in its local units; `local` is the box it stays inside. `fringe` is the
    // anti-alias half width the drawing uses.
    using DrawFn = std::function<void(DrawList&)>;
    const Picture* Get(std::uint64_t key, int step, float scale, const Rect& local, float fringe,
                       const DrawFn& draw);
    // Found only: never rasterises.
    const Picture* Find(std::uint64_t key, int step);

    void BeginFrame() { ++frame_; }

    // The white block of a page, in that page's texture coordinates (the centre of it).
    static glm::vec2 WhiteUv();
    const Texture* FirstPage() const { return pages_.empty() ? nullptr : pages_[0].texture.get(); }

    struct Stats {
        int pages = 0;
        int pictures = 0;
        std::uint64_t rasterised = 0;  // since the start
        std::uint64_t pageResets = 0;
        std::size_t bytes = 0;  // of the page textures
    };
    Stats stats() const;
    void Clear();

private:
    struct Shelf {
        int y, height, x;
    };
    struct Page {
        std::shared_ptr<Texture> texture;
        std::vector<Shelf> shelves;
        int top = 0;  // first row not in a shelf
        long lastUsed = 0;
        int pictures = 0;
    };
    struct Entry {
        Picture picture;
        int page;
        long lastUsed;
    };
    static std::uint64_t EntryKey(std::uint64_t key, int step) {
        return key * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(step + 1024);
    }
    bool Allocate(int w, int h, int& page, int& x, int& y);
    bool AllocateIn(Page& p, int w, int h, int& x, int& y);
    int NewPage();
    void ResetPage(int page);
    void DropStale();

    SDL_Renderer* renderer_;
    std::weak_ptr<void> life_;
    std::vector<Page> pages_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::unordered_map<std::uint64_t, long> seen_;  // first sightings, by frame
    long frame_ = 0;
    std::uint64_t rasterised_ = 0;
    std::uint64_t pageResets_ = 0;
};

}  // namespace eng
