#pragma once
// The drawing API every visual part of the engine uses (sprites, shapes, text, widgets, rigs).
//
// A DrawList collects triangles for SDL_RenderGeometry and sends them in as few calls as it can
// (one per run of the same texture). Everything submitted is in the space of the *current
// transform*, a 2D affine stack:
//   - in the world pass the render system sets it to "object local -> logical pixels" through
//     the main camera, so a renderer draws in its object's local units;
//   - in the screen pass it is "object local -> logical pixels" directly (origin bottom-left,
//     y up), for the interface;
//   - a rig pushes each bone's transform on top and draws its slots in bone space.
// Opacity is a multiplier stack too: a faded parent fades everything drawn inside it.
//
// Clip rectangles nest (scroll views). Shapes are tessellated in output pixels so curves stay
// smooth at any zoom, and (unless SetAntiAlias(false)) get a soft alpha fringe standing in for
// the anti-aliasing SDL_RenderGeometry lacks (1 px wide; 2 px on the software renderer, which
// snaps vertices to whole pixels). Angles are degrees, counter-clockwise from +x with y up.
//
//   dl.PushTransform(Affine2::TRS({2, 0}, 30, {1, 1}));
//   dl.FillCircle({0, 0}, 0.5f, colors::Red);
//   dl.StrokePolyline(points, {.width = 0.1f, .join = LineJoin::Round}, colors::Black);
//   dl.PopTransform();
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <SDL_render.h>
#include <glm/vec2.hpp>

#include "engine/render/Affine2.h"
#include "engine/render/Color.h"
#include "engine/render/Shape.h"
#include "engine/render/ShapeAtlas.h"

namespace eng {

class Texture;

struct Vertex {
    glm::vec2 position{0.0f};  // current-transform space
    Color color{1.0f};
    glm::vec2 uv{0.0f};  // 0..1 across the texture, v down the image
};

class DrawList {
public:
    // `base` maps logical pixels (y up) to the output's pixels; `renderer` may be null for a
    // list that only tessellates (its vertices are then kept until Clear()).
    DrawList(SDL_Renderer* renderer, const Affine2& base, glm::vec2 outputSize);
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // Starts over with an empty stack; used by the render system between passes. `outputClip`
    // (output pixels) bounds every clip rectangle; empty means the whole output.
    void Reset(const Affine2& base, glm::vec2 outputSize, const Rect& outputClip = {});

    // Drops whatever a drawer left pushed (transforms, opacity, clips); the render system calls
    // it between drawables so one that forgets a Pop cannot upset the next.
    void RestoreBase();

    // Transform stack.
    void PushTransform(const Affine2& m);  // current = current * m
    void PopTransform();
    void SetTransform(const Affine2& m);  // replaces the top of the stack
    const Affine2& transform() const { return stack_.back(); }
    // Output pixels per local unit of the current transform (its largest stretch).
    float PixelScale() const;

    // Opacity stack: values multiply.
    void PushOpacity(float opacity);
    void PopOpacity();
    float opacity() const { return opacity_.back(); }

    // Clipping to an axis-aligned rectangle of the current transform's space (its box in output
    // pixels when rotated); nests by intersection.
    void PushClipRect(const Rect& local);
    void PopClipRect();

    void SetAntiAlias(bool on) { antiAlias_ = on; }
    bool antiAlias() const { return antiAlias_; }
    // Half the width of the soft edge in output pixels: 0.5 where vertices keep their sub-pixel
    // position, wider for SDL's software renderer, which rounds them to whole pixels.
    void SetFringe(float halfWidth) { fringe_ = halfWidth > 0.0f ? halfWidth : 0.5f; }
    float fringe() const { return fringe_; }

    // Raw triangles: every three indices (or every three vertices without indices) one triangle.
    void Triangles(std::span<const Vertex> vertices, std::span<const int> indices,
                   const Texture* texture = nullptr);
    void Triangles(std::span<const Vertex> vertices, const Texture* texture = nullptr);
    // A texture stretched over a local rectangle; `uv` picks part of it (v down the image).
    void Image(const Texture& texture, const Rect& rect, Color tint = colors::White,
               const Rect& uv = {0.0f, 0.0f, 1.0f, 1.0f}, bool flipX = false, bool flipY = false);

    // Filled shapes. An opaque rectangle over the whole output (with no inner clip) hides what
    // was recorded before it: that is dropped unsent.
    void FillRect(const Rect& r, Color color);
    // Top and bottom colours blend vertically: skies and shading.
    void FillRectGradient(const Rect& r, Color bottom, Color top);
    void FillRoundedRect(const Rect& r, float cornerRadius, Color color);
    // A rounded rectangle whose edge fades to nothing over `feather` local units centred on its
    // outline: a soft shadow or glow in one mesh (no anti-alias fringe; the fade is the edge).
    // `outlineAlpha` is the share of the colour's alpha left on the outline itself (0.5: a
    // straight fade).
    void FillSoftRoundedRect(const Rect& r, float cornerRadius, float feather, Color color,
                             float outlineAlpha = 0.5f);
    void FillCircle(glm::vec2 center, float radius, Color color);
    void FillEllipse(glm::vec2 center, glm::vec2 radii, Color color);
    void FillConvexPolygon(std::span<const glm::vec2> points, Color color);
    // Any simple polygon, concave allowed (ear clipping); either winding.
    void FillPolygon(std::span<const glm::vec2> points, Color color);
    void FillSector(glm::vec2 center, float radius, float startDeg, float sweepDeg, Color color);
    void FillRing(glm::vec2 center, float innerRadius, float outerRadius, Color color,
                  float startDeg = 0.0f, float sweepDeg = 360.0f);
    void FillPath(const Path& path, Color color);

    // Strokes.
    void StrokePolyline(std::span<const glm::vec2> points, const StrokeStyle& style, Color color,
                        bool closed = false);
    void Line(glm::vec2 a, glm::vec2 b, float width, Color color, LineCap cap = LineCap::Butt);
    void StrokeRect(const Rect& r, float width, Color color);
    void StrokeRoundedRect(const Rect& r, float cornerRadius, float width, Color color);
    void StrokeCircle(glm::vec2 center, float radius, float width, Color color);
    void StrokeEllipse(glm::vec2 center, glm::vec2 radii, float width, Color color);
    void StrokeArc(glm::vec2 center, float radius, float startDeg, float sweepDeg,
                   const StrokeStyle& style, Color color);
    void StrokePath(const Path& path, const StrokeStyle& style, Color color);

    // A shape record: its fill, then its stroke.
    void DrawShape(const Shape& shape, Color tint = colors::White);
    // Shapes in order, as one picture: from the atlas when one is set and the picture is made
    // (a faded group fades as a whole there), shape by shape otherwise.
    void DrawShapes(std::span<const Shape> shapes, Color tint = colors::White);

    // Vector pictures come from `atlas` (null: everything is tessellated). With `solidBatches`
    // untextured triangles sample the page's white block, so they join its batches: fewer draw
    // calls where each costs (GPUs); the software rasteriser is quicker without.
    // `snap` puts unrotated pictures on whole pixels at their own size, so SDL's software
    // renderer copies them without resampling (it rounds to whole pixels anyway).
    void SetAtlas(ShapeAtlas* atlas, bool solidBatches = false, bool snap = false);
    ShapeAtlas* atlas() const { return atlas_; }
    // Recording: runs of untextured triangles whose every corner is opaque are sent without
    // blending (the same pixels). SDL's software renderer blends each such triangle through a
    // scratch surface of its size, and skies and grounds are big.
    void SetOpaqueRuns(bool on) { opaqueRuns_ = on; }

    // Sends what is pending to the renderer (while recording: closes the batch).
    void Flush();
    // Recording: batches are kept, merged where texture and clip agree, until Submit() sends
    // them; a frame that shows nothing new can then be dropped unsent (DiscardRecording()).
    void BeginRecording();
    void Submit();
    void DiscardRecording();
    bool recording() const { return recording_; }
    // A digest of everything recorded (geometry, colours, textures and their contents' versions,
    // clips): equal digests draw the same pixels.
    std::uint64_t RecordedDigest() const;

    // Drops what is pending without drawing it.
    void Clear();

    // What has been submitted since the last flush, in output pixels (for tests and benches).
    std::span<const SDL_Vertex> pendingVertices() const { return vertices_; }
    std::span<const int> pendingIndices() const { return indices_; }
    std::uint64_t trianglesSubmitted() const { return trianglesSubmitted_; }
    std::uint64_t drawCalls() const { return drawCalls_; }

private:
    // Tessellation in output pixels.
    enum class Fill { Fan, EarClip };
    void FillOutlinePx(std::span<const glm::vec2> px, Color color, Fill mode);
    void StrokePx(std::span<const glm::vec2> px, bool closed, float halfWidth, LineJoin join,
                  LineCap cap, float miterLimit, Color color);
    int Segments(float radiusPx, float sweepDeg) const;
    void EllipsePoints(glm::vec2 c, glm::vec2 radii, float startDeg, float sweepDeg,
                       std::vector<glm::vec2>& out, bool includeEnd) const;
    void RoundedRectPoints(const Rect& r, float radius, std::vector<glm::vec2>& out) const;
    void ToPx(std::span<const glm::vec2> local, std::vector<glm::vec2>& out) const;
    // Whether local rectangle r covers the whole output clip (and no inner clip is set).
    bool CoversOutput(const Rect& r) const;
    // Recording: forgets everything recorded so far (an opaque cover hides it).
    void DropRecorded();
    void UseTexture(SDL_Texture* t, std::uint64_t id = 0);
    void UseSolid();
    // A picture drawn over its box through the current transform; false: draw it as a mesh.
    bool AtlasQuad(const ShapeAtlas::Picture& p, Color tint);
    // A textured rectangle between output points a and b (any corners), cut to the clip.
    void RectPx(SDL_Texture* t, std::uint64_t id, glm::vec2 a, glm::vec2 b, glm::vec2 uvA,
                glm::vec2 uvB,
                Color color);  // untextured triangles: no texture, or the atlas's white block
    // The atlas's output-pixel scale step for the current transform, when it may draw from the
    // atlas: an unrotated, unsheared transform for the nine-slices (`axisAligned`).
    bool AtlasStep(bool axisAligned, int& step, float& scale) const;
    // A rounded box `r` drawn by `draw` (given the rectangle to draw) as nine slices of a small
    // picture of it: corners `inner` deep inside r kept, the middle stretched; `outer` is how
    // far the drawing reaches outside r. False: not drawn (too small, no atlas, no picture).
    bool NineSlice(std::uint64_t key, const Rect& r, float inner, float outer, Color color,
                   const std::function<void(DrawList&, const Rect&)>& draw);
    void Triangle(int i0, int i1, int i2);  // skips ones with two equal corners
    int PushVertex(glm::vec2 px, Color c, float alpha, glm::vec2 uv);
    int PushVertex(glm::vec2 px, Color c, float alpha) {
        return PushVertex(px, c, alpha, solidUv_);
    }
    SDL_Color Rgba(Color c, float alpha) const;
    void ApplyClip();
    void UpdateEffective() { effective_ = base_ * stack_.back(); }

    SDL_Renderer* renderer_;
    Affine2 base_;
    Affine2 effective_;
    glm::vec2 outputSize_;
    std::vector<Affine2> stack_;
    std::vector<float> opacity_;
    std::vector<SDL_Rect> clips_;  // the bottom one is the output clip
    bool antiAlias_ = true;
    float fringe_ = 0.5f;
    SDL_Texture* texture_ = nullptr;
    std::uint64_t textureId_ = 0;
    ShapeAtlas* atlas_ = nullptr;
    bool solidBatches_ = false;
    bool snap_ = false;
    glm::vec2 solidUv_{0.0f};
    struct Batch {
        SDL_Texture* texture;
        std::uint64_t textureId;
        SDL_Rect clip;
        int firstVertex, vertexCount, firstIndex, indexCount;
        bool opaque;  // drawn without blending
    };
    // Closes the pending triangles [firstIndex, end) into batches of `opaque` runs.
    void CloseBatch(int firstIndex, int endIndex, bool opaque);
    bool opaqueRuns_ = false;
    bool recording_ = false;
    int recordedVertices_ = 0;  // vertices_[0, this) belong to closed batches
    int recordedIndices_ = 0;
    std::vector<Batch> batches_;
    SDL_Rect clip_{0, 0, 0, 0};  // the clip new triangles are drawn under
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    // Scratch buffers kept between calls.
    struct Section {
        glm::vec2 c, nl, nr;  // centre; left and right offsets (right points are c - nr * off)
        float w;              // half width here
        float alpha;
    };
    std::vector<glm::vec2> local_, px_, px2_, miter_;
    std::vector<int> order_, work_;
    std::vector<Section> secs_, capSecs_;
    std::uint64_t trianglesSubmitted_ = 0;
    std::uint64_t drawCalls_ = 0;
};

}  // namespace eng
