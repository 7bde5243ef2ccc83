#pragma once
// The root of an interface tree: lays it out, draws it and takes part in pointer routing.
//
//   auto* canvas = UiCanvas::Create(scene, "Menu");          // with its UiRaycaster
//   auto* panel = CreateUi<UiPanel>(canvas->gameObject(), "Box");
//
// Once a frame, just before drawing (or at the end of a frame that draws nothing), each active
// descendant's rectangle is computed from its RectTransform and the object's Transform is set
// to its pivot point, so world positions are logical pixels. Input is routed over that layout,
// what the player sees; a frame with input to route lays out again first (see UiEventSystem).
// The canvas registers one screen-space drawable with the render system (when there is one) at
// (sortingLayer, sortingOrder); several canvases stack by those. Inside, the active subtree is
// drawn in hierarchy order, children over parents; inactive objects and disabled widgets are
// skipped. Without a render system everything but the drawing still works.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/render/Affine2.h"
#include "engine/render/Camera.h"

namespace eng {

class DrawList;
class RenderSystem;
class Scene;
class UiRaycaster;

class UiCanvas : public Component {
public:
    UiCanvas();
    ~UiCanvas() override;

    int sortingLayer = 0;
    int sortingOrder = 0;
    // The camera this canvas belongs to, for code that turns its points into the world and
    // back; a screen canvas is drawn the same with or without one.
    Handle<Camera> worldCamera;
    // Escape when no back button of this canvas is visible (see UiEventSystem).
    Event<> onBack;

    // A new root object with a canvas and its raycaster.
    static UiCanvas* Create(Scene& scene, std::string name, int sortingOrder = 0);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

    // Lays the whole tree out now (rectangles and Transforms).
    void LayoutNow();
    // The frame (Time::FrameCount) of the last layout; -1 before the first.
    long laidOutFrame() const { return laidOutFrame_; }
    // The frame of the last DrawNow; -1 before the first.
    long drawnFrame() const { return drawnFrame_; }
    // Draws the tree into `dl` (what the registered drawable does); lays it out first.
    void DrawNow(DrawList& dl);

    // Drawn and hit-tested: enabled on an active object.
    bool drawn() const { return isActiveAndEnabled(); }
    UiRaycaster* raycaster() const;
    std::uint64_t serial() const { return serial_; }

    // Every live canvas, in creation order.
    static const std::vector<UiCanvas*>& All();
    // The drawn canvases, the one drawn last (on top) first.
    static std::vector<UiCanvas*> TopmostFirst();
    // Whether `a` is drawn over `b`.
    static bool Above(const UiCanvas& a, const UiCanvas& b);

    // Makes sure the render system draws this canvas at its present sorting values.
    void SyncDrawable();

private:
    std::uint64_t serial_;
    long laidOutFrame_ = -1;
    long drawnFrame_ = -1;
    RenderSystem* renderSystem_ = nullptr;
    std::uint64_t drawableId_ = 0;
    int registeredLayer_ = 0;
    int registeredOrder_ = 0;
};

}  // namespace eng
