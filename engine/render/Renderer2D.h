#pragma once
// Everything the render system draws is a Renderer2D component (sprites, shape sets, and later
// text, widgets and rigs), or a drawable callback registered with the render system.
//
// A renderer is drawn when it is enabled on an active object. Order: world-space renderers first
// (through the main camera), then screen-space ones; within each pass by sortingLayer, then
// sortingOrder, then creation order (the older one below).
//
// Draw(dl) is called with the draw list's transform set to the object's local space: for a
// world renderer "local -> logical pixels through the camera", for a screen renderer "local ->
// logical pixels" with the object's Transform read in logical pixels (origin bottom-left, y up).
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Affine2.h"

namespace eng {

class Camera;
class DrawList;

enum class RenderSpace { World, Screen };

namespace detail {
std::uint64_t NextRenderSerial();
}

class Renderer2D : public Component {
public:
    Renderer2D();
    ~Renderer2D() override;

    int sortingLayer = 0;
    int sortingOrder = 0;
    RenderSpace renderSpace = RenderSpace::World;

    virtual RenderSpace space() const { return renderSpace; }
    virtual void Draw(DrawList& dl) = 0;
    // The box around what this draws, in its object's local space; null when nothing is drawn.
    virtual std::optional<Rect> LocalBounds() const = 0;

    // The world box around what is drawn (flat, at the object's z); empty size at the object's
    // position when nothing is drawn.
    Bounds bounds() const;
    // Whether the bounds lie at least partly inside the camera's view (and between its planes).
    bool IsVisibleFrom(const Camera& camera) const;
    // Visible from any enabled camera of the scene, computed now; false while disabled or
    // inactive. Screen-space renderers count as visible while they are drawn.
    bool isVisible() const;

    std::uint64_t creationSerial() const { return serial_; }

    // Every live renderer, in creation order (engine side).
    static const std::vector<Renderer2D*>& All();

private:
    Bounds WorldBounds(const std::optional<Rect>& local) const;

    std::uint64_t serial_;
};

}  // namespace eng
