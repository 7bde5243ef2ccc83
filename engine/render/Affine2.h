#pragma once
// A 2D affine transform (rotation, scale, shear and translation) and the rectangle and bounds
// types the renderer works with.
//
//   x' = a*x + c*y + tx
//   y' = b*x + d*y + ty
//
// Composition reads like matrices: (P * Q).Apply(v) == P.Apply(Q.Apply(v)). Angles are in
// degrees, counter-clockwise when y points up.
#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {

struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static Affine2 Identity() { return {}; }
    static Affine2 Translate(glm::vec2 t) { return {1.0f, 0.0f, 0.0f, 1.0f, t.x, t.y}; }
    static Affine2 Scale(glm::vec2 s) { return {s.x, 0.0f, 0.0f, s.y, 0.0f, 0.0f}; }
    static Affine2 Rotate(float degrees) {
        float r = glm::radians(degrees);
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0.0f, 0.0f};
    }
    // Scale, then rotate, then translate: the usual local-to-parent matrix of a bone or node.
    static Affine2 TRS(glm::vec2 t, float degrees, glm::vec2 s) {
        return Translate(t) * Rotate(degrees) * Scale(s);
    }
    // The plane z = 0 of a 3D matrix: where its local x/y axes and origin land, z dropped.
    static Affine2 FromMatrix(const glm::mat4& m) {
        return {m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]};
    }

    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    glm::vec2 Apply(glm::vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    glm::vec2 ApplyVector(glm::vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float Determinant() const { return a * d - b * c; }
    // The largest stretch of a unit length: how many target units one local unit may span.
    float MaxScale() const { return std::max(std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)); }
    // Identity when not invertible.
    Affine2 Inverse() const {
        float det = Determinant();
        if (std::abs(det) < 1e-12f) return {};
        float id = 1.0f / det;
        Affine2 r{d * id, -b * id, -c * id, a * id, 0.0f, 0.0f};
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
};

// An axis-aligned rectangle: `x, y` its minimum corner (bottom-left when y points up).
struct Rect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;

    static Rect FromCenter(glm::vec2 center, glm::vec2 size) {
        return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
    }
    static Rect FromMinMax(glm::vec2 mn, glm::vec2 mx) {
        return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    }
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + w, y + h}; }
    glm::vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    glm::vec2 Size() const { return {w, h}; }
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    // Touching edges do not count as overlap.
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    bool operator==(const Rect&) const = default;
};

// The axis-aligned box around a renderer in world space; flat (size.z 0) for 2D drawables.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};

    glm::vec3 extents() const { return size * 0.5f; }
    glm::vec3 min() const { return center - size * 0.5f; }
    glm::vec3 max() const { return center + size * 0.5f; }
    Rect rect() const { return Rect{min().x, min().y, size.x, size.y}; }
    bool Contains(const glm::vec3& p) const {
        glm::vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z &&
               p.z <= hi.z;
    }
};

// The bounds of a local rectangle carried through `m`.
inline Rect TransformRect(const Affine2& m, const Rect& r) {
    glm::vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}),
                      m.Apply({r.x + r.w, r.y + r.h}), m.Apply({r.x, r.y + r.h})};
    glm::vec2 lo = p[0], hi = p[0];
    for (const auto& q : p) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    return Rect::FromMinMax(lo, hi);
}

}  // namespace eng
