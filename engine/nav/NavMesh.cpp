/*
 * Keeps walkable polygons flattened to x-z and answers whether points and straight paths stay on
 * them. Adding a polygon rebuilds the boundary list, which the path query combines with polygon
 * corners to cut a path into pieces. Point containment then settles each piece, so both queries
 * rest on the same test and tolerance.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"

namespace eng {
namespace {

float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

bool Near(glm::vec2 a, glm::vec2 b) {
    return std::fabs(a.x - b.x) <= NavMesh::kTolerance &&
           std::fabs(a.y - b.y) <= NavMesh::kTolerance;
}

float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // The clamp keeps the nearest point between a and b; a zero-length segment takes t = 0 and so
    // avoids dividing by zero.
    float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Edge distance is tested first so that border points count; otherwise a ray towards +x flips the
// result at each edge it crosses. Winding does not matter. An empty polygon would wrap size() - 1,
// which AddPolygon rules out.
bool OnPolygon(const std::vector<glm::vec2>& poly, glm::vec2 p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        glm::vec2 a = poly[j];
        glm::vec2 b = poly[i];
        if (DistanceToSegment(p, a, b) <= NavMesh::kTolerance) return true;
        // The half-open height test counts a corner shared by two edges once and excludes a.y ==
        // b.y before the division.
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x)
            inside = !inside;
    }
    return inside;
}

}  // namespace

NavMesh& NavMesh::Active() {
    static NavMesh mesh;
    return mesh;
}

void NavMesh::AddPolygon(std::vector<glm::vec3> vertices) {
    bool finite = std::all_of(vertices.begin(), vertices.end(), [](const glm::vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.z);
    });
    if (vertices.size() < 3 || !finite) {
        Log::Error("NavMesh: a polygon needs at least three finite vertices; ignored");
        return;
    }
    std::vector<glm::vec2> flat;
    flat.reserve(vertices.size());
    for (const glm::vec3& v : vertices) flat.emplace_back(v.x, v.z);
    polygons_.push_back(std::move(flat));
    RebuildBoundary();
}

void NavMesh::Clear() {
    polygons_.clear();
    boundary_.clear();
}

// Compares each edge with those of all other polygons, so the cost grows with the square of the
// edge count on each AddPolygon.
void NavMesh::RebuildBoundary() {
    boundary_.clear();
    for (size_t pi = 0; pi < polygons_.size(); ++pi) {
        const auto& poly = polygons_[pi];
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            glm::vec2 a = poly[j];
            glm::vec2 b = poly[i];
            bool shared = false;
            for (size_t qi = 0; qi < polygons_.size() && !shared; ++qi) {
                if (qi == pi) continue;
                const auto& other = polygons_[qi];
                for (size_t k = 0, l = other.size() - 1; k < other.size(); l = k++) {
                    glm::vec2 c = other[l];
                    glm::vec2 d = other[k];
                    // Both directions are tried because neighbours may be wound either way.
                    if ((Near(a, c) && Near(b, d)) || (Near(a, d) && Near(b, c))) {
                        shared = true;
                        break;
                    }
                }
            }
            if (!shared) boundary_.emplace_back(a, b);
        }
    }
}

bool NavMesh::Contains(glm::vec2 p) const {
    return std::any_of(polygons_.begin(), polygons_.end(),
                       [p](const std::vector<glm::vec2>& poly) { return OnPolygon(poly, p); });
}

bool NavMesh::Raycast(glm::vec3 from, glm::vec3 to) const {
    glm::vec2 a(from.x, from.z);
    glm::vec2 b(to.x, to.z);
    // An empty mesh contains no point, so every path is reported blocked here.
    if (!Contains(a)) return true;
    if (!Contains(b)) return true;
    glm::vec2 d = b - a;
    float len2 = glm::dot(d, d);
    // Both ends are on the mesh by now, so a path this short is clear; returning also keeps len2
    // away from zero below.
    if (len2 <= kTolerance * kTolerance) return false;

    // Split the path where it meets the boundary; between two splits it is wholly inside or wholly
    // outside, so one probe per piece decides. Overlapping polygons and T-joints stay walkable.
    std::vector<float> splits{0.0f, 1.0f};
    for (const Edge& e : boundary_) {
        glm::vec2 ev = e.second - e.first;
        float denom = Cross(d, ev);
        if (std::fabs(denom) <= 1e-12f) continue;  // parallel: its endpoints are added below
        glm::vec2 ap = e.first - a;
        // Solves a + d*t = e.first + ev*u. With a = (0,0), d = (4,0) and an edge from (1,-1) to
        // (1,1), denom is 8, t is 0.25 and u is 0.5.
        float t = Cross(ap, ev) / denom;
        float u = Cross(ap, d) / denom;
        if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f) splits.push_back(t);
    }
    for (const auto& poly : polygons_) {
        for (glm::vec2 v : poly) {
            if (DistanceToSegment(v, a, b) <= kTolerance)
                splits.push_back(std::clamp(glm::dot(v - a, d) / len2, 0.0f, 1.0f));
        }
    }
    std::sort(splits.begin(), splits.end());
    for (size_t i = 1; i < splits.size(); ++i) {
        // Corners and crossings often give the same split twice; such empty pieces need no probe.
        if (splits[i] - splits[i - 1] <= 1e-7f) continue;
        glm::vec2 probe = a + d * (0.5f * (splits[i - 1] + splits[i]));
        if (!Contains(probe)) return true;
    }
    return false;
}

}  // namespace eng
