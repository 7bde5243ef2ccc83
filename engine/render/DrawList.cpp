/*
 * Turns shapes given in local coordinates into triangles in output pixels and passes them to SDL
 * in batches. A fill or stroke builds its points in shared scratch buffers, carries them through
 * `effective_`, and FillOutlinePx or StrokePx then appends vertices and indices to one pending
 * list; with an atlas set, some shapes become textured quads instead. A change of texture or clip
 * calls Flush first, because the pending triangles belong to the old state. Flush draws at once,
 * or while recording closes the triangles into a batch that Submit later replays. Opacity is baked
 * into the vertex colours, so changing it needs no flush.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "engine/render/ShapeAtlas.h"
#include "engine/render/Texture.h"

namespace eng {
namespace {

constexpr float kTolerance = 0.2f;  // how far a flattened curve may stray, output pixels

// Positive when `b` is turned counter-clockwise from `a` in axes with y up: (1,0) and (0,1) give
// 1. Parallel vectors give 0. Winding, ears and the side of a turn are all read from this sign.
float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// A vector too short to have a direction gives zero instead of a division by zero, so repeated
// points do not spread NaN into the normals.
glm::vec2 Normalized(glm::vec2 v) {
    float l = glm::length(v);
    return l > 1e-12f ? v / l : glm::vec2(0.0f);
}

// A quarter turn counter-clockwise with y up: (1,0) becomes (0,1).
glm::vec2 LeftNormal(glm::vec2 d) {
    return {-d.y, d.x};
}

glm::vec2 Rotated(glm::vec2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The shoelace sum: positive for counter-clockwise points (y up), negative for clockwise. The
// corners (0,0), (2,0), (2,1), (0,1) sum to 4 and give 2. It adds in double because the products
// of large pixel coordinates nearly cancel.
float SignedArea(std::span<const glm::vec2> p) {
    double a = 0.0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const glm::vec2& u = p[i];
        const glm::vec2& v = p[(i + 1) % n];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return static_cast<float>(a * 0.5);
}

// Drops points that repeat their predecessor (and a closing point that repeats the first).
void Dedupe(std::vector<glm::vec2>& p, bool closed) {
    // Compared with squared distances, so points less than 0.001 pixel apart are merged.
    constexpr float kEps2 = 1e-6f;
    // `w` counts the points kept so far and never passes `i`, so the list is compacted in place.
    // Comparing with the last kept point, not the last one read, lets a run of tiny steps still
    // yield a point once it has moved far enough.
    size_t w = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (w > 0) {
            glm::vec2 d = p[i] - p[w - 1];
            if (glm::dot(d, d) < kEps2) continue;
        }
        p[w++] = p[i];
    }
    p.resize(w);
    if (closed) {
        // Several points at the end may sit on the first one, hence a loop. One point is left even
        // when all of them coincide.
        while (p.size() > 1) {
            glm::vec2 d = p.back() - p.front();
            if (glm::dot(d, d) >= kEps2) break;
            p.pop_back();
        }
    }
}

bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    // Counter-clockwise a, b, c; points on an edge count as inside so ears stay valid.
    return Cross(b - a, p - a) >= 0.0f && Cross(c - b, p - b) >= 0.0f &&
           Cross(a - c, p - c) >= 0.0f;
}

// Ear clipping of a simple polygon; appends triangles as indices into `p`.
void EarClip(std::span<const glm::vec2> p, bool ccw, std::vector<int>& order,
             std::vector<int>& tris) {
    int n = static_cast<int>(p.size());
    order.resize(n);
    // The working order runs counter-clockwise whatever the input does, so a convex corner has a
    // positive cross product below. Four clockwise points are visited as 3, 2, 1, 0.
    for (int i = 0; i < n; ++i) order[i] = ccw ? i : n - 1 - i;
    int guard = 0;
    // Each ear removes one corner after at most one pass over the rest, so a full clipping tests
    // no more than n + (n-1) + ... corners, which stays under n * n + 16. The guard only bounds
    // the work.
    while (order.size() > 3 && guard < n * n + 16) {
        bool clipped = false;
        int m = static_cast<int>(order.size());
        for (int i = 0; i < m; ++i) {
            ++guard;
            int ia = order[(i + m - 1) % m], ib = order[i], ic = order[(i + 1) % m];
            glm::vec2 a = p[ia], b = p[ib], c = p[ic];
            if (Cross(b - a, c - b) <= 1e-9f) continue;  // reflex or flat: not an ear
            bool empty = true;
            for (int k = 0; k < m && empty; ++k) {
                int ik = order[k];
                if (ik == ia || ik == ib || ik == ic) continue;
                glm::vec2 q = p[ik];
                // An outline that touches itself repeats a position under another index. Since
                // InTriangle counts edges as inside, such a twin of a corner would block an ear
                // that is valid.
                if (q == a || q == b || q == c) continue;
                if (InTriangle(q, a, b, c)) empty = false;
            }
            if (!empty) continue;
            tris.insert(tris.end(), {ia, ib, ic});
            order.erase(order.begin() + i);
            clipped = true;
            // The list has shrunk, so `m` and the neighbours are stale: the search starts again
            // from the first corner.
            break;
        }
        if (!clipped) break;  // not simple (self-crossing): fan what is left below
    }
    // After a normal run three corners are left and this adds the last triangle. A pentagon loses
    // two ears and gets its third triangle here, n - 2 in all.
    for (size_t i = 1; i + 1 < order.size(); ++i)
        tris.insert(tris.end(), {order[0], order[i], order[i + 1]});
}

// Per-vertex outward offset for a soft edge: the averaged edge normals, lengthened at corners.
void OutwardMiters(std::span<const glm::vec2> p, float sign, std::vector<glm::vec2>& out) {
    size_t n = p.size();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
        // The left normal of a counter-clockwise outline points inward, so `sign` 1 turns it
        // outward; callers pass -1 for clockwise points.
        glm::vec2 n0 = -sign * LeftNormal(Normalized(cur - prev));
        glm::vec2 n1 = -sign * LeftNormal(Normalized(next - cur));
        glm::vec2 dm = (n0 + n1) * 0.5f;
        float d2 = glm::dot(dm, dm);
        // The average of two unit normals has length cos(half the turn); dividing by its square
        // makes it 1/cos, which moves both edges out by exactly one unit. For a square corner,
        // (0,-1) and (1,0) average to (0.5,-0.5) with a square of 0.5, giving (1,-1). The cap of
        // 25 takes over below a length of 0.2, so a spike reaches at most 5 units.
        if (d2 > 1e-6f) dm *= std::min(1.0f / d2, 25.0f);
        out[i] = dm;
    }
}

}  // namespace

// `renderer` may be null: the list then only collects triangles, as Flush keeps them and ApplyClip
// leaves SDL alone.
DrawList::DrawList(SDL_Renderer* renderer, const Affine2& base, glm::vec2 outputSize)
    : renderer_(renderer) {
    Reset(base, outputSize);
}

// Starts over with one entry on each stack. The pops never remove that entry, so back() is valid
// everywhere else. Pending triangles go out first because they were built for the old clip.
void DrawList::Reset(const Affine2& base, glm::vec2 outputSize, const Rect& outputClip) {
    Flush();
    base_ = base;
    outputSize_ = outputSize;
    stack_.assign(1, Affine2{});
    opacity_.assign(1, 1.0f);
    // An `outputClip` without a positive size means the whole output. The clip is rounded outward
    // so that partly covered pixels stay in: x 10.4 with width 5.2 becomes 10 to 16.
    Rect c =
        outputClip.w > 0 && outputClip.h > 0 ? outputClip : Rect{0, 0, outputSize.x, outputSize.y};
    int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
    int x1 = static_cast<int>(std::ceil(c.x + c.w)), y1 = static_cast<int>(std::ceil(c.y + c.h));
    clips_.assign(1, SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    UpdateEffective();
    ApplyClip();
}

// Undoes whatever pushes are still open, keeping the base transform and the output's own clip. It
// flushes only if a clip was pushed, so otherwise the pending batch can go on growing.
void DrawList::RestoreBase() {
    if (stack_.size() > 1) stack_.resize(1);
    stack_[0] = Affine2{};
    opacity_.resize(1);
    if (clips_.size() > 1) {
        Flush();
        clips_.resize(1);
        ApplyClip();
    }
    UpdateEffective();
}

// The new transform applies to points first and the enclosing ones after it, so `m` is read in its
// parent's coordinates.
void DrawList::PushTransform(const Affine2& m) {
    stack_.push_back(stack_.back() * m);
    UpdateEffective();
}

void DrawList::PopTransform() {
    if (stack_.size() > 1) stack_.pop_back();
    UpdateEffective();
}

// Replaces the accumulated product itself: `m` is not combined with the pushes below it. A
// PopTransform still returns to the entry beneath.
void DrawList::SetTransform(const Affine2& m) {
    stack_.back() = m;
    UpdateEffective();
}

// Converts local radii and line widths to output pixels. With uneven scaling the larger axis
// counts: a scale of 2 by 3 gives 3.
float DrawList::PixelScale() const {
    return effective_.MaxScale();
}

// Opacities multiply: 0.5 inside 0.5 gives 0.25. The product is read as each vertex is pushed, so
// triangles already pending keep theirs.
void DrawList::PushOpacity(float o) {
    opacity_.push_back(opacity_.back() * std::clamp(o, 0.0f, 1.0f));
}

void DrawList::PopOpacity() {
    if (opacity_.size() > 1) opacity_.pop_back();
}

// The clip is an upright pixel rectangle, so a turned `local` clips to the box around it. It is
// cut with the enclosing clip and can only shrink the visible area.
void DrawList::PushClipRect(const Rect& local) {
    Rect r = TransformRect(effective_, local);
    const SDL_Rect& top = clips_.back();
    int x0 = std::max(static_cast<int>(std::floor(r.x)), top.x);
    int y0 = std::max(static_cast<int>(std::floor(r.y)), top.y);
    int x1 = std::min(static_cast<int>(std::ceil(r.x + r.w)), top.x + top.w);
    int y1 = std::min(static_cast<int>(std::ceil(r.y + r.h)), top.y + top.h);
    // What is pending was drawn under the old clip and must leave before the new one is set.
    Flush();
    // Clips that do not meet give a size of 0, never a negative one; ApplyClip turns that into a
    // clip that hides everything.
    clips_.push_back(SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    ApplyClip();
}

void DrawList::PopClipRect() {
    if (clips_.size() <= 1) return;
    Flush();
    clips_.pop_back();
    ApplyClip();
}

void DrawList::ApplyClip() {
    const SDL_Rect& c = clips_.back();
    // SDL treats an empty clip as "no clip"; a one-pixel clip off the output hides all.
    clip_ = c.w <= 0 || c.h <= 0 ? SDL_Rect{-2, -2, 1, 1} : c;
    // While recording, the clip is only noted in `clip_` for the batches to carry; Submit sets it
    // in SDL as they are replayed.
    if (!renderer_ || recording_) return;
    SDL_RenderSetClipRect(renderer_, &clip_);
}

// Combines the colour's own alpha, the soft-edge factor `alpha` and the current opacity, then
// rounds to bytes. An opaque colour at opacity 0.5 gets 127.5 + 0.5, an alpha of 128.
SDL_Color DrawList::Rgba(Color c, float alpha) const {
    return SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a * alpha * opacity_.back())};
}

// The id is compared as well as the pointer, because a new texture can be given the address of one
// that was destroyed. The flush comes before the assignment, since Flush sends the pending
// triangles with `texture_`.
void DrawList::UseTexture(SDL_Texture* t, std::uint64_t id) {
    if (t != texture_ || id != textureId_) {
        Flush();
        texture_ = t;
        textureId_ = id;
    }
}

// With solid batches on, plain shapes are drawn with the atlas's first page bound, so they can
// share a batch with pictures from that page instead of switching textures. Until that page has a
// texture they are drawn without one.
void DrawList::UseSolid() {
    if (solidBatches_ && atlas_) {
        if (const Texture* page = atlas_->FirstPage(); page && page->get()) {
            UseTexture(page->get(), page->serial());
            return;
        }
    }
    UseTexture(nullptr);
}

// Pending triangles were built under the old settings, so they are flushed first. A null `atlas`
// turns solid batches off as well.
void DrawList::SetAtlas(ShapeAtlas* atlas, bool solidBatches, bool snap) {
    Flush();
    atlas_ = atlas;
    snap_ = snap;
    solidBatches_ = solidBatches && atlas;
    solidUv_ = solidBatches_ ? ShapeAtlas::WhiteUv() : glm::vec2(0.0f);
}

// Returns the vertex's position in the whole pending list. A flush can empty that list, so callers
// settle the texture before they take an index.
int DrawList::PushVertex(glm::vec2 px, Color c, float alpha, glm::vec2 uv) {
    vertices_.push_back(SDL_Vertex{SDL_FPoint{px.x, px.y}, Rgba(c, alpha), SDL_FPoint{uv.x, uv.y}});
    return static_cast<int>(vertices_.size()) - 1;
}

void DrawList::Triangle(int i0, int i1, int i2) {
    // Joins and caps repeat points; a triangle with two equal corners covers nothing, and SDL's
    // software renderer can mistake it and its neighbour for a rectangle and drop both.
    auto same = [this](int a, int b) {
        const SDL_FPoint& p = vertices_[a].position;
        const SDL_FPoint& q = vertices_[b].position;
        return p.x == q.x && p.y == q.y;
    };
    if (same(i0, i1) || same(i1, i2) || same(i0, i2)) return;
    indices_.insert(indices_.end(), {i0, i1, i2});
}

// Makes a batch of the indices from `firstIndex` up to `endIndex`, or adds them to the last batch
// when texture, clip and opacity kind agree. It must be called in drawing order, since batches are
// replayed in the order they were closed.
void DrawList::CloseBatch(int firstIndex, int endIndex, bool opaque) {
    if (endIndex <= firstIndex) return;
    const int nv = static_cast<int>(vertices_.size()) - recordedVertices_;
    Batch* last = batches_.empty() ? nullptr : &batches_.back();
    // A batch reaches to the end of the vertices recorded so far, so the next one may join it.
    const bool joins = last && last->texture == texture_ && last->textureId == textureId_ &&
                       SDL_RectEquals(&last->clip, &clip_) && last->opaque == opaque &&
                       last->firstVertex + last->vertexCount >= recordedVertices_;
    // Indices are kept relative to their batch's first vertex, as SDL wants them.
    const int first = joins ? last->firstVertex : recordedVertices_;
    // With 100 vertices recorded, index 104 becomes 4 in a new batch, or 44 when it joins a batch
    // that starts at vertex 60.
    for (int i = firstIndex; i < endIndex; ++i) indices_[static_cast<size_t>(i)] -= first;
    if (joins) {
        last->vertexCount = recordedVertices_ + nv - last->firstVertex;
        // The new indices directly follow those the batch already has, so raising the count takes
        // them in.
        last->indexCount += endIndex - firstIndex;
    } else {
        // Runs closed by the same Flush see the same `recordedVertices_`, so their batches cover
        // one shared range of vertices and differ in their indices.
        batches_.push_back({texture_, textureId_, clip_, recordedVertices_, nv, firstIndex,
                            endIndex - firstIndex, opaque});
    }
}

// Three cases: without a renderer everything is kept, while recording the new triangles become
// batches and stay in the lists, and otherwise they are drawn and the lists emptied.
void DrawList::Flush() {
    if (!renderer_) return;  // a tessellation-only list keeps what it has
    if (recording_) {
        const int ni = static_cast<int>(indices_.size()) - recordedIndices_;
        if (ni <= 0) {
            // Vertices whose triangles were all dropped are cut off, so the next batch starts
            // right after the recorded ones.
            vertices_.resize(static_cast<size_t>(recordedVertices_));
            return;
        }
        const int end = static_cast<int>(indices_.size());
        // A texture can have transparent pixels of its own, so vertex alphas of 255 prove a
        // triangle opaque only when none is bound.
        if (opaqueRuns_ && !texture_) {
            // Consecutive triangles of one kind make one run; order is kept. A small opaque
            // triangle goes with the run it is in: a call of its own would cost more than its
            // blending.
            enum Kind { Blend, Opaque, Either };
            auto kindOf = [this](int t) {
                glm::vec2 lo{1e30f}, hi{-1e30f};
                for (int k = 0; k < 3; ++k) {
                    const SDL_Vertex& v =
                        vertices_[static_cast<size_t>(indices_[static_cast<size_t>(t + k)])];
                    if (v.color.a != 255) return Blend;
                    lo = glm::min(lo, glm::vec2(v.position.x, v.position.y));
                    hi = glm::max(hi, glm::vec2(v.position.x, v.position.y));
                }
                const glm::vec2 size = hi - lo;
                // The size is that of the box around the triangle, so half of a 32 by 32 square
                // just qualifies as large.
                return size.x * size.y >= 1024.0f ? Opaque : Either;
            };
            int start = recordedIndices_;
            Kind first = kindOf(start);
            // A small opaque triangle at the start counts as blended. The sequence small opaque,
            // large opaque, small opaque, translucent gives three runs: the first alone and
            // blended, the next two opaque, the last blended.
            bool kind = first == Opaque;
            for (int t = start + 3; t < end; t += 3) {
                const Kind k3 = kindOf(t);
                if (k3 == Either || (k3 == Opaque) == kind) continue;
                const bool k = k3 == Opaque;
                // CloseBatch rebases the indices before `t` and no others, so kindOf can still use
                // the ones ahead as positions in the whole list.
                CloseBatch(start, t, kind);
                start = t;
                kind = k;
            }
            CloseBatch(start, end, kind);
        } else {
            CloseBatch(recordedIndices_, end, false);
        }
        recordedVertices_ = static_cast<int>(vertices_.size());
        recordedIndices_ = end;
        return;
    }
    if (!indices_.empty()) {
        SDL_RenderGeometry(renderer_, texture_, vertices_.data(),
                           static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        ++drawCalls_;
    }
    // Cleared even when nothing was drawn, which also drops vertices that no triangle uses.
    vertices_.clear();
    indices_.clear();
}

// Triangles already pending are drawn first, as they belong beneath the recording. If a recording
// is running, it is thrown away and a new one begins.
void DrawList::BeginRecording() {
    Flush();
    DiscardRecording();
    recording_ = true;
}

// Outside a recording the lists hold triangles waiting to be drawn directly, so they are left
// alone. The `recording_` flag itself does not change.
void DrawList::DiscardRecording() {
    if (recording_) {
        vertices_.clear();
        indices_.clear();
    }
    batches_.clear();
    recordedVertices_ = recordedIndices_ = 0;
}

void DrawList::Submit() {
    if (!recording_) return;
    // This must run while `recording_` is still set: the last triangles then become a batch like
    // the others instead of being drawn ahead of them.
    Flush();
    recording_ = false;
    if (renderer_) {
        // ApplyClip did not touch SDL during the recording, so the renderer's clip is unknown here
        // and the first batch sets its own. The blend mode is taken to be BLEND on entry and is
        // put back to it at the end.
        const SDL_Rect* set = nullptr;
        bool blending = true;
        for (const Batch& b : batches_) {
            if (!set || !SDL_RectEquals(set, &b.clip)) {
                SDL_RenderSetClipRect(renderer_, &b.clip);
                set = &b.clip;
            }
            // SDL uses the renderer's draw blend mode for geometry without a texture and the
            // texture's own mode otherwise, so textured batches skip this. The test holds when the
            // mode in force is the wrong one for the batch.
            if (!b.texture && b.opaque == blending) {
                blending = !b.opaque;
                SDL_SetRenderDrawBlendMode(renderer_,
                                           blending ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            }
            SDL_RenderGeometry(renderer_, b.texture, vertices_.data() + b.firstVertex,
                               b.vertexCount, indices_.data() + b.firstIndex, b.indexCount);
            ++drawCalls_;
        }
        if (!blending) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        // Direct drawing after this relies on the renderer having the current clip, not that of
        // the last batch.
        SDL_RenderSetClipRect(renderer_, &clip_);
    }
    // `recording_` is already false, so this resets the batches and counters but not the vertex
    // and index lists; they are cleared separately below.
    DiscardRecording();
    vertices_.clear();
    indices_.clear();
}

// Also drops the triangles not yet closed into a batch. A running recording goes on, with its next
// vertex at position 0 again.
void DrawList::DropRecorded() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    recordedVertices_ = recordedIndices_ = 0;
}

void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    recordedVertices_ = recordedIndices_ = 0;
}

// Textures and clips enter through the closed batches, so Flush has to run first for the last
// triangles' texture and clip to count. A texture counts by its id and address; its pixels are not
// read.
std::uint64_t DrawList::RecordedDigest() const {
    // FNV-1a over 64-bit words: quick, and any changed vertex changes it.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
        // Multiplying carries changes only towards the high bits; this folds them back into the
        // low ones.
        h ^= h >> 29;
    };
    auto bytes = [&mix](const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, c + i, 8);
            mix(w);
        }
        std::uint64_t tail = 0;
        if (n > i) std::memcpy(&tail, c + i, n - i);  // an empty span may have no address
        // The tail holds at most 7 bytes, and the low byte of the length goes on top of the word,
        // so trailing zero bytes still count. Ten bytes make one full word, then a word with two
        // bytes and the length 10.
        mix(tail ^ (static_cast<std::uint64_t>(n) << 56));
    };
    for (const Batch& b : batches_) {
        mix(b.textureId);
        mix(reinterpret_cast<std::uintptr_t>(b.texture));
        bytes(&b.clip, sizeof b.clip);
        // Both counts share one word. The cast to 32 bits keeps the index count from spreading
        // into the upper half.
        mix(static_cast<std::uint64_t>(b.vertexCount) << 32 |
            static_cast<std::uint32_t>(b.indexCount));
        mix(b.opaque ? 1u : 0u);
    }
    bytes(vertices_.data(), vertices_.size() * sizeof(SDL_Vertex));
    bytes(indices_.data(), indices_.size() * sizeof(int));
    return h;
}

// Local points to output pixels. Whatever `out` held is replaced, and it has one point for each
// input point.
void DrawList::ToPx(std::span<const glm::vec2> local, std::vector<glm::vec2>& out) const {
    out.resize(local.size());
    for (size_t i = 0; i < local.size(); ++i) out[i] = effective_.Apply(local[i]);
}

// ---- raw triangles ----

void DrawList::Triangles(std::span<const Vertex> vs, std::span<const int> idx, const Texture* tex) {
    SDL_Texture* t = nullptr;
    if (tex) {
        t = tex->get();
        if (!t) return;  // its renderer is gone
    }
    if (opacity_.back() <= 0.0f || vs.empty()) return;
    // This may flush and empty the list, so `base` is taken after it. Triangles without a texture
    // bind none here, even with solid batches on.
    UseTexture(t, tex ? tex->serial() : 0);
    int base = static_cast<int>(vertices_.size());
    for (const Vertex& v : vs) PushVertex(effective_.Apply(v.position), v.color, 1.0f, v.uv);
    int n = static_cast<int>(vs.size());
    size_t before = indices_.size();
    // Indices count from the start of `vs`, so `base` is added to them. One or two left over at
    // the end are ignored, and a triangle with one bad index is skipped whole.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] < 0 || idx[i] >= n || idx[i + 1] < 0 || idx[i + 1] >= n || idx[i + 2] < 0 ||
            idx[i + 2] >= n)
            continue;  // a bad index would read outside the batch
        indices_.insert(indices_.end(), {base + idx[i], base + idx[i + 1], base + idx[i + 2]});
    }
    trianglesSubmitted_ += (indices_.size() - before) / 3;
}

void DrawList::Triangles(std::span<const Vertex> vs, const Texture* tex) {
    // Three vertices in a row make a triangle and an incomplete last one is left out: 8 vertices
    // give 6 indices.
    std::vector<int> idx(vs.size() - vs.size() % 3);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    Triangles(vs, idx, tex);
}

void DrawList::Image(const Texture& texture, const Rect& r, Color tint, const Rect& uv, bool flipX,
                     bool flipY) {
    float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
    // Flipping swaps the texture edges and leaves the corners where they are, so the rectangle
    // neither moves nor changes its winding.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    // Local y points up, image rows go down: the rectangle's top edge shows the image's top row.
    Vertex vs[4] = {{{r.x, r.y}, tint, {u0, v1}},
                    {{r.x + r.w, r.y}, tint, {u1, v1}},
                    {{r.x + r.w, r.y + r.h}, tint, {u1, v0}},
                    {{r.x, r.y + r.h}, tint, {u0, v0}}};
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    Triangles(vs, kIdx, &texture);
}

// ---- tessellation in output pixels ----

int DrawList::Segments(float radiusPx, float sweepDeg) const {
    // The radius is in output pixels, so the number of segments follows the size on screen, not
    // the local size.
    return detail::ArcSegments(radiusPx, sweepDeg, kTolerance);
}

// Fills one closed outline given in output pixels, in either winding. Fan suits outlines that are
// star-shaped around their first point; others need ear clipping. The points are copied because
// Dedupe edits them in place.
void DrawList::FillOutlinePx(std::span<const glm::vec2> in, Color color, Fill mode) {
    if (opacity_.back() <= 0.0f || color.a <= 0.0f) return;
    px2_.assign(in.begin(), in.end());
    Dedupe(px2_, true);
    std::span<const glm::vec2> p = px2_;
    if (p.size() < 3) return;
    float area = SignedArea(p);
    // An outline without area shows nothing, and the sign of its area would not tell its winding.
    if (std::abs(area) < 1e-6f) return;
    UseSolid();
    int n = static_cast<int>(p.size());
    std::vector<int>& tris = order_;  // reused scratch for triangle indices
    tris.clear();
    if (mode == Fill::Fan) {
        // Five points give 0-1-2, 0-2-3 and 0-3-4, all sharing the first point.
        for (int i = 1; i + 1 < n; ++i) tris.insert(tris.end(), {0, i, i + 1});
    } else {
        EarClip(p, area > 0.0f, work_, tris);
    }
    int base = static_cast<int>(vertices_.size());
    size_t before = indices_.size();
    if (!antiAlias_) {
        for (const auto& q : p) PushVertex(q, color, 1.0f);
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            Triangle(base + tris[t], base + tris[t + 1], base + tris[t + 2]);
        trianglesSubmitted_ += (indices_.size() - before) / 3;
        return;
    }
    // The soft edge is a band centred on the true outline: full colour `fringe_` inside it, fading
    // to nothing `fringe_` outside. The inner ring takes vertices base to base + n - 1 and the
    // outer ring the next n, so corner i is joined to base + n + i.
    OutwardMiters(p, area > 0.0f ? 1.0f : -1.0f, miter_);
    for (int i = 0; i < n; ++i) PushVertex(p[i] - miter_[i] * fringe_, color, 1.0f);
    for (int i = 0; i < n; ++i) PushVertex(p[i] + miter_[i] * fringe_, color, 0.0f);
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        Triangle(base + tris[t], base + tris[t + 1], base + tris[t + 2]);
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        int ii = base + i, ij = base + j, oi = base + n + i, oj = base + n + j;
        Triangle(ii, ij, oj);
        Triangle(ii, oj, oi);
    }
    trianglesSubmitted_ += (indices_.size() - before) / 3;
}

// Strokes a line of half width `hw` in output pixels. The line becomes a row of cross sections in
// path order, each with a centre, a left and a right offset, a half width and an alpha;
// neighbouring sections are then joined by strips of triangles. Joins and caps merely add
// sections, so one loop at the end builds the whole mesh.
void DrawList::StrokePx(std::span<const glm::vec2> in, bool closed, float hw, LineJoin join,
                        LineCap cap, float miterLimit, Color color) {
    // Written as a negation so that a NaN width is refused along with zero and negative ones.
    if (opacity_.back() <= 0.0f || color.a <= 0.0f || !(hw > 0.0f)) return;
    px2_.assign(in.begin(), in.end());
    Dedupe(px2_, closed);
    std::span<const glm::vec2> p = px2_;
    int n = static_cast<int>(p.size());
    if (n < 2) return;
    // Two points enclose nothing: they are drawn as an open line, with caps.
    if (closed && n < 3) closed = false;
    UseSolid();

    // Lines thinner than a pixel are drawn one pixel wide and fainter: they neither vanish nor
    // flicker as they move.
    float alphaMul = 1.0f;
    if (hw < fringe_) {
        // A half width of a quarter of `fringe_` is drawn at `fringe_` with alpha 0.25. Without
        // antialiasing the line is widened but keeps its full alpha.
        if (antiAlias_) alphaMul = hw / fringe_;
        hw = fringe_;
    }

    std::vector<Section>& secs = secs_;
    secs.clear();

    // Segment s runs from point s to the next one. Four points have three segments when open and
    // four when closed, the last leading back to the start.
    int segs = closed ? n : n - 1;
    auto dir = [&](int s) { return Normalized(p[(s + 1) % n] - p[s]); };
    auto len = [&](int s) { return glm::length(p[(s + 1) % n] - p[s]); };
    float reach = hw + (antiAlias_ ? fringe_ : 0.0f);

    auto addJoin = [&](int v, int s0, int s1) {
        glm::vec2 d0 = dir(s0), d1 = dir(s1);
        glm::vec2 n0 = LeftNormal(d0), n1 = LeftNormal(d1);
        float turn = Cross(d0, d1);
        glm::vec2 c = p[v];
        glm::vec2 sum = n0 + n1;
        // On a nearly straight run one section with the shared normal is enough. The dot product
        // keeps out a U-turn, whose cross product is near 0 too.
        if (std::abs(turn) < 1e-4f && glm::dot(d0, d1) > 0.0f) {
            glm::vec2 m = Normalized(sum);
            secs.push_back({c, m, m, hw, 1.0f});
            return;
        }
        // At a U-turn the two normals cancel out, so the direction of travel stands in and points
        // past the tip.
        glm::vec2 m = glm::dot(sum, sum) > 1e-8f ? Normalized(sum) : d0;
        // For a turn t the corner lies 1/cos(t/2) half widths from the centre: 1.41 at a right
        // angle. The floor of 0.001 caps this at 1000.
        float cosHalf = std::max(glm::dot(m, n1), 1e-3f);
        float miter = 1.0f / cosHalf;
        // The inner corner point; on short segments it is held back so it does not overshoot.
        float innerMax = std::max(1.0f, std::min(len(s0), len(s1)) / reach);
        glm::vec2 inner = m * std::min(miter, innerMax);
        // A left turn has its inner side on the left. Both offsets of a section point left of the
        // path, and the right one is subtracted when the vertices are built.
        bool leftInner = turn > 0.0f;
        auto push = [&](glm::vec2 outer) {
            secs.push_back(leftInner ? Section{c, inner, outer, hw, 1.0f}
                                     : Section{c, outer, inner, hw, 1.0f});
        };
        // Outer offsets rotate from n0 to n1 the way the path turns.
        LineJoin j = join;
        // A limit of 4 cuts off corners that turn by more than about 151 degrees, where cos(t/2)
        // falls below 0.25.
        if (j == LineJoin::Miter && miter > miterLimit) j = LineJoin::Bevel;
        switch (j) {
            case LineJoin::Miter:
                push(m * miter);
                break;
            case LineJoin::Bevel:
                // Two sections with the same centre and inner point; the triangle between their
                // outer points fills the corner.
                push(n0);
                push(n1);
                break;
            case LineJoin::Round: {
                // Rounding can push the dot product just past 1, where acos would give NaN.
                float angle = std::acos(std::clamp(glm::dot(n0, n1), -1.0f, 1.0f));
                int steps = std::max(1, Segments(hw, glm::degrees(angle)));
                // An exact U-turn has a turn of 0 and is treated as a right turn, here and in
                // `leftInner`, so the arc swings through the direction of travel and rounds the
                // tip.
                float sgn = turn > 0.0f ? 1.0f : -1.0f;
                for (int k = 0; k <= steps; ++k)
                    push(Rotated(n0, sgn * angle * static_cast<float>(k) / steps));
                break;
            }
        }
    };

    // Caps: `o` points away from the line at its end.
    auto addCap = [&](glm::vec2 c, glm::vec2 o, bool start) {
        // `o` opposes the path at its start, so it is negated there. Both ends thus use the path's
        // left normal, and the strips do not cross over.
        glm::vec2 nrm = start ? LeftNormal(-o) : LeftNormal(o);
        std::vector<Section>& cs = capSecs_;
        cs.clear();
        if (cap == LineCap::Round) {
            // The half circle is sliced across the line from the tip inward: at angle th a slice
            // lies hw * sin(th) out and is hw * cos(th) wide on each side. The extra first section
            // is the faded point beyond the tip.
            int steps = std::max(2, Segments(hw, 180.0f) / 2);
            if (antiAlias_) cs.push_back({c + o * (hw + fringe_), nrm, nrm, 0.0f, 0.0f});
            for (int k = steps; k >= 0; --k) {
                float th = glm::half_pi<float>() * static_cast<float>(k) / steps;
                cs.push_back({c + o * (hw * std::sin(th)), nrm, nrm, hw * std::cos(th), 1.0f});
            }
        } else {
            // A square cap ends half a line width further out, a butt cap at the point itself.
            // With antialiasing, two sections centre the fade on that end.
            glm::vec2 e = cap == LineCap::Square ? c + o * hw : c;
            if (antiAlias_) {
                cs.push_back({e + o * fringe_, nrm, nrm, hw, 0.0f});
                cs.push_back({e - o * fringe_, nrm, nrm, hw, 1.0f});
            } else {
                cs.push_back({e, nrm, nrm, hw, 1.0f});
            }
        }
        // Sections were built from the tip inward, which is path order at the start of a line and
        // the reverse at its end.
        if (!start) std::reverse(cs.begin(), cs.end());
        secs.insert(secs.end(), cs.begin(), cs.end());
    };

    if (closed) {
        for (int v = 0; v < n; ++v) addJoin(v, (v + n - 1) % n, v);
    } else {
        // The order matters, since neighbours in `secs` are joined. With two points there are no
        // joins, just the two caps.
        addCap(p[0], -dir(0), true);
        for (int v = 1; v < n - 1; ++v) addJoin(v, v - 1, v);
        addCap(p[n - 1], dir(segs - 1), false);
    }

    // Rails across the line: fringe, core, core, fringe (or just the two edges without AA).
    const int rails = antiAlias_ ? 4 : 2;
    int base = static_cast<int>(vertices_.size());
    for (const Section& s : secs) {
        float a = s.alpha * alphaMul;
        if (antiAlias_) {
            // At a half width of `fringe_` the core shrinks to 0 and the edge lies 2 * `fringe_`
            // out: a ridge whose total coverage still equals that of the full line.
            float core = std::max(s.w - fringe_, 0.0f);
            float edge = s.w + fringe_;
            PushVertex(s.c - s.nr * edge, color, 0.0f);
            PushVertex(s.c - s.nr * core, color, a);
            PushVertex(s.c + s.nl * core, color, a);
            PushVertex(s.c + s.nl * edge, color, 0.0f);
        } else {
            PushVertex(s.c - s.nr * s.w, color, a);
            PushVertex(s.c + s.nl * s.w, color, a);
        }
    }
    int count = static_cast<int>(secs.size());
    int links = closed ? count : count - 1;
    size_t before = indices_.size();
    for (int i = 0; i < links; ++i) {
        // The remainder joins the last section of a closed line back to the first. Each pair of
        // sections is linked by three strips with antialiasing and by one without.
        int a0 = base + i * rails, b0 = base + ((i + 1) % count) * rails;
        for (int r = 0; r + 1 < rails; ++r) {
            Triangle(a0 + r, a0 + r + 1, b0 + r + 1);
            Triangle(a0 + r, b0 + r + 1, b0 + r);
        }
    }
    trianglesSubmitted_ += (indices_.size() - before) / 3;
}

// Appends to `out` without clearing it, so several arcs can build one outline.
void DrawList::EllipsePoints(glm::vec2 c, glm::vec2 radii, float startDeg, float sweepDeg,
                             std::vector<glm::vec2>& out, bool includeEnd) const {
    float rpx = std::max(std::abs(radii.x), std::abs(radii.y)) * PixelScale();
    int n = Segments(rpx, sweepDeg);
    if (!includeEnd) n = std::max(n, 3);
    // A full turn ends where it began, so closed outlines leave that point out: 8 segments give
    // the angles 0, 45 and so on up to 315.
    int last = includeEnd ? n : n - 1;
    for (int i = 0; i <= last; ++i) {
        float a = glm::radians(startDeg + sweepDeg * static_cast<float>(i) / n);
        out.push_back(c + glm::vec2(radii.x * std::cos(a), radii.y * std::sin(a)));
    }
}

void DrawList::RoundedRectPoints(const Rect& r, float radius, std::vector<glm::vec2>& out) const {
    // The radius stops at half the shorter side: a 100 by 20 rectangle asked for 15 gets 10 and
    // has round ends.
    float rad = std::clamp(radius, 0.0f, std::min(std::abs(r.w), std::abs(r.h)) * 0.5f);
    if (rad <= 0.0f) {
        out.insert(out.end(),
                   {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}});
        return;
    }
    // With y up the corners run counter-clockwise from the bottom right, matching the arcs that
    // start at -90, 0, 90 and 180 degrees.
    glm::vec2 centers[4] = {{r.x + r.w - rad, r.y + rad},
                            {r.x + r.w - rad, r.y + r.h - rad},
                            {r.x + rad, r.y + r.h - rad},
                            {r.x + rad, r.y + rad}};
    for (int k = 0; k < 4; ++k)
        EllipsePoints(centers[k], glm::vec2(rad), -90.0f + 90.0f * k, 90.0f, out, true);
}

// ---- filled shapes ----

bool DrawList::CoversOutput(const Rect& r) const {
    // Only the output's own clip: an inner clip would keep what lies outside it.
    if (clips_.size() != 1) return false;
    const Affine2& m = effective_;
    // A turned or sheared rectangle is refused even if it does cover everything: false means not
    // established.
    if (std::abs(m.b) > 1e-6f || std::abs(m.c) > 1e-6f) return false;
    const glm::vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.w, r.y + r.h});
    // A transform that flips an axis swaps the corners, so they are sorted before the comparison.
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    const SDL_Rect& c = clips_[0];
    return lo.x <= static_cast<float>(c.x) && lo.y <= static_cast<float>(c.y) &&
           hi.x >= static_cast<float>(c.x + c.w) && hi.y >= static_cast<float>(c.y + c.h);
}

void DrawList::FillRect(const Rect& r, Color color) {
    if (Rgba(color, 1.0f).a == 255 && CoversOutput(r)) {
        // An opaque rectangle over the whole output: its edges are the output's, with no soft
        // edge to show, and it hides everything drawn before it, which is then not sent at all
        // (nor counted in the frame's digest: motion under a full cover is no new frame).
        if (recording_) DropRecorded();
        // The corners come from the clip, not from `r`, so the two triangles reach no further than
        // the output's clip.
        const SDL_Rect& c = clips_[0];
        const glm::vec2 lo{static_cast<float>(c.x), static_cast<float>(c.y)};
        const glm::vec2 hi{static_cast<float>(c.x + c.w), static_cast<float>(c.y + c.h)};
        UseSolid();
        const int base = PushVertex(lo, color, 1.0f);
        PushVertex({hi.x, lo.y}, color, 1.0f);
        PushVertex(hi, color, 1.0f);
        PushVertex({lo.x, hi.y}, color, 1.0f);
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        trianglesSubmitted_ += 2;
        return;
    }
    glm::vec2 pts[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    FillConvexPolygon(pts, color);
}

void DrawList::FillRectGradient(const Rect& r, Color bottom, Color top) {
    // Opaque over the whole output, it hides what was drawn before (see FillRect).
    if (recording_ && CoversOutput(r) && Rgba(bottom, 1.0f).a == 255 && Rgba(top, 1.0f).a == 255)
        DropRecorded();
    // Both colours have to be opaque for the drop above, as the alpha in between is blended from
    // them. The gradient goes out as two raw triangles, without a soft edge.
    Vertex vs[4] = {{{r.x, r.y}, bottom, {}},
                    {{r.x + r.w, r.y}, bottom, {}},
                    {{r.x + r.w, r.y + r.h}, top, {}},
                    {{r.x, r.y + r.h}, top, {}}};
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    Triangles(vs, kIdx, nullptr);
}

namespace {
// A key for NineSlice pictures: `kind` keeps different shapes with equal numbers apart, and floats
// count by their bits. Rectangle size and colour stay out of it, since stretching and tinting
// supply them.
std::uint64_t SliceKey(std::uint32_t kind, std::initializer_list<float> values) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ kind;
    for (float v : values) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        h = (h ^ u) * 1099511628211ull;
        h ^= h >> 29;
    }
    return h;
}
}  // namespace

// Tells whether an atlas picture can serve under the current transform, and at what scale. With
// `axisAligned` the axes must be square to the screen and their scales within 1% of each other:
// 2.00 and 2.01 pass, 2.0 and 2.1 do not. Flips pass, as lengths have no sign.
bool DrawList::AtlasStep(bool axisAligned, int& step, float& scale) const {
    if (!atlas_) return false;
    const Affine2& m = effective_;
    const float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    // Refuses an axis squeezed to nothing, and NaN as well.
    if (!(sx > 1e-4f) || !(sy > 1e-4f)) return false;
    if (axisAligned && (std::abs(m.b) > 1e-3f * sx || std::abs(m.c) > 1e-3f * sy ||
                        std::abs(sx - sy) > 0.01f * std::max(sx, sy)))
        return false;
    scale = std::max(sx, sy);
    step = ShapeAtlas::ScaleStep(scale);
    return true;
}

// Draws a shape from a small white picture cut into nine: corners keep their size, edges and
// middle stretch, and `color` tints the copy. `inner` is how far a corner reaches into the
// rectangle, `outer` how far the shape spills out of it. False means the caller has to build the
// mesh itself.
bool DrawList::NineSlice(std::uint64_t key, const Rect& r, float inner, float outer, Color color,
                         const std::function<void(DrawList&, const Rect&)>& draw) {
    int step = 0;
    float s = 1.0f;
    if (opacity_.back() <= 0.0f || color.a <= 0.0f || !AtlasStep(true, step, s)) return false;
    const float mid = 4.0f / s;  // the stretched middle of the picture
    inner = std::max(inner, 0.0f);
    // Whole texels out from the rectangle: its edges fall on texel edges as on pixel edges.
    outer = std::ceil(outer * s) / s;
    // At least one pixel must remain between the fixed corners. At scale 2 with `inner` 10 that
    // asks for a side of 20.5.
    if (!(r.w >= 2.0f * inner + 1.0f / s) || !(r.h >= 2.0f * inner + 1.0f / s)) return false;
    const float side = 2.0f * inner + mid;
    const Rect sample{0.0f, 0.0f, side, side};
    const Rect box{-outer, -outer, side + 2.0f * outer, side + 2.0f * outer};
    const ShapeAtlas::Picture* p =
        atlas_->Get(key, step, s, box, fringe_, [&](DrawList& d) { draw(d, sample); });
    if (!p) return false;
    const Rect& l = p->local;
    // `xs` and `ys` are the cuts in the picture, `dx` and `dy` the same cuts on the rectangle, the
    // first two measured from one edge and the last two from the other. With inner 10, outer 2,
    // side 22 and a width of 100, cuts at -2, 10, 12, 24 land at -2, 10, 90, 102, so a middle of 2
    // stretches to 80.
    const float xs[4] = {l.x, inner, side - inner, l.x + l.w};
    const float ys[4] = {l.y, inner, side - inner, l.y + l.h};
    const float dx[4] = {r.x + xs[0], r.x + xs[1], r.x + r.w - (side - xs[2]),
                         r.x + r.w + (xs[3] - side)};
    const float dy[4] = {r.y + ys[0], r.y + ys[1], r.y + r.h - (side - ys[2]),
                         r.y + r.h + (ys[3] - side)};
    SDL_Texture* t = p->page->get();
    if (!t) return true;
    // Square to the screen by the check above: placed exactly so, each slice is a rectangle
    // SDL can copy.
    const Affine2& m = effective_;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            auto u = [&](int k) { return p->uv.x + (xs[k] - l.x) / l.w * p->uv.w; };
            auto v = [&](int k) { return p->uv.y + (l.y + l.h - ys[k]) / l.h * p->uv.h; };
            // Slices meet on whole pixels: rounded apart they would leave a seam.
            auto at = [&](int xi, int yi) {
                return glm::vec2(std::round(m.a * dx[xi] + m.tx), std::round(m.d * dy[yi] + m.ty));
            };
            RectPx(t, p->page->serial(), at(i, j), at(i + 1, j + 1), {u(i), v(j)},
                   {u(i + 1), v(j + 1)}, color);
        }
    return true;
}

// Draws a picture over its local box. False is returned for a large turned quad alone, which the
// caller then draws as a mesh; an invisible picture or a lost page counts as done.
bool DrawList::AtlasQuad(const ShapeAtlas::Picture& p, Color tint) {
    const Affine2& m = effective_;
    const Rect& r = p.local;
    glm::vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}),
                      m.Apply({r.x + r.w, r.y + r.h}), m.Apply({r.x, r.y + r.h})};
    const float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    const float u0 = p.uv.x, u1 = p.uv.x + p.uv.w, v0 = p.uv.y, v1 = p.uv.y + p.uv.h;
    SDL_Texture* t = p.page->get();
    if (!t || opacity_.back() <= 0.0f) return true;
    if (std::abs(m.b) <= 1e-3f * sx && std::abs(m.c) <= 1e-3f * sy) {
        if (snap_ && std::abs(sx / p.scale - 1.0f) < 2e-3f &&
            std::abs(sy / p.scale - 1.0f) < 2e-3f) {
            // Texel for pixel; flipped boxes keep their flip through the corners' order.
            const glm::vec2 lo = glm::round(glm::min(c[0], c[2]));
            // The size is the picture's own pixel count, not the distance between the corners, so
            // rounding cannot stretch it: a 32-pixel picture at 10.3 covers 10 to 42.
            const glm::vec2 size{static_cast<float>(p.width), static_cast<float>(p.height)};
            const glm::vec2 a{c[0].x <= c[2].x ? lo.x : lo.x + size.x,
                              c[0].y <= c[2].y ? lo.y : lo.y + size.y};
            const glm::vec2 b{c[0].x <= c[2].x ? lo.x + size.x : lo.x,
                              c[0].y <= c[2].y ? lo.y + size.y : lo.y};
            RectPx(t, p.page->serial(), a, b, {u0, v1}, {u1, v0}, tint);
            return true;
        }
        // Local y up, picture rows down: the box's bottom edge shows the picture's last row.
        RectPx(t, p.page->serial(), c[0], c[2], {u0, v1}, {u1, v0}, tint);
        return true;
    }
    // Large turned quads stay meshes: SDL's software triangle filler can lose one half of a
    // big textured quad that reaches past the screen.
    glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    if (hi.x - lo.x > 512.0f || hi.y - lo.y > 512.0f) return false;
    const glm::vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    UseTexture(t, p.page->serial());
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) PushVertex(c[i], tint, 1.0f, uv[i]);
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    trianglesSubmitted_ += 2;
    return true;
}

// `a` and `b` are opposite corners in any order, with `uvA` and `uvB` belonging to them; a flipped
// picture is passed as swapped corners.
void DrawList::RectPx(SDL_Texture* t, std::uint64_t id, glm::vec2 a, glm::vec2 b, glm::vec2 uvA,
                      glm::vec2 uvB, Color color) {
    // Cut to the clip first: SDL copies an on-screen rectangle exactly, while one reaching past
    // the target can come out wrong in its software renderer.
    const SDL_Rect& clip = clips_.back();
    glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    const glm::vec2 clo{static_cast<float>(clip.x), static_cast<float>(clip.y)};
    const glm::vec2 chi{static_cast<float>(clip.x + clip.w), static_cast<float>(clip.y + clip.h)};
    const glm::vec2 nlo = glm::max(lo, clo), nhi = glm::min(hi, chi);
    // Nothing is left inside the clip; NaN corners end here too.
    if (!(nlo.x < nhi.x) || !(nlo.y < nhi.y)) return;
    auto uvAt = [&](glm::vec2 q) {
        // Cut corners need texture coordinates of their own. From 0 to 100 with u from 0 to 1, a
        // clip at 25 starts the quad at u 0.25. Reversed corners work too, since both differences
        // change sign.
        glm::vec2 f{b.x != a.x ? (q.x - a.x) / (b.x - a.x) : 0.0f,
                    b.y != a.y ? (q.y - a.y) / (b.y - a.y) : 0.0f};
        return uvA + (uvB - uvA) * f;
    };
    UseTexture(t, id);
    const int base = static_cast<int>(vertices_.size());
    const glm::vec2 q[4] = {nlo, {nhi.x, nlo.y}, nhi, {nlo.x, nhi.y}};
    for (const glm::vec2& v : q) PushVertex(v, color, 1.0f, uvAt(v));
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    trianglesSubmitted_ += 2;
}

// Draws a group of shapes as one atlas picture, keyed by a digest of the shapes, with `tint`
// applied to the copy. Without an atlas, a picture or a usable quad, the shapes are tessellated
// one by one.
void DrawList::DrawShapes(std::span<const Shape> shapes, Color tint) {
    if (shapes.empty()) return;
    int step = 0;
    float scale = 1.0f;
    if (atlas_ && tint.a > 0.0f && opacity_.back() > 0.0f && AtlasStep(false, step, scale)) {
        std::optional<Rect> box;
        float stroke = 0.0f;
        for (const Shape& sh : shapes) {
            auto b = sh.LocalBounds();
            if (!b) continue;
            box = box ? Rect::FromMinMax(glm::min(box->Min(), b->Min()),
                                         glm::max(box->Max(), b->Max()))
                      : *b;
            if (sh.stroke) stroke = std::max(stroke, std::abs(sh.strokeStyle.width));
        }
        if (!box) return;
        // Miters, caps and the soft edge reach past the shapes' boxes.
        const float pad = 2.0f * stroke + 3.0f / scale;
        // The box starts on the texel grid through the local origin, so a drawing placed on a
        // whole pixel is copied texel for pixel.
        const glm::vec2 lo = glm::floor((box->Min() - pad) * scale) / scale;
        const glm::vec2 hi = glm::ceil((box->Max() + pad) * scale) / scale;
        const Rect b = Rect::FromMinMax(lo, hi);
        const ShapeAtlas::Picture* p =
            atlas_->Get(ShapesDigest(shapes), step, scale, b, fringe_, [&](DrawList& d) {
                for (const Shape& sh : shapes) d.DrawShape(sh);
            });
        if (p && AtlasQuad(*p, tint)) return;
    }
    for (const Shape& sh : shapes) DrawShape(sh, tint);
}

void DrawList::FillRoundedRect(const Rect& r, float cornerRadius, Color color) {
    if (atlas_ && r.w > 0.0f && r.h > 0.0f && cornerRadius > 0.0f) {
        // One output pixel in local units: 0.5 at a scale of 2. The floor avoids dividing by zero
        // under a collapsed transform.
        const float px = 1.0f / std::max(PixelScale(), 1e-4f);
        // At a radius of half the shorter side no middle is left to stretch, so NineSlice refuses
        // and the outline below is used.
        const float rad = std::min(cornerRadius, std::min(r.w, r.h) * 0.5f);
        if (NineSlice(
                SliceKey(1, {rad}), r, rad + 2.0f * px, 3.0f * px, color,
                [rad](DrawList& d, const Rect& q) { d.FillRoundedRect(q, rad, colors::White); }))
            return;
    }
    local_.clear();
    RoundedRectPoints(r, cornerRadius, local_);
    ToPx(local_, px_);
    FillOutlinePx(px_, color, Fill::Fan);
}

void DrawList::FillSoftRoundedRect(const Rect& r, float cornerRadius, float feather, Color color,
                                   float outlineAlpha) {
    if (opacity_.back() <= 0.0f || color.a <= 0.0f) return;
    const float h = std::max(0.0f, feather) * 0.5f;
    if (h <= 0.0f) {
        FillRoundedRect(r, cornerRadius, color);
        return;
    }
    if (atlas_ && r.w > 0.0f && r.h > 0.0f) {
        const float px = 1.0f / std::max(PixelScale(), 1e-4f);
        const float rad = std::max(0.0f, cornerRadius);
        if (NineSlice(SliceKey(2, {rad, h, outlineAlpha}), r, rad + h + 2.0f * px, h + 2.0f * px,
                      color, [rad, feather, outlineAlpha](DrawList& d, const Rect& q) {
                          d.FillSoftRoundedRect(q, rad, feather, colors::White, outlineAlpha);
                      }))
            return;
    }
    // The solid core is the rectangle shrunk by half the feather; the fade passes the outline and
    // ends on the same corners grown by the whole feather, so the three rings pair point by point.
    const float iw = std::max(0.0f, std::abs(r.w) - 2.0f * h);
    const float ih = std::max(0.0f, std::abs(r.h) - 2.0f * h);
    const glm::vec2 mid{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const float ri = std::clamp(cornerRadius - h, 0.0f, std::min(iw, ih) * 0.5f);
    const glm::vec2 half{iw * 0.5f - ri, ih * 0.5f - ri};
    const glm::vec2 centers[4] = {{mid.x + half.x, mid.y - half.y},
                                  {mid.x + half.x, mid.y + half.y},
                                  {mid.x - half.x, mid.y + half.y},
                                  {mid.x - half.x, mid.y - half.y}};
    // The count comes from the outermost ring, the largest arc, and serves all three so that their
    // points pair up.
    const int segs = Segments((ri + 2.0f * h) * PixelScale(), 90.0f);
    local_.clear();
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i <= segs; ++i) {
            const float a = glm::radians(-90.0f + 90.0f * static_cast<float>(k) +
                                         90.0f * static_cast<float>(i) / static_cast<float>(segs));
            const glm::vec2 d{std::cos(a), std::sin(a)};
            for (int ring = 0; ring < 3; ++ring)
                local_.push_back(centers[k] + d * (ri + h * static_cast<float>(ring)));
        }
    }
    ToPx(local_, px_);
    UseSolid();
    const float alphas[3] = {1.0f, std::clamp(outlineAlpha, 0.0f, 1.0f), 0.0f};
    // Points were stored in threes: core, outline, outer edge. `n` is the number of such triples
    // around the shape.
    const int n = static_cast<int>(px_.size()) / 3;
    const size_t before = indices_.size();
    const int centre = PushVertex(effective_.Apply(mid), color, 1.0f);
    for (int i = 0; i < 3 * n; ++i) PushVertex(px_[i], color, alphas[i % 3]);
    for (int i = 0; i < n; ++i) {
        // `a` and `b` are the core points of neighbouring triples; adding 1 gives the outline and
        // 2 the outer edge. The core is a fan around `centre`, and each fade is a strip between
        // two rings.
        const int a = centre + 1 + 3 * i, b = centre + 1 + 3 * ((i + 1) % n);
        Triangle(centre, a, b);
        for (int ring = 0; ring < 2; ++ring) {
            Triangle(a + ring, b + ring + 1, b + ring);
            Triangle(a + ring, a + ring + 1, b + ring + 1);
        }
    }
    trianglesSubmitted_ += (indices_.size() - before) / 3;
}

void DrawList::FillCircle(glm::vec2 center, float radius, Color color) {
    FillEllipse(center, glm::vec2(radius), color);
}

void DrawList::FillEllipse(glm::vec2 center, glm::vec2 radii, Color color) {
    local_.clear();
    EllipsePoints(center, radii, 0.0f, 360.0f, local_, false);
    ToPx(local_, px_);
    FillOutlinePx(px_, color, Fill::Fan);
}

// The points must be convex, or at least star-shaped around the first one, since all triangles
// share it.
void DrawList::FillConvexPolygon(std::span<const glm::vec2> points, Color color) {
    ToPx(points, px_);
    FillOutlinePx(px_, color, Fill::Fan);
}

// For simple outlines that may be concave; either winding will do.
void DrawList::FillPolygon(std::span<const glm::vec2> points, Color color) {
    ToPx(points, px_);
    FillOutlinePx(px_, color, Fill::EarClip);
}

void DrawList::FillSector(glm::vec2 center, float radius, float startDeg, float sweepDeg,
                          Color color) {
    if (std::abs(sweepDeg) >= 360.0f) {
        FillCircle(center, radius, color);
        return;
    }
    if (sweepDeg == 0.0f) return;
    // The centre goes in first because the fan turns on vertex 0, and Dedupe keeps the first of
    // equal points.
    local_.assign(1, center);
    EllipsePoints(center, glm::vec2(radius), startDeg, sweepDeg, local_, true);
    ToPx(local_, px_);
    // A fan from the centre is right for any sweep: the slice is star-shaped around it.
    FillOutlinePx(px_, color, Fill::Fan);
}

void DrawList::FillRing(glm::vec2 center, float innerRadius, float outerRadius, Color color,
                        float startDeg, float sweepDeg) {
    // The two radii may come in either order. Without a hole the ring is simply a sector or
    // circle.
    float ri = std::max(0.0f, std::min(innerRadius, outerRadius));
    float ro = std::max(innerRadius, outerRadius);
    if (ri <= 0.0f) {
        FillSector(center, ro, startDeg, sweepDeg, color);
        return;
    }
    // Radii 6 and 10 give a middle circle of 8 stroked with half width 2, which covers exactly 6
    // to 10.
    float mid = (ri + ro) * 0.5f;
    bool full = std::abs(sweepDeg) >= 360.0f;
    // A ring is a stroke of its middle circle; its butt ends are the radial cuts.
    local_.clear();
    // The outer radius sets the segment count, since corners would show most along that edge.
    float rpx = ro * PixelScale();
    int n = Segments(rpx, full ? 360.0f : sweepDeg);
    if (full) n = std::max(n, 3);
    int last = full ? n - 1 : n;
    float sweep = full ? 360.0f : sweepDeg;
    for (int i = 0; i <= last; ++i) {
        float a = glm::radians(startDeg + sweep * static_cast<float>(i) / n);
        local_.push_back(center + mid * glm::vec2(std::cos(a), std::sin(a)));
    }
    ToPx(local_, px_);
    StrokePx(px_, full, (ro - ri) * 0.5f * PixelScale(), LineJoin::Miter, LineCap::Butt, 10.0f,
             color);
}

void DrawList::FillPath(const Path& path, Color color) {
    // Flatten is given the transform and a tolerance in pixels, so its points go straight to the
    // fill without ToPx. Each piece is filled by itself: an inner contour adds colour and does not
    // cut a hole.
    for (const auto& pl : path.Flatten(effective_, kTolerance))
        FillOutlinePx(pl.points, color, Fill::EarClip);
}

// ---- strokes ----

void DrawList::StrokePolyline(std::span<const glm::vec2> points, const StrokeStyle& style,
                              Color color, bool closed) {
    // Points are transformed first and the line is widened in pixels afterwards, so it stays
    // evenly thick even when the axes are scaled differently.
    ToPx(points, px_);
    StrokePx(px_, closed, style.width * 0.5f * PixelScale(), style.join, style.cap,
             style.miterLimit, color);
}

void DrawList::Line(glm::vec2 a, glm::vec2 b, float width, Color color, LineCap cap) {
    glm::vec2 pts[2] = {a, b};
    StrokePolyline(pts, StrokeStyle{width, LineJoin::Miter, cap, 4.0f}, color, false);
}

void DrawList::StrokeRect(const Rect& r, float width, Color color) {
    glm::vec2 pts[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    StrokePolyline(pts, StrokeStyle{width, LineJoin::Miter, LineCap::Butt, 4.0f}, color, true);
}

void DrawList::StrokeRoundedRect(const Rect& r, float cornerRadius, float width, Color color) {
    if (atlas_ && r.w > 0.0f && r.h > 0.0f && width > 0.0f) {
        const float px = 1.0f / std::max(PixelScale(), 1e-4f);
        // The radius needs no limit here: NineSlice takes only rectangles wider than twice
        // `inner`, which already includes the radius.
        const float rad = std::max(0.0f, cornerRadius);
        if (NineSlice(SliceKey(3, {rad, width}), r, rad + width * 0.5f + 2.0f * px,
                      width * 0.5f + 3.0f * px, color, [rad, width](DrawList& d, const Rect& q) {
                          d.StrokeRoundedRect(q, rad, width, colors::White);
                      }))
            return;
    }
    local_.clear();
    RoundedRectPoints(r, cornerRadius, local_);
    StrokePolyline(local_, StrokeStyle{width, LineJoin::Miter, LineCap::Butt, 4.0f}, color, true);
}

void DrawList::StrokeCircle(glm::vec2 center, float radius, float width, Color color) {
    StrokeEllipse(center, glm::vec2(radius), width, color);
}

void DrawList::StrokeEllipse(glm::vec2 center, glm::vec2 radii, float width, Color color) {
    local_.clear();
    EllipsePoints(center, radii, 0.0f, 360.0f, local_, false);
    StrokePolyline(local_, StrokeStyle{width, LineJoin::Miter, LineCap::Butt, 10.0f}, color, true);
}

void DrawList::StrokeArc(glm::vec2 center, float radius, float startDeg, float sweepDeg,
                         const StrokeStyle& style, Color color) {
    local_.clear();
    // A full circle is closed and gets no caps; a shorter arc includes its end point and takes the
    // caps of `style`.
    bool full = std::abs(sweepDeg) >= 360.0f;
    EllipsePoints(center, glm::vec2(radius), startDeg, full ? 360.0f : sweepDeg, local_, !full);
    StrokePolyline(local_, style, color, full);
}

void DrawList::StrokePath(const Path& path, const StrokeStyle& style, Color color) {
    float hw = style.width * 0.5f * PixelScale();
    for (const auto& pl : path.Flatten(effective_, kTolerance))
        StrokePx(pl.points, pl.closed, hw, style.join, style.cap, style.miterLimit, color);
}

void DrawList::DrawShape(const Shape& s, Color tint) {
    // These read optional colours, so they may be called only after the matching check. Fills come
    // before strokes, which leaves the line on top.
    auto fillColor = [&]() { return *s.fill * tint; };
    auto strokeColor = [&]() { return *s.stroke * tint; };
    const StrokeStyle& st = s.strokeStyle;
    switch (s.type) {
        case ShapeType::Circle:
            if (s.fill) FillCircle(s.center, s.radius, fillColor());
            if (s.stroke) StrokeCircle(s.center, s.radius, st.width, strokeColor());
            break;
        case ShapeType::Ellipse:
            // An ellipse uses `size` as its radii, whereas a rectangle uses it as full width and
            // height: a size of 4 by 2 spans 8 by 4 here.
            if (s.fill) FillEllipse(s.center, s.size, fillColor());
            if (s.stroke) StrokeEllipse(s.center, s.size, st.width, strokeColor());
            break;
        case ShapeType::Rect:
            if (s.fill) FillRect(eng::Rect::FromCenter(s.center, s.size), fillColor());
            if (s.stroke) {
                glm::vec2 h = s.size * 0.5f;
                glm::vec2 pts[4] = {s.center + glm::vec2(-h.x, -h.y),
                                    s.center + glm::vec2(h.x, -h.y), s.center + glm::vec2(h.x, h.y),
                                    s.center + glm::vec2(-h.x, h.y)};
                StrokePolyline(pts, st, strokeColor(), true);
            }
            break;
        case ShapeType::RoundedRect: {
            eng::Rect r = eng::Rect::FromCenter(s.center, s.size);
            if (s.fill) FillRoundedRect(r, s.radius, fillColor());
            if (s.stroke) StrokeRoundedRect(r, s.radius, st.width, strokeColor());
            break;
        }
        case ShapeType::Polygon:
            if (s.fill) FillPolygon(s.points, fillColor());
            if (s.stroke) StrokePolyline(s.points, st, strokeColor(), true);
            break;
        case ShapeType::Polyline:
            // An open polyline is not filled, even when it has a fill colour.
            if (s.fill && s.closed) FillPolygon(s.points, fillColor());
            if (s.stroke) StrokePolyline(s.points, st, strokeColor(), s.closed);
            break;
        case ShapeType::Sector:
            if (s.fill) FillSector(s.center, s.radius, s.startAngle, s.sweepAngle, fillColor());
            if (s.stroke) {
                // A full sector is outlined as a plain circle. A partial one runs from the centre
                // along the arc and back, so both straight edges are stroked.
                if (std::abs(s.sweepAngle) >= 360.0f) {
                    StrokeCircle(s.center, s.radius, st.width, strokeColor());
                } else {
                    std::vector<glm::vec2> pts{s.center};
                    EllipsePoints(s.center, glm::vec2(s.radius), s.startAngle, s.sweepAngle, pts,
                                  true);
                    StrokePolyline(pts, st, strokeColor(), true);
                }
            }
            break;
        case ShapeType::Ring:
            if (s.fill)
                FillRing(s.center, s.innerRadius, s.radius, fillColor(), s.startAngle,
                         s.sweepAngle);
            // The outline of a ring is its two arcs; the radial cuts of a partial ring are not
            // stroked.
            if (s.stroke) {
                StrokeArc(s.center, s.radius, s.startAngle, s.sweepAngle, st, strokeColor());
                StrokeArc(s.center, s.innerRadius, s.startAngle, s.sweepAngle, st, strokeColor());
            }
            break;
        case ShapeType::Path:
            if (s.fill) FillPath(s.path, fillColor());
            if (s.stroke) StrokePath(s.path, st, strokeColor());
            break;
    }
}

}  // namespace eng
