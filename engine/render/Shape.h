#pragma once
// Vector shapes as data: what a ShapeRenderer holds and a rig's slot draws. Geometry is in the
// local space of whoever draws it (world units for scene objects, pixels for the interface), y
// up, angles in degrees counter-clockwise from +x. DrawList::DrawShape tessellates them at the
// zoom they are drawn at, so they stay smooth however far the camera or a bone scales them.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/Affine2.h"
#include "engine/render/Color.h"

namespace eng {

enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };

struct StrokeStyle {
    float width = 1.0f;  // in the local units of the drawing
    LineJoin join = LineJoin::Miter;
    LineCap cap = LineCap::Butt;
    float miterLimit = 4.0f;  // a sharper corner than this (miter length / width) is bevelled
};

// Outlines made of lines, Bezier curves and arcs; curves are flattened when drawn. Each subpath
// is filled on its own (no holes: draw a ring with FillRing).
class Path {
public:
    Path& MoveTo(glm::vec2 p);
    Path& LineTo(glm::vec2 p);
    Path& QuadTo(glm::vec2 control, glm::vec2 p);
    Path& CubicTo(glm::vec2 c1, glm::vec2 c2, glm::vec2 p);
    // An arc of a circle around `center` from `startDeg` sweeping `sweepDeg` (negative:
    // clockwise); joined to the current point by a line.
    Path& Arc(glm::vec2 center, float radius, float startDeg, float sweepDeg);
    Path& Close();
    bool empty() const { return commands_.empty(); }
    void Clear() { commands_.clear(); }

    struct Polyline {
        std::vector<glm::vec2> points;
        bool closed = false;
    };
    // Every subpath carried through `m` and flattened so that no curve strays more than
    // `tolerance` (in the units after `m`) from its true course.
    std::vector<Polyline> Flatten(const Affine2& m, float tolerance) const;
    // The box around every point and control point (curves lie inside it).
    std::optional<Rect> ControlBounds() const;
    // Equal paths give equal digests (pictures of them are cached under it).
    std::uint64_t Digest() const;

private:
    enum class Op { Move, Line, Quad, Cubic, Arc, Close };
    struct Command {
        Op op;
        glm::vec2 p[3];
        float radius = 0.0f, start = 0.0f, sweep = 0.0f;
    };
    std::vector<Command> commands_;
};

namespace detail {
// Segments for an arc of `sweepDeg` whose radius spans `radius` output units, so that the chord
// strays at most `tolerance` from the curve.
int ArcSegments(float radius, float sweepDeg, float tolerance);
}  // namespace detail

enum class ShapeType { Circle, Ellipse, Rect, RoundedRect, Polygon, Polyline, Sector, Ring, Path };

// One vector shape with an optional fill and an optional stroke. Build with the factories:
//   Shape::Circle({0, 0}, 1.0f, colors::Red).WithStroke(colors::Black, 0.05f)
struct Shape {
    ShapeType type = ShapeType::Circle;
    glm::vec2 center{0.0f};      // circle, ellipse, rectangle centre, sector, ring
    glm::vec2 size{0.0f};        // ellipse radii; rectangle width and height
    float radius = 0.0f;         // circle, sector and ring outer radius; rounded-rect corner radius
    float innerRadius = 0.0f;    // ring
    float startAngle = 90.0f;    // sector and ring, degrees
    float sweepAngle = -360.0f;  // sector and ring, degrees (negative: clockwise)
    std::vector<glm::vec2> points;  // polygon and polyline
    bool closed = true;             // polyline
    eng::Path path;
    std::optional<Color> fill;
    std::optional<Color> stroke;
    StrokeStyle strokeStyle;

    static Shape Circle(glm::vec2 center, float radius, Color fill);
    static Shape Ellipse(glm::vec2 center, glm::vec2 radii, Color fill);
    static Shape Rect(glm::vec2 center, glm::vec2 size, Color fill);
    static Shape RoundedRect(glm::vec2 center, glm::vec2 size, float cornerRadius, Color fill);
    static Shape Polygon(std::vector<glm::vec2> points, Color fill);  // convex or concave
    static Shape Polyline(std::vector<glm::vec2> points, Color stroke, float width,
                          bool closed = false);
    // A pie slice: the radial fill of an image, a clock hand's sweep.
    static Shape Sector(glm::vec2 center, float radius, float startDeg, float sweepDeg, Color fill);
    static Shape Ring(glm::vec2 center, float innerRadius, float outerRadius, Color fill,
                      float startDeg = 90.0f, float sweepDeg = -360.0f);
    static Shape FromPath(eng::Path path, std::optional<Color> fill);

    Shape& WithStroke(Color color, float width, LineJoin join = LineJoin::Miter);
    Shape& WithStrokeStyle(StrokeStyle style);
    Shape& WithoutFill();

    // The box around the shape and its stroke in its local space; null when it draws nothing.
    std::optional<eng::Rect> LocalBounds() const;
};

// A digest of everything that decides how the shapes look (geometry, colours, strokes).
std::uint64_t ShapesDigest(std::span<const Shape> shapes);

}  // namespace eng
