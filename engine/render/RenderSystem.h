#pragma once
// The window, the renderer and the frame's drawing.
//
//   engine.EmplaceSystem<RenderSystem>(RenderOptions{.headless = true});
//
// Windowed: a resizable SDL window titled "Pelko" (F11 toggles desktop fullscreen), an
// accelerated renderer with vsync where the system has one. The logical 540 x 960 screen is
// letterboxed into whatever size the window has (Letterbox.h); world and interface both draw in
// it and input is mapped back to it.
// Headless: the dummy video driver, the software renderer and a 540 x 960 target texture; its
// output is the same on every machine. Without a display (or when no window can be opened) the
// system falls back to headless by itself and says so in the log.
//
// The frame (Render): clear the bars and the logical screen, draw the world renderers and world
// drawables through the main camera, then the screen ones, each pass sorted by (sortingLayer,
// sortingOrder, creation order); present. Drawables are callbacks for parts that draw a tree of
// their own (the interface canvas): AddDrawable(RenderSpace::Screen, layer, order, fn, owner).
//
// PollInput pumps SDL's events into Input (Input.h); closing the window quits the engine.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Color.h"
#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowPlacement.h"

namespace eng {

struct RenderOptions {
    bool headless = false;
    bool windowed = true;  // false: start in desktop fullscreen
    int windowWidth = 0;   // 0: the logical size fitted to the display
    int windowHeight = 0;
    // The place and size remembered from the last launch (its fullscreen flag is not read:
    // `windowed` says that); brought onto a connected display first. Wins over the size above.
    std::optional<WindowPlacement> placement{};
    bool vsync = true;
    // Headless runs that never look at a frame can skip drawing it; screenshots still draw.
    bool drawEveryFrame = true;
    Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};  // the logical screen behind everything
    Color barColor{0.0f, 0.0f, 0.0f, 1.0f};    // the letterbox bars
    // Windowed: a frame of this colour is shown as soon as the window exists, before anything
    // else is loaded, so a launch answers at once; the scene's own frames follow.
    std::optional<Color> splash{};
    std::string title = "Pelko";
    // A frame that would show exactly what the last one showed is not sent or presented (and
    // the loop may sleep, Engine::WaitWhileIdle). Unset: in a window yes, headless no (the
    // headless target is read back and benchmarked frame by frame).
    std::optional<bool> skipStillFrames{};
    // Vector art drawn from texture atlases (ShapeAtlas.h); false tessellates every frame.
    bool atlas = true;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The SDL window and its renderer.
class Window {
public:
    // Never null: when neither a window nor the headless renderer can be made, a window
    // without renderer (hasRenderer() false) stands in and everything draws nothing.
    static std::unique_ptr<Window> Open(const RenderOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether a desktop display is there to open a window on (Linux: $DISPLAY or
    // $WAYLAND_DISPLAY; other systems always have their screen).
    static bool DisplayAvailable();

    SDL_Window* sdlWindow() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    bool hasRenderer() const { return renderer_ != nullptr; }
    bool headless() const { return headless_; }
    bool vsync() const { return vsync_; }
    std::string rendererName() const;

    glm::ivec2 size() const;        // window coordinates (mouse events use these)
    glm::ivec2 outputSize() const;  // renderer pixels (more than size() on high-DPI screens)
    bool fullscreen() const;
    // A window opens hidden; the first drawn frame shows it.
    void Show();
    bool shown() const { return shown_; }
    void SetFullscreen(bool on);
    // Where the window is now, to remember: in full screen, the place it leaves it for.
    std::optional<WindowPlacement> placement() const;
    // The window moved or was resized (RenderSystem's event pump): a windowed place is kept.
    void NoteMoved();

private:
    Window() = default;
    bool OpenHeadless();
    bool OpenWindowed(const RenderOptions& options);
    void Close();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool headless_ = true;
    bool vsync_ = false;
    bool videoInit_ = false;
    bool shown_ = false;
    std::optional<WindowPlacement> windowed_;  // the last place out of full screen
    // Full screen made by hand (no window manager): borderless, at the display's bounds.
    bool byHand_ = false;
    void FullscreenByHand(bool on);
};

class RenderSystem : public System {
public:
    explicit RenderSystem(RenderOptions options = {});
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* Current() { return current_; }

    const RenderOptions& options() const { return options_; }
    bool headless() const { return window_->headless(); }
    bool hasRenderer() const { return window_->hasRenderer(); }
    Window& window() { return *window_; }
    SDL_Renderer* sdlRenderer() const { return window_->sdlRenderer(); }
    TextureCache& textures() { return *textures_; }
    // Null when vector art is tessellated every frame.
    ShapeAtlas* atlas() { return useAtlas_ ? atlas_.get() : nullptr; }
    void SetUseAtlas(bool on) { useAtlas_ = on && atlas_; }
    // A texture from pixels (text, generated art); the surface stays the caller's.
    std::shared_ptr<Texture> CreateTexture(SDL_Surface* surface) {
        return textures_->FromSurface(surface);
    }

    Color clearColor() const { return options_.clearColor; }
    void SetClearColor(Color c) { options_.clearColor = c; }

    // Window pixels <-> logical pixels (y up), for input and for placing native overlays.
    Letterbox letterbox() const;
    glm::vec2 WindowToLogical(glm::vec2 window) const {
        return letterbox().WindowToLogical(window);
    }
    glm::vec2 LogicalToWindow(glm::vec2 logical) const {
        return letterbox().LogicalToWindow(logical);
    }
    void ToggleFullscreen();

    // Callbacks drawn among the renderers of their space, sorted the same way. A drawable with
    // an owner is dropped once the owner's token expires (a destroyed object draws no more).
    using DrawCallback = std::function<void(DrawList&)>;
    std::uint64_t AddDrawable(RenderSpace space, int sortingLayer, int sortingOrder,
                              DrawCallback draw, std::weak_ptr<void> owner = {});
    void RemoveDrawable(std::uint64_t id);
    size_t drawableCount() const { return drawables_.size(); }

    // System.
    void PollInput() override;
    void Render() override;
    double IdleSeconds() const override;
    bool WaitForInput(double seconds) override;
    // One event as PollInput would handle it (window keys, then Input).
    void HandleEvent(const SDL_Event& e);

    // Draws the current frame into the logical 540 x 960 target and reads it back (RGBA32);
    // null without a renderer. With a window size, the frame as a window of that size shows it,
    // letterbox bars included.
    SurfacePtr RenderToSurface();
    SurfacePtr RenderToSurface(int windowWidth, int windowHeight);
    // The same frame as a PNG; false (and an error in the log) when it cannot be written.
    bool Screenshot(const std::filesystem::path& path);
    bool Screenshot(const std::filesystem::path& path, int windowWidth, int windowHeight);

    struct FrameStats {
        int drawn = 0;   // renderers and drawables drawn
        int culled = 0;  // world renderers out of the camera's view
        std::uint64_t triangles = 0;
        std::uint64_t drawCalls = 0;
        bool presented = false;  // false: it showed nothing new and was not sent
    };
    const FrameStats& lastFrame() const { return stats_; }
    // Frames sent to the screen (or the headless target) and frames dropped as unchanged.
    std::uint64_t framesPresented() const { return framesPresented_; }
    std::uint64_t framesSkipped() const { return framesSkipped_; }
    // The next frame is drawn whatever it shows (the window was exposed, resized...).
    void RequestRedraw() { redraw_ = true; }

private:
    struct Drawable {
        std::uint64_t id;
        RenderSpace space;
        int layer, order;
        std::uint64_t serial;
        DrawCallback draw;
        std::weak_ptr<void> owner;
        bool owned;
    };
    void DrawFrame(SDL_Texture* target, glm::ivec2 outputSize);
    // Draws every pass into the draw list's recording; returns the frame's digest.
    std::uint64_t RecordFrame(glm::ivec2 outputSize);
    void SubmitFrame(SDL_Texture* target, glm::ivec2 outputSize);
    double FramePeriod() const;
    // Clears the bars and fills the logical screen with `screen`; returns the screen's area.
    SDL_Rect ClearFrame(Letterbox lb, Color screen);
    void PresentSplash(Color color);
    void Present();  // shows the window with its first frame
    void DrawPass(RenderSpace space, const Camera* camera);
    SDL_Texture* Target();

    RenderOptions options_;
    Engine* engine_;
    std::unique_ptr<Window> window_;
    std::shared_ptr<char> life_;  // textures check it before freeing themselves
    std::unique_ptr<TextureCache> textures_;
    SDL_Texture* target_ = nullptr;
    std::unique_ptr<ShapeAtlas> atlas_;
    bool useAtlas_ = false;
    DrawList dl_;
    std::vector<Drawable> drawables_;
    std::uint64_t nextDrawable_ = 0;
    FrameStats stats_;
    bool warnedNoCamera_ = false;
    bool software_ = false;
    bool sceneFrameShown_ = false;
    bool framePresented_ = false;
    bool skipStill_ = false;
    bool redraw_ = true;
    bool hasDigest_ = false;
    std::uint64_t lastDigest_ = 0;
    int stillFrames_ = 0;  // frames in a row that showed nothing new
    std::uint64_t framesPresented_ = 0;
    std::uint64_t framesSkipped_ = 0;
    RenderSystem* previous_ = nullptr;
    static inline RenderSystem* current_ = nullptr;
};

}  // namespace eng
