/*
 * Records vector outlines and simple shapes as plain data, then derives polylines, boxes and
 * hashes from them on demand. A path only appends commands in local coordinates; flattening
 * replays them in order through a transform, carrying a current point from one command to the
 * next, so the order of calls decides the outline. Curves are subdivided by their size after the
 * transform, which makes the tolerance a distance in output units. Shapes are filled in by
 * factories, adjusted by chained setters and measured from their fields or, for path shapes, from
 * the path's commands.
 */
#include "engine/render/Shape.h"

#include <cstring>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

namespace eng {

namespace detail {
// A circle cut into n chords strays from the arc by radius * (1 - cos(pi / n)); solving that for
// the tolerance gives the count for a full turn, and the sweep takes its share, rounded up. Radius
// 100, tolerance 0.25, sweep 90: about 44.4 for the turn, 11.1 for the quarter, so 12 segments.
int ArcSegments(float radius, float sweepDeg, float tolerance) {
    float sweep = std::min(std::abs(sweepDeg), 360.0f);
    if (sweep <= 0.0f) return 1;
    float full;
    // Tiny radii, 0 included, get a fixed count, which also keeps the acos argument below at 0.5
    // or more.
    if (radius <= tolerance * 2.0f) {
        full = 8.0f;
    } else {
        full = glm::pi<float>() / std::acos(1.0f - tolerance / radius);
        // The upper limit also catches the infinite count that results when tolerance / radius is
        // too small to change 1.0f.
        full = std::clamp(full, 12.0f, 1024.0f);
    }
    return std::max(1, static_cast<int>(std::ceil(full * sweep / 360.0f)));
}
}  // namespace detail

Path& Path::MoveTo(glm::vec2 p) {
    commands_.push_back({Op::Move, {p, {}, {}}});
    return *this;
}
Path& Path::LineTo(glm::vec2 p) {
    commands_.push_back({Op::Line, {p, {}, {}}});
    return *this;
}
// The end point goes into the last slot used, p[1] here and p[2] for a cubic; Flatten makes it the
// next current point.
Path& Path::QuadTo(glm::vec2 c, glm::vec2 p) {
    commands_.push_back({Op::Quad, {c, p, {}}});
    return *this;
}
Path& Path::CubicTo(glm::vec2 c1, glm::vec2 c2, glm::vec2 p) {
    commands_.push_back({Op::Cubic, {c1, c2, p}});
    return *this;
}
// The sign of the sweep gives the direction, and anything beyond a full turn is cut to one: -450
// becomes -360.
Path& Path::Arc(glm::vec2 center, float radius, float startDeg, float sweepDeg) {
    Command c{Op::Arc, {center, {}, {}}};
    c.radius = std::abs(radius);
    c.start = startDeg;
    c.sweep = std::clamp(sweepDeg, -360.0f, 360.0f);
    commands_.push_back(c);
    return *this;
}
Path& Path::Close() {
    commands_.push_back({Op::Close, {}});
    return *this;
}

// The current point stays in local space while the stored points are already mapped by m. Closing
// a subpath sets its flag and adds no point.
std::vector<Path::Polyline> Path::Flatten(const Affine2& m, float tolerance) const {
    // The tolerance is a divisor below, so zero or negative values are raised first.
    tolerance = std::max(tolerance, 1e-4f);
    std::vector<Polyline> out;
    glm::vec2 cur{0.0f};  // local
    // Gives the polyline to append to, starting one at the current point when there is none or the
    // last is closed; this lets drawing go on after a Close without a Move. The reference points
    // into out and must not be kept once out grows.
    auto open = [&]() -> Polyline& {
        if (out.empty() || out.back().closed) out.push_back({});
        if (out.back().points.empty()) out.back().points.push_back(m.Apply(cur));
        return out.back();
    };
    for (const Command& c : commands_) {
        switch (c.op) {
            case Op::Move:
                if (!out.empty() && out.back().points.size() < 2 && !out.back().closed)
                    out.pop_back();  // a lone move draws nothing
                cur = c.p[0];
                out.push_back({{m.Apply(cur)}, false});
                break;
            case Op::Line:
                open().points.push_back(m.Apply(c.p[0]));
                cur = c.p[0];
                break;
            case Op::Quad: {
                Polyline& pl = open();
                // An affine map of a Bezier curve is the curve of its mapped control points, so
                // only these need mapping.
                glm::vec2 p0 = m.Apply(cur), p1 = m.Apply(c.p[0]), p2 = m.Apply(c.p[1]);
                float dd = glm::length(p0 - 2.0f * p1 + p2);
                // With n equal steps of t the chords stray by at most dd / (4 * n * n). With dd
                // 100 and tolerance 0.25 that gives 10 steps; dd 0 still gets one. Past the cap of
                // 256 the tolerance no longer holds.
                int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.25f * dd / tolerance))),
                                   1, 256);
                for (int i = 1; i <= n; ++i) {
                    float t = static_cast<float>(i) / n, u = 1.0f - t;
                    pl.points.push_back(u * u * p0 + 2.0f * u * t * p1 + t * t * p2);
                }
                cur = c.p[1];
                break;
            }
            case Op::Cubic: {
                Polyline& pl = open();
                glm::vec2 p0 = m.Apply(cur), p1 = m.Apply(c.p[0]), p2 = m.Apply(c.p[1]),
                          p3 = m.Apply(c.p[2]);
                // The larger of the two differences bounds the bend of the whole cubic, with an
                // error of at most 0.75 * dd / (n * n): dd 100 and tolerance 0.25 give 17.3, so 18
                // steps.
                float dd =
                    std::max(glm::length(p0 - 2.0f * p1 + p2), glm::length(p1 - 2.0f * p2 + p3));
                int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75f * dd / tolerance))),
                                   1, 256);
                for (int i = 1; i <= n; ++i) {
                    float t = static_cast<float>(i) / n, u = 1.0f - t;
                    pl.points.push_back(u * u * u * p0 + 3.0f * u * u * t * p1 +
                                        3.0f * u * t * t * p2 + t * t * t * p3);
                }
                cur = c.p[2];
                break;
            }
            case Op::Arc: {
                // Under an uneven scale the arc becomes an ellipse; the largest stretch decides
                // the count.
                float radiusOut = c.radius * m.MaxScale();
                int n = detail::ArcSegments(radiusOut, c.sweep, tolerance);
                glm::vec2 first = c.p[0] + c.radius * glm::vec2(std::cos(glm::radians(c.start)),
                                                                std::sin(glm::radians(c.start)));
                // With no open subpath the arc starts one at its own first point, not at the old
                // current point. Otherwise a straight edge joins the subpath's end to the arc.
                bool fresh = out.empty() || out.back().closed;
                if (fresh) {
                    cur = first;
                    open();
                } else {
                    out.back().points.push_back(m.Apply(first));
                }
                Polyline& pl = out.back();
                for (int i = 1; i <= n; ++i) {
                    float a = glm::radians(c.start + c.sweep * static_cast<float>(i) / n);
                    cur = c.p[0] + c.radius * glm::vec2(std::cos(a), std::sin(a));
                    pl.points.push_back(m.Apply(cur));
                }
                break;
            }
            case Op::Close:
                if (!out.empty() && !out.back().closed) {
                    // Points are stored mapped, hence the inverse below to get back to a local
                    // current point.
                    out.back().closed = true;
                    // The next segment starts where this subpath began.
                    cur = m.Inverse().Apply(out.back().points.front());
                }
                break;
        }
    }
    // Catches a trailing lone move and a move closed at once.
    std::erase_if(out, [](const Polyline& p) { return p.points.size() < 2; });
    return out;
}

// Boxes the control points, not the curve, so the result can be larger than what is drawn. An arc
// counts as its full circle: radius 10 around the origin gives -10 to 10 on both axes even for a
// 90 degree sweep.
std::optional<Rect> Path::ControlBounds() const {
    bool any = false;
    glm::vec2 lo{0.0f}, hi{0.0f};
    auto add = [&](glm::vec2 p) {
        if (!any) {
            lo = hi = p;
            any = true;
        }
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    };
    for (const Command& c : commands_) {
        switch (c.op) {
            case Op::Move:
            case Op::Line:
                add(c.p[0]);
                break;
            case Op::Quad:
                add(c.p[0]);
                add(c.p[1]);
                break;
            case Op::Cubic:
                add(c.p[0]);
                add(c.p[1]);
                add(c.p[2]);
                break;
            case Op::Arc:
                add(c.p[0] - glm::vec2(c.radius));
                add(c.p[0] + glm::vec2(c.radius));
                break;
            case Op::Close:
                break;
        }
    }
    if (!any) return std::nullopt;
    return Rect::FromMinMax(lo, hi);
}

Shape Shape::Circle(glm::vec2 center, float radius, Color fill) {
    Shape s;
    s.type = ShapeType::Circle;
    s.center = center;
    s.radius = radius;
    s.fill = fill;
    return s;
}

// For an ellipse, size holds the radii, while rectangles keep their full width and height there;
// LocalBounds doubles only the former.
Shape Shape::Ellipse(glm::vec2 center, glm::vec2 radii, Color fill) {
    Shape s;
    s.type = ShapeType::Ellipse;
    s.center = center;
    s.size = radii;
    s.fill = fill;
    return s;
}

Shape Shape::Rect(glm::vec2 center, glm::vec2 size, Color fill) {
    Shape s;
    s.type = ShapeType::Rect;
    s.center = center;
    s.size = size;
    s.fill = fill;
    return s;
}

Shape Shape::RoundedRect(glm::vec2 center, glm::vec2 size, float cornerRadius, Color fill) {
    Shape s = Rect(center, size, fill);
    s.type = ShapeType::RoundedRect;
    s.radius = cornerRadius;
    return s;
}

Shape Shape::Polygon(std::vector<glm::vec2> points, Color fill) {
    Shape s;
    s.type = ShapeType::Polygon;
    s.points = std::move(points);
    s.fill = fill;
    return s;
}

// Sets no fill, so the shape keeps the default one.
Shape Shape::Polyline(std::vector<glm::vec2> points, Color stroke, float width, bool closed) {
    Shape s;
    s.type = ShapeType::Polyline;
    s.points = std::move(points);
    s.stroke = stroke;
    s.strokeStyle.width = width;
    s.closed = closed;
    return s;
}

Shape Shape::Sector(glm::vec2 center, float radius, float startDeg, float sweepDeg, Color fill) {
    Shape s = Circle(center, radius, fill);
    s.type = ShapeType::Sector;
    s.startAngle = startDeg;
    s.sweepAngle = sweepDeg;
    return s;
}

// The outer radius lands in radius, which is what LocalBounds measures.
Shape Shape::Ring(glm::vec2 center, float innerRadius, float outerRadius, Color fill,
                  float startDeg, float sweepDeg) {
    Shape s = Sector(center, outerRadius, startDeg, sweepDeg, fill);
    s.type = ShapeType::Ring;
    s.innerRadius = innerRadius;
    return s;
}

Shape Shape::FromPath(eng::Path path, std::optional<Color> fill) {
    Shape s;
    s.type = ShapeType::Path;
    s.path = std::move(path);
    s.fill = fill;
    return s;
}

Shape& Shape::WithStroke(Color color, float width, LineJoin join) {
    stroke = color;
    strokeStyle.width = width;
    strokeStyle.join = join;
    return *this;
}

// Replaces the whole style, including a width and join set earlier by WithStroke, but not the
// stroke colour.
Shape& Shape::WithStrokeStyle(StrokeStyle style) {
    strokeStyle = style;
    return *this;
}

Shape& Shape::WithoutFill() {
    fill.reset();
    return *this;
}

std::optional<eng::Rect> Shape::LocalBounds() const {
    // Inside Shape the plain name Rect means the factory function, so the type needs its
    // namespace.
    std::optional<eng::Rect> r;
    switch (type) {
        case ShapeType::Circle:
        case ShapeType::Sector:
        case ShapeType::Ring:
            r = eng::Rect::FromCenter(center, glm::vec2(2.0f * std::abs(radius)));
            break;
        case ShapeType::Ellipse:
            r = eng::Rect::FromCenter(center, 2.0f * glm::abs(size));
            break;
        case ShapeType::Rect:
        case ShapeType::RoundedRect:
            r = eng::Rect::FromCenter(center, glm::abs(size));
            break;
        case ShapeType::Polygon:
        case ShapeType::Polyline:
            if (!points.empty()) {
                glm::vec2 lo = points[0], hi = points[0];
                for (auto p : points) {
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
                r = eng::Rect::FromMinMax(lo, hi);
            }
            break;
        case ShapeType::Path:
            r = path.ControlBounds();
            break;
    }
    // A shape with neither fill nor stroke has no box, nor does one without points or path
    // commands.
    if (!r || (!fill && !stroke)) return std::nullopt;
    // Width 4 with miter limit 4 pads by 8 on each side, so the box grows by 16 both ways.
    if (stroke) {
        // Miters reach out up to miterLimit half-widths at a sharp corner.
        float pad = strokeStyle.width * 0.5f * std::max(strokeStyle.miterLimit, 1.0f);
        r = eng::Rect{r->x - pad, r->y - pad, r->w + 2 * pad, r->h + 2 * pad};
    }
    return r;
}

}  // namespace eng

namespace eng {
namespace {
struct Digester {
    std::uint64_t h = 1469598103934665603ull;
    void Word(std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
        // Multiplying carries changes only towards higher bits; this folds them back down.
        h ^= h >> 31;
    }
    void F(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        Word(u);
    }
    void V(glm::vec2 v) { Word(static_cast<std::uint64_t>(Bits(v.x)) << 32 | Bits(v.y)); }
    // A missing colour adds one marker word, a present one adds two words, so no colour and fully
    // transparent black take different routes.
    void C(const std::optional<Color>& c) {
        if (!c) {
            Word(0x5a5a5a5aull);
            return;
        }
        V({c->r, c->g});
        V({c->b, c->a});
    }
    static std::uint32_t Bits(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }
};
}  // namespace

// Hashes all three point slots whatever the command; the builders zero the unused ones, so equal
// call sequences give equal digests.
std::uint64_t Path::Digest() const {
    Digester d;
    for (const Command& c : commands_) {
        d.Word(static_cast<std::uint64_t>(c.op));
        for (const glm::vec2& p : c.p) d.V(p);
        d.F(c.radius);
        d.V({c.start, c.sweep});
    }
    return d.h;
}

// Fields are hashed even where the type ignores them, so shapes that look alike may differ in
// digest. A new field that affects drawing has to be added here, or shapes differing only in it
// would share one.
std::uint64_t ShapesDigest(std::span<const Shape> shapes) {
    Digester d;
    for (const Shape& s : shapes) {
        d.Word(static_cast<std::uint64_t>(s.type) << 8 | (s.closed ? 1u : 0u));
        d.V(s.center);
        d.V(s.size);
        d.V({s.radius, s.innerRadius});
        d.V({s.startAngle, s.sweepAngle});
        // The count goes first so that lists of different lengths do not blend into the fields
        // after them.
        d.Word(s.points.size());
        for (const glm::vec2& p : s.points) d.V(p);
        if (s.type == ShapeType::Path) d.Word(s.path.Digest());
        d.C(s.fill);
        d.C(s.stroke);
        d.V({s.strokeStyle.width, s.strokeStyle.miterLimit});
        d.Word(static_cast<std::uint64_t>(s.strokeStyle.join) << 8 |
               static_cast<std::uint64_t>(s.strokeStyle.cap));
    }
    return d.h;
}

}  // namespace eng
