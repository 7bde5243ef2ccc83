#pragma once
// The walkable area as a set of simple polygons in the x-z plane (world y is ignored). Edges that
// two polygons share are interior; every other edge bounds the walkable area.
#include <cstddef>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {

class NavMesh {
public:
    // Endpoints closer than this count as the same point; points this close to an edge count as
    // on it.
    static constexpr float kTolerance = 1e-4f;

    // Fewer than three vertices or a non-finite coordinate: logged and ignored.
    void AddPolygon(std::vector<glm::vec3> vertices);
    void Clear();

    // True when the straight path is blocked, as a navigation ray cast reports a hit: `from` is
    // off the mesh, or the segment leaves the walkable area before it reaches `to`.
    bool Raycast(glm::vec3 from, glm::vec3 to) const;

    // On the walkable area, edges included.
    bool Contains(glm::vec3 point) const { return Contains(glm::vec2(point.x, point.z)); }

    size_t PolygonCount() const { return polygons_.size(); }
    size_t BoundaryEdgeCount() const { return boundary_.size(); }

    // The mesh of the running scene.
    static NavMesh& Active();

private:
    using Edge = std::pair<glm::vec2, glm::vec2>;
    bool Contains(glm::vec2 p) const;
    void RebuildBoundary();

    std::vector<std::vector<glm::vec2>> polygons_;
    std::vector<Edge> boundary_;
};

}  // namespace eng
