/*
 * Draws one picture, whole or partly filled, from whichever source the sprite offers. The setters
 * only store the sprite; Draw calls Resolve to find or load the texture, then PictureRect to fit
 * it, and that order matters because PictureRect reads the texture Resolve has just stored. A full
 * amount is drawn in one call, horizontal and vertical fills cut a rectangle together with its
 * texture coordinates, and a radial fill builds a triangle fan. Coordinates have y up, while
 * texture rows count from the top, so v is flipped wherever the two meet.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {
namespace {

// The outline of a (rounded) rectangle, counter-clockwise.
std::vector<glm::vec2> Outline(const Rect& r, float radius) {
    // Below half a unit the corners are drawn square. Otherwise each corner is an arc of 11
    // points, starting at the lower right, and the straight sides come from joining one arc's end
    // to the next one's start.
    std::vector<glm::vec2> pts;
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (radius <= 0.5f)
        return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    const glm::vec2 centres[4] = {{r.x + r.w - radius, r.y + radius},
                                  {r.x + r.w - radius, r.y + r.h - radius},
                                  {r.x + radius, r.y + r.h - radius},
                                  {r.x + radius, r.y + radius}};
    const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
    const int steps = 10;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= steps; ++i) {
            float a = glm::radians(starts[c] + 90.0f * static_cast<float>(i) / steps);
            pts.push_back(centres[c] + radius * glm::vec2(std::cos(a), std::sin(a)));
        }
    return pts;
}

// Where a ray from `c` at `deg` leaves a polygon that is star-shaped around `c`.
glm::vec2 RayHit(const std::vector<glm::vec2>& poly, glm::vec2 c, float deg) {
    const glm::vec2 d{std::cos(glm::radians(deg)), std::sin(glm::radians(deg))};
    float best = 0.0f;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 a = poly[i] - c;
        const glm::vec2 b = poly[(i + 1) % poly.size()] - c;
        const glm::vec2 e = b - a;
        // Solves t * d = a + s * e with 2D cross products. An edge nearly parallel to the ray has
        // no usable crossing and is skipped; its neighbours supply the hit.
        const float den = d.x * e.y - d.y * e.x;
        if (std::abs(den) < 1e-9f) continue;
        const float t = (a.x * e.y - a.y * e.x) / den;  // along the ray
        const float s = (a.x * d.y - a.y * d.x) / den;  // along the edge
        // The slack on s lets a ray through a corner hit at least one of the two edges meeting
        // there. With no hit at all the result is the centre itself.
        if (t > 0.0f && s >= -1e-4f && s <= 1.0f + 1e-4f) best = std::max(best, t);
    }
    return c + d * best;
}

// Degrees counter-clockwise from the positive x axis, the convention atan2 gives in Draw.
float OriginAngle(UiImage::FillOrigin o) {
    switch (o) {
        case UiImage::FillOrigin::Right:
            return 0.0f;
        case UiImage::FillOrigin::Top:
            return 90.0f;
        case UiImage::FillOrigin::Left:
            return 180.0f;
        case UiImage::FillOrigin::Bottom:
            return 270.0f;
    }
    return 90.0f;
}

}  // namespace

// Textures compare by pointer. Drawers compare only by being set or not, as two std::function
// objects cannot be compared, so sprites differing only in their drawer count as equal.
bool UiSprite::operator==(const UiSprite& o) const {
    return name == o.name && texture == o.texture && file == o.file &&
           static_cast<bool>(draw) == static_cast<bool>(o.draw);
}

void UiImage::SetSprite(std::shared_ptr<Texture> texture) {
    UiSprite s;
    // The name is read before the move below empties the pointer. A null texture makes a sprite
    // without a picture.
    if (texture) s.name = texture->source();
    s.texture = std::move(texture);
    SetSprite(std::move(s));
}

void UiImage::SetSprite(UiSprite sprite) {
    sprite_ = std::move(sprite);
    // Whatever was loaded belonged to the old sprite. Clearing the failure flag gives the new file
    // its own attempt.
    loaded_.reset();
    loadedFile_.clear();
    loadFailed_ = false;
}

void UiImage::SetSpriteFile(const std::filesystem::path& file) {
    UiSprite s;
    s.name = file.filename().string();
    s.file = file;
    SetSprite(std::move(s));
}

void UiImage::SetDrawer(std::function<void(DrawList&, const Rect&)> draw) {
    // Keeps the sprite's name, texture and file, and bypasses SetSprite so that an already loaded
    // file stays loaded. Draw prefers the drawer over them.
    UiSprite s = sprite_;
    s.draw = std::move(draw);
    sprite_ = std::move(s);
}

void UiImage::SetFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

const Texture* UiImage::Resolve(const Rect& local, float pixelScale) {
    if (sprite_.texture) return sprite_.texture.get();
    if (sprite_.file.empty() || loadFailed_) return nullptr;
    TextureCache* cache = TextureCache::Current();
    // Having no cache is not a failed load: the flag stays clear, so a later draw tries again.
    if (!cache) return loaded_.get();
    std::string ext = sprite_.file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    if (ext == ".svg") {
        // Rasterised at the size it is shown, again when that changes.
        const int w = std::max(1, static_cast<int>(std::lround(local.w * pixelScale)));
        // Size in device pixels, at least 1: a 100 x 50 rectangle at scale 2 asks for 200 x 100.
        // The requested size is remembered rather than the texture's own, so the test below
        // compares like with like.
        const int h = std::max(1, static_cast<int>(std::lround(local.h * pixelScale)));
        if (!loaded_ || loadedFile_ != sprite_.file || w != loadedW_ || h != loadedH_) {
            loaded_ = cache->LoadSvg(sprite_.file, w, preserveAspect ? 0 : h);
            loadedFile_ = sprite_.file;
            loadedW_ = w;
            loadedH_ = h;
        }
    } else if (!loaded_ || loadedFile_ != sprite_.file) {
        loaded_ = cache->Load(sprite_.file);
        loadedFile_ = sprite_.file;
    }
    if (!loaded_) loadFailed_ = true;  // logged once by the cache; do not retry every frame
    return loaded_.get();
}

// Until a file has been loaded by a draw there is no aspect ratio to keep, and the whole rectangle
// is returned.
Rect UiImage::PictureRect(const Rect& local) const {
    const Texture* t = sprite_.texture ? sprite_.texture.get() : loaded_.get();
    if (!preserveAspect || !t || t->width() <= 0 || t->height() <= 0 || local.w <= 0 ||
        local.h <= 0)
        return local;
    const float aspect = static_cast<float>(t->width()) / static_cast<float>(t->height());
    // Full width first, then full height if that is too tall. In a 100 x 100 box, aspect 2 gives
    // 100 x 50; aspect 0.5 gives 100 x 200, which becomes 50 x 100.
    glm::vec2 size{local.w, local.w / aspect};
    if (size.y > local.h) size = {local.h * aspect, local.h};
    return Rect::FromCenter(local.Center(), size);
}

void UiImage::Draw(DrawList& dl, const Rect& local) {
    if (local.w <= 0.0f || local.h <= 0.0f) return;
    // fillAmount is a public field and may be set without SetFillAmount, so it is clamped again.
    const float amount = fillMethod == FillMethod::None ? 1.0f : std::clamp(fillAmount, 0.0f, 1.0f);
    if (amount <= 0.0f) return;
    const Texture* tex = Resolve(local, dl.PixelScale());
    const Rect pic = PictureRect(local);
    const Color tint = drawColor();
    if (tint.a <= 0.0f) return;

    auto full = [&](const Rect& r) {
        if (sprite_.draw)
            sprite_.draw(dl, r);
        else if (tex)
            dl.Image(*tex, r, tint);
        else if (radius > 0.0f)
            dl.FillRoundedRect(r, std::min(radius, std::min(r.w, r.h) * 0.5f), tint);
        else
            dl.FillRect(r, tint);
    };
    if (amount >= 1.0f) {
        full(pic);
        return;
    }

    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect part = pic;
        Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
        if (fillMethod == FillMethod::Horizontal) {
            part.w = pic.w * amount;
            uv.w = amount;
            if (fillOrigin == FillOrigin::Right) {
                part.x = pic.x + pic.w - part.w;
                uv.x = 1.0f - amount;
            }
        } else {
            // Only Top is tested, so any other origin, the default Left included, fills from the
            // bottom. With amount 0.25 on a picture 100 high, Top draws y 75 to 100 with v from 0
            // to 0.25, and Bottom draws y 0 to 25 with v from 0.75 to 1.
            part.h = pic.h * amount;
            uv.h = amount;
            if (fillOrigin == FillOrigin::Top) {
                part.y = pic.y + pic.h - part.h;  // the image's top rows
            } else {
                uv.y = 1.0f - amount;  // the image's bottom rows
            }
        }
        if (tex && !sprite_.draw) {
            dl.Image(*tex, part, tint, uv);
        } else if (!sprite_.draw && radius <= 0.0f) {
            dl.FillRect(part, tint);
        } else {
            // A drawer has no coordinates to cut, and a narrower rounded rectangle would have
            // different corners, so the whole shape is drawn behind a clip.
            dl.PushClipRect(part);
            full(pic);
            dl.PopClipRect();
        }
        return;
    }

    // Radial: a fan from the centre over the swept part of the outline. A vector drawing has
    // no texture coordinates to cut: it shows whole.
    if (sprite_.draw) {
        full(pic);
        return;
    }
    const std::vector<glm::vec2> outline = Outline(pic, tex ? 0.0f : radius);
    const glm::vec2 c = pic.Center();
    const float start = OriginAngle(radialOrigin);
    const float dir = fillClockwise ? -1.0f : 1.0f;
    // A quarter clockwise from the top on a square has start 90, dir -1 and sweep 90. The fan is
    // the centre, the top middle, the upper right corner (rel 45) and the right middle: two
    // triangles.
    const float sweep = 360.0f * amount;
    struct P {
        float rel;
        glm::vec2 p;
    };
    std::vector<P> inside;
    for (const glm::vec2& q : outline) {
        const glm::vec2 v = q - c;
        float ang = glm::degrees(std::atan2(v.y, v.x));
        // Degrees travelled from the start in the sweep direction. The 720 keeps the value
        // positive, as fmod keeps its argument's sign. Points at either end of the sweep are left
        // out below because RayHit adds those ends itself.
        float rel = std::fmod(dir * (ang - start) + 720.0f, 360.0f);
        if (rel > 1e-3f && rel < sweep - 1e-3f) inside.push_back({rel, q});
    }
    // The outline has its own starting corner and runs counter-clockwise; the fan needs its points
    // in sweep order.
    std::sort(inside.begin(), inside.end(), [](const P& a, const P& b) { return a.rel < b.rel; });
    std::vector<glm::vec2> fan{c, RayHit(outline, c, start)};
    for (const P& q : inside) fan.push_back(q.p);
    fan.push_back(RayHit(outline, c, start + dir * sweep));

    std::vector<Vertex> vs;
    vs.reserve(fan.size());
    for (const glm::vec2& q : fan) {
        glm::vec2 uv{(q.x - pic.x) / pic.w, 1.0f - (q.y - pic.y) / pic.h};
        vs.push_back({q, tint, uv});
    }
    std::vector<int> idx;
    for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    dl.Triangles(vs, idx, tex);
}

}  // namespace eng
