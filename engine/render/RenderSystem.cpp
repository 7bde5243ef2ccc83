/*
 * Opens an SDL window, or a hidden dummy one when no display can be used, and draws the world and
 * the interface into it. Each Render records a frame into the draw list, takes a digest of it and
 * submits it when the digest differs from the last one shown or a redraw is forced. PollInput
 * passes SDL events on to Input and marks the window for redrawing when its contents may be lost.
 * The counters of still and presented frames then tell IdleSeconds and WaitForInput how long the
 * loop may sleep. Textures, atlas and target belong to the window's renderer, so they are released
 * before the window.
 */
#include "engine/render/RenderSystem.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/ProcessClock.h"
#include "engine/nav/CameraBasis.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/WindowManager.h"

namespace eng {

// ---- Window ----

bool Window::DisplayAvailable() {
#if defined(__linux__) && !defined(__ANDROID__)
    // A variable that is set but empty counts as missing, so DISPLAY="" leads to the headless
    // path.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// Tries a real window first and falls back to the dummy one. The result is never null, but its
// renderer is when both attempts fail, so callers check sdlRenderer() before drawing.
std::unique_ptr<Window> Window::Open(const RenderOptions& options) {
    std::unique_ptr<Window> w(new Window());
    bool headless = options.headless;
    if (!headless && !DisplayAvailable()) {
        Log::Warning("Render: no display found; drawing headless (dummy video, software renderer)");
        headless = true;
    }
    if (!headless) {
        if (w->OpenWindowed(options)) {
            // A full-screen window on a device with bars or a cut-out: the display's usable
            // part is what the interface may count on.
            SDL_Rect usable;
            int x = 0, y = 0;
            SDL_GetWindowPosition(w->window_, &x, &y);
            // Window units, not output pixels: the usable bounds and the window position are in
            // the same units, so the letterbox has to be too.
            glm::ivec2 s = w->size();
            int display = SDL_GetWindowDisplayIndex(w->window_);
            // A safe area given on the command line wins.
            const Rect full{0.0f, 0.0f, kLogicalWidth, kLogicalHeight};
            const Rect now = Screen::safeArea();
            // Exact float comparison works here because the default safe area is built from the
            // same constants; any call that changed it shows up as a difference.
            const bool untouched =
                now.x == full.x && now.y == full.y && now.w == full.w && now.h == full.h;
            // Usable bounds come in desktop coordinates, so the window's position is subtracted:
            // with the window at x = 1920 and the usable part starting at x = 1920, the rectangle
            // starts at 0 in the window.
            if (untouched && w->fullscreen() && display >= 0 &&
                SDL_GetDisplayUsableBounds(display, &usable) == 0)
                Screen::SetSafeArea(Screen::SafeAreaWithin(
                    Letterbox::Fit(static_cast<float>(s.x), static_cast<float>(s.y)),
                    Rect{static_cast<float>(usable.x - x), static_cast<float>(usable.y - y),
                         static_cast<float>(usable.w), static_cast<float>(usable.h)}));
            return w;
        }
        Log::Warning(std::string("Render: cannot open a window (") + SDL_GetError() +
                     "); drawing headless (dummy video, software renderer)");
        // Undoes whatever the failed attempt had already made, including the video subsystem;
        // otherwise the dummy driver could not be chosen by the next init. The error text is read
        // before this, as closing may change it.
        w->Close();
    }
    if (!w->OpenHeadless()) {
        Log::Error(std::string("Render: no renderer at all, nothing will be drawn: ") +
                   SDL_GetError());
        w->Close();
    }
    return w;
}

// On failure the members keep what was made so far, and the caller's Close releases it.
bool Window::OpenHeadless() {
    headless_ = true;
    // The user's own SDL_VIDEODRIVER must not win over the dummy driver here.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C still ends a test run
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The driver is chosen during the init call, so the override is needed just for that moment
    // and is lifted whether or not it succeeded.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!ok) return false;
    // Set right after the init succeeds, so that Close balances it even if the window or renderer
    // then fails.
    videoInit_ = true;
    window_ = SDL_CreateWindow("Pelko", 0, 0, kLogicalWidth, kLogicalHeight, SDL_WINDOW_HIDDEN);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    return renderer_ != nullptr;
}

// Returns false at the first step that cannot be done, leaving the cleanup to Open. A saved
// placement takes precedence over the size in the options, once it has been fitted to the
// connected displays.
bool Window::OpenWindowed(const RenderOptions& o) {
    headless_ = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoInit_ = true;
    int w = o.windowWidth, h = o.windowHeight;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (o.placement)
        if (auto p = ClampToDisplays(*o.placement, ConnectedDisplays())) {
            x = p->x;
            y = p->y;
            w = p->width;
            h = p->height;
            windowed_ = *p;
            // The remembered place describes the window outside full screen; placement() sets the
            // flag itself on the copy it returns.
            windowed_->fullscreen = false;
        }
    // No usable size was given. With 800 usable pixels in height the scale is 0.9 * 800 / 960 =
    // 0.75, giving 405 x 720; with 1200 it would be 1.125 and is held at 1, giving 540 x 960.
    if (w <= 0 || h <= 0) {
        // The logical screen at up to 1:1, shrunk to fit the desktop with room for the frame.
        float scale = 1.0f;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
            scale = std::min(1.0f, 0.9f * usable.h / kLogicalHeight);
        w = static_cast<int>(std::lround(kLogicalWidth * scale));
        h = static_cast<int>(std::lround(kLogicalHeight * scale));
    }
    // Hidden until the first frame is drawn: SDL may make the window again for the renderer,
    // which would flash an empty one on screen.
    std::uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(o.title.c_str(), x, y, w, h, flags);
    if (!window_) return false;
    // Must come before SetFullscreen: NoteMoved ignores a full-screen window, and there would be
    // no place to return to.
    if (!windowed_) NoteMoved();
    // Full screen once the window exists (still hidden): the window manager maps it so.
    if (!o.windowed) SetFullscreen(true);
    std::uint32_t rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (o.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    if (!renderer_) {
        Log::Warning(std::string("Render: no accelerated renderer (") + SDL_GetError() +
                     "); using the software one");
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer_) return false;
    SDL_RendererInfo info;
    // Taken from the renderer that was really made, since the driver may not grant the vsync that
    // was asked for.
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return true;
}

// Present calls this for each frame it shows; after the first time it returns at once.
void Window::Show() {
    if (shown_ || headless_ || !window_) return;
    SDL_ShowWindow(window_);
    shown_ = true;
    // An X server places a window as it maps it: full screen by hand is placed again after.
    if (byHand_) FullscreenByHand(true);
}

// The renderer goes before the window it draws to. Clearing the pointers and the flag makes a
// second call harmless, which happens when Open closes a failed attempt and the destructor runs
// later.
void Window::Close() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInit_ = false;
}

Window::~Window() {
    Close();
}

std::string Window::rendererName() const {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) return info.name;
    return "none";
}

// Size in window units, the ones SDL uses for pointer positions. Headless windows report the
// logical size.
glm::ivec2 Window::size() const {
    if (headless_ || !window_) return {kLogicalWidth, kLogicalHeight};
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

// Size in real pixels, for drawing. On a high-density display it can exceed size(): a 540 x 960
// window at double density has 1080 x 1920 here.
glm::ivec2 Window::outputSize() const {
    if (headless_ || !renderer_) return {kLogicalWidth, kLogicalHeight};
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return size();
    return {w, h};
}

// The desktop full-screen flag is made of more than one bit, one of them shared with SDL's other
// full-screen mode, so the whole mask is compared instead of testing for non-zero.
bool Window::fullscreen() const {
    return window_ && (byHand_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                                      SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::SetFullscreen(bool on) {
    if (!window_ || headless_ || on == fullscreen()) return;
    // A window made full screen by hand must also leave by hand: SDL does not know it is full
    // screen and would have nothing to undo.
    if (byHand_ || (on && !WindowManagerRunning(window_))) {
        FullscreenByHand(on);
        return;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("Render: cannot change fullscreen: ") + SDL_GetError());
}

void Window::FullscreenByHand(bool on) {
    if (on) {
        SDL_Rect bounds;
        // SDL returns -1 when it cannot tell the display; the first one is used then.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        if (SDL_GetDisplayBounds(display, &bounds) != 0) return;
        // The order matters: once byHand_ is set, fullscreen() is true and NoteMoved would return
        // without saving. Show calls this method again with byHand_ already set, which keeps the
        // saved place.
        if (!byHand_) NoteMoved();  // the place to come back to (once: not the full one)
        byHand_ = true;
        // No window manager draws borders: the window only has to cover the display.
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        return;
    }
    // Cleared first, so that the move and resize events that follow are recorded as normal ones
    // again.
    byHand_ = false;
    if (windowed_) {
        SDL_SetWindowSize(window_, windowed_->width, windowed_->height);
        SDL_SetWindowPosition(window_, windowed_->x, windowed_->y);
    }
}

// What to save so that a later OpenWindowed can restore it. In full screen it is the last normal
// place with the flag set, so that leaving full screen next time still has somewhere to go.
// Headless windows have none.
std::optional<WindowPlacement> Window::placement() const {
    if (!window_ || headless_) return std::nullopt;
    WindowPlacement p;
    if (fullscreen()) {
        if (windowed_) p = *windowed_;
        p.fullscreen = true;
        return p;
    }
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    return p;
}

// Runs on move, resize and show events, and just before the window goes full screen. Full-screen,
// maximised and minimised states leave the remembered place as it was.
void Window::NoteMoved() {
    if (!window_ || headless_ || fullscreen()) return;
    // A maximised window is remembered at its normal place, which SDL does not tell: keep the
    // last normal one.
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    WindowPlacement p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    windowed_ = p;
}

// ---- RenderSystem ----

RenderSystem::RenderSystem(RenderOptions options)
    : options_(std::move(options)),
      engine_(Engine::Current()),
      window_(Window::Open(options_)),
      life_(std::make_shared<char>(0)),
      textures_(std::make_unique<TextureCache>(window_->sdlRenderer(), life_)),
      atlas_(window_->sdlRenderer() ? std::make_unique<ShapeAtlas>(window_->sdlRenderer(), life_)
                                    : nullptr),
      useAtlas_(options_.atlas && atlas_),
      dl_(window_->sdlRenderer(), Affine2{}, glm::vec2(kLogicalWidth, kLogicalHeight)),
      previous_(current_) {
    // The former current system was kept in previous_ by the initialiser list; the destructor puts
    // it back, so nested systems must end in reverse order.
    current_ = this;
    // Unless the options decide, still frames are skipped in a window and drawn in a headless run.
    skipStill_ = options_.skipStillFrames.value_or(!window_->headless());
    if (SDL_Renderer* r = sdlRenderer()) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        // The software rasteriser snaps vertices to whole pixels: a two-pixel ramp survives it.
        software_ = window_->rendererName() == "software";
        dl_.SetFringe(software_ ? 1.0f : 0.5f);
        IMG_Init(IMG_INIT_PNG);
        Log::Info("Render: " + window_->rendererName() + (headless() ? " (headless)" : "") +
                  (window_->vsync() ? ", vsync" : ""));
        if (options_.splash && !headless()) PresentSplash(*options_.splash);
    }
    // Nav code turns screen-plane input into world directions with the main camera's axes.
    SetMainCameraBasisSource([]() {
        // Looks up the main camera at each call, so a change of camera needs no new registration.
        // Without one the default basis is returned.
        CameraBasis basis;
        if (Camera* c = Camera::main()) {
            basis.forward = c->transform().Forward();
            basis.right = c->transform().Right();
        }
        return basis;
    });
    // Input's state is static and outlives a render system; keys held under an earlier one must
    // not carry over.
    Input::Reset();
    // Pads work in a window and headless alike (a headless run has no focused window to wait
    // for); the browser's come through the same API.
    Input::StartGamepads(headless());
}

// The order counts: textures, atlas and target are released while the renderer still exists, then
// life_ expires, and the window goes last. The camera source is removed early so that nothing asks
// for a basis through it afterwards.
RenderSystem::~RenderSystem() {
    Input::StopGamepads();
    if (!headless() && framesPresented_ + framesSkipped_ > 0)
        Log::Info("Render: " + std::to_string(framesPresented_) + " frames presented, " +
                  std::to_string(framesSkipped_) + " unchanged ones skipped");
    SetMainCameraBasisSource({});
    textures_->Clear();
    dl_.Clear();
    dl_.SetAtlas(nullptr);
    if (atlas_) atlas_->Clear();
    if (target_) SDL_DestroyTexture(target_);
    target_ = nullptr;
    life_.reset();  // textures still held elsewhere now read as empty
    window_.reset();
    if (current_ == this) current_ = previous_;
}

// Built from window units because it maps event positions; the drawing side fits its own letterbox
// to the output pixels.
Letterbox RenderSystem::letterbox() const {
    glm::ivec2 s = window_->size();
    return Letterbox::Fit(static_cast<float>(s.x), static_cast<float>(s.y));
}

void RenderSystem::ToggleFullscreen() {
    window_->SetFullscreen(!window_->fullscreen());
}

std::uint64_t RenderSystem::AddDrawable(RenderSpace space, int layer, int order, DrawCallback draw,
                                        std::weak_ptr<void> owner) {
    // An owner given (even one already gone) ties the drawable to it; none means "until removed".
    std::weak_ptr<void> none;
    // owner_before compares control blocks, not whether the object is alive. An empty pointer is
    // equivalent to `none` in both directions, while an expired one still has its block and
    // differs, so RecordFrame will drop it.
    bool owned = owner.owner_before(none) || none.owner_before(owner);
    // Incremented before use, so each drawable gets a fresh id; the caller keeps it for
    // RemoveDrawable.
    std::uint64_t id = ++nextDrawable_;
    drawables_.push_back({id, space, layer, order, detail::NextRenderSerial(), std::move(draw),
                          std::move(owner), owned});
    return id;
}

// An id that is unknown or already removed changes nothing.
void RenderSystem::RemoveDrawable(std::uint64_t id) {
    std::erase_if(drawables_, [id](const Drawable& d) { return d.id == id; });
}

// Setting redraw_ makes the next Render submit its frame even when the digest is unchanged, since
// an equal digest says nothing about what the window still shows.
void RenderSystem::HandleEvent(const SDL_Event& e) {
    // Exposed, resized, restored: what the window shows may be gone.
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) redraw_ = true;
    if (e.type == SDL_WINDOWEVENT) switch (e.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                redraw_ = true;
                break;
            default:
                break;
        }
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_MOVED ||
         e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_SHOWN))
        window_->NoteMoved();
    // Auto-repeat is ignored, or holding F11 would flip the mode over and over. The event still
    // goes on to Input, with a letterbox computed after the switch.
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
    Input::HandleEvent(e, letterbox());
}

void RenderSystem::PollInput() {
    // Comes before the window check, so that presses of the last frame are forgotten even when
    // there is no window to poll.
    Input::BeginFrame();
    if (!window_->sdlWindow()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    if (Input::quitRequested() && engine_) engine_->Quit();
}

// Made on first use and kept until the destructor. After a failure the pointer stays null and the
// next call tries again.
SDL_Texture* RenderSystem::Target() {
    if (!target_ && sdlRenderer()) {
        target_ = SDL_CreateTexture(sdlRenderer(), SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_TARGET, kLogicalWidth, kLogicalHeight);
        if (!target_) Log::Error(std::string("Render: no target texture: ") + SDL_GetError());
    }
    return target_;
}

// Records, compares, then submits and presents. A headless run draws into the target texture
// instead of the window, and does so just when the options ask for each frame; otherwise pictures
// come from RenderToSurface on request.
void RenderSystem::Render() {
    if (!sdlRenderer()) return;
    if (headless() && !options_.drawEveryFrame) return;
    const glm::ivec2 out =
        headless() ? glm::ivec2(kLogicalWidth, kLogicalHeight) : window_->outputSize();
    SDL_Texture* target = nullptr;
    if (headless() && !(target = Target())) return;
    const std::uint64_t digest = RecordFrame(out);
    // hasDigest_ guards the first frame, when lastDigest_ means nothing yet. On a skip,
    // stats_.presented stays false as RecordFrame left it, which tells WaitForInput that the
    // display did not pace this frame.
    if (skipStill_ && !redraw_ && hasDigest_ && digest == lastDigest_) {
        dl_.DiscardRecording();
        ++framesSkipped_;
        ++stillFrames_;
        return;
    }
    redraw_ = false;
    hasDigest_ = true;
    lastDigest_ = digest;
    stillFrames_ = 0;
    SubmitFrame(target, out);
    ++framesPresented_;
    stats_.presented = true;
    if (headless()) {
        // Nothing presents a headless frame, and SDL only batches commands until a present or
        // a read: without a flush frames would pile up in its queue, undrawn.
        SDL_RenderFlush(sdlRenderer());
        return;
    }
    Present();
    if (!sceneFrameShown_) {
        sceneFrameShown_ = true;
        // Logged just when a splash was asked for: without one, the first frame reported by
        // Present is already the scene.
        if (long ms = MsSinceProcessStart(); ms >= 0 && options_.splash)
            Log::Info("Render: first scene frame shown " + std::to_string(ms) + " ms after start");
    }
}

// Seconds per refresh of the window's display, for example 1/144 at 144 Hz. SDL reports a rate of
// 0 when it is unknown; 60 Hz is assumed then.
double RenderSystem::FramePeriod() const {
    SDL_DisplayMode mode;
    int display = window_->sdlWindow() ? SDL_GetWindowDisplayIndex(window_->sdlWindow()) : -1;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
}

// Zero means the loop should go on at once. The result says nothing about timers or animation, it
// just reports that drawing has no reason to wake up.
double RenderSystem::IdleSeconds() const {
    // Two still frames in a row before sleeping: one may just be a pause between moves.
    if (!skipStill_ || redraw_ || stillFrames_ < 2) return 0.0;
    return kNoDeadline;
}

// Returns false when there is no window to wait on, so the caller has to pace itself in another
// way.
bool RenderSystem::WaitForInput(double seconds) {
    if (!window_->sdlWindow()) return false;
    // A presented frame was paced by the display already; a dropped one waits out its frame
    // all the same, or a loop with nothing to show would spin.
    if (!stats_.presented) seconds = std::max(seconds, FramePeriod());
    if (seconds <= 0.0) return true;
    // The cap comes before the conversion, so a very large wait cannot overflow the int; the
    // longest sleep is 10000 ms. Fractions are cut: 1/60 s becomes 16 ms.
    const int ms = static_cast<int>(std::min(seconds, 10.0) * 1000.0);
    // With a null event pointer SDL leaves the event in the queue, so the next PollInput still
    // receives it.
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
    return true;
}

// Fills the logical screen with one colour, with the usual bars around it, so the window has
// something to show before the scene is ready.
void RenderSystem::PresentSplash(Color color) {
    glm::ivec2 out = window_->outputSize();
    ClearFrame(Letterbox::Fit(static_cast<float>(out.x), static_cast<float>(out.y)), color);
    Present();
}

void RenderSystem::Present() {
    // The window stays hidden until there is something drawn to present; Show does nothing on
    // later frames.
    window_->Show();
    SDL_RenderPresent(sdlRenderer());
    // Counted once the frame is out: the renderer may only draw it when it is presented.
    if (!framePresented_) {
        framePresented_ = true;
        if (long ms = MsSinceProcessStart(); ms >= 0)
            Log::Info("Render: first frame shown " + std::to_string(ms) + " ms after start");
    }
}

SDL_Rect RenderSystem::ClearFrame(Letterbox lb, Color c) {
    SDL_Renderer* r = sdlRenderer();
    // A clip left by earlier drawing would cut the fill below.
    SDL_RenderSetClipRect(r, nullptr);
    // Without blending the colours replace what is there, alpha included; a translucent clear
    // colour would otherwise mix with the bars. Blending is switched back on at the end, as the
    // constructor set it.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    const Color& bar = options_.barColor;
    SDL_SetRenderDrawColor(r, ToByte(bar.r), ToByte(bar.g), ToByte(bar.b), ToByte(bar.a));
    SDL_RenderClear(r);
    Rect a = lb.area;
    // Both edges are rounded and the width is their difference. For x = 10.4 and w = 20.4 the
    // edges are 10 and 31, so the width is 21; rounding w alone would give 20 and leave a gap at
    // the right.
    int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    int x1 = static_cast<int>(std::lround(a.x + a.w)),
        y1 = static_cast<int>(std::lround(a.y + a.h));
    SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
    SDL_SetRenderDrawColor(r, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderFillRect(r, &area);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return area;
}

// Draws without the digest check, for pictures that must be made whether or not anything changed.
void RenderSystem::DrawFrame(SDL_Texture* target, glm::ivec2 out) {
    RecordFrame(out);
    SubmitFrame(target, out);
}

namespace {
// Has to round exactly as ClearFrame does, so that the area handed to the draw list matches the
// one filled with the clear colour.
SDL_Rect ScreenArea(const Letterbox& lb) {
    Rect a = lb.area;
    int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    int x1 = static_cast<int>(std::lround(a.x + a.w)),
        y1 = static_cast<int>(std::lround(a.y + a.h));
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

// Puts the frame into the draw list without presenting it and returns a digest of what would be
// shown. Must be followed by SubmitFrame or DiscardRecording.
std::uint64_t RenderSystem::RecordFrame(glm::ivec2 out) {
    Letterbox lb = Letterbox::Fit(static_cast<float>(out.x), static_cast<float>(out.y));
    const SDL_Rect area = ScreenArea(lb);

    // Done before the passes, so a callback whose owner has gone by now is not run.
    std::erase_if(drawables_, [](const Drawable& d) { return d.owned && d.owner.expired(); });
    // Also resets `presented`, which Render sets again once the frame is submitted.
    stats_ = {};
    // The draw list counts on from frame to frame; the difference at the end is this frame's
    // share.
    std::uint64_t tris0 = dl_.trianglesSubmitted();
    dl_.SetFringe(software_ ? 1.0f : 0.5f);
    dl_.SetAntiAlias(true);
    if (useAtlas_) atlas_->BeginFrame();
    // One batch per page where each draw call costs (GPUs); software rasterises solid colour
    // quicker untextured.
    dl_.SetAtlas(useAtlas_ ? atlas_.get() : nullptr, !software_, software_);
    dl_.SetOpaqueRuns(software_);
    dl_.BeginRecording();
    dl_.Reset(lb.LogicalToWindowTransform(), glm::vec2(out),
              Rect{static_cast<float>(area.x), static_cast<float>(area.y),
                   static_cast<float>(area.w), static_cast<float>(area.h)});

    Camera* cam = Camera::main();
    if (cam) {
        // Re-arms the warning, so it appears once for each stretch without a camera instead of on
        // each frame.
        warnedNoCamera_ = false;
        DrawPass(RenderSpace::World, cam);
    } else if (!warnedNoCamera_) {
        warnedNoCamera_ = true;
        Log::Warning("Render: no camera; the world is not drawn");
    }
    // Drawn after the world, so the interface lies on top whatever the layers used in either pass.
    DrawPass(RenderSpace::Screen, nullptr);
    dl_.Flush();
    stats_.triangles = dl_.trianglesSubmitted() - tris0;

    std::uint64_t digest = dl_.RecordedDigest();
    // The multiplication makes the order count, so swapping two values changes the digest.
    auto mix = [&digest](std::uint64_t v) { digest = (digest ^ v) * 1099511628211ull; };
    // Size and colours are used by SubmitFrame outside the recording. Left out, a changed clear
    // colour over an unchanged scene would be skipped as a still frame.
    mix(static_cast<std::uint64_t>(out.x) << 32 | static_cast<std::uint32_t>(out.y));
    for (const Color& c : {options_.clearColor, options_.barColor})
        mix(static_cast<std::uint64_t>(ToByte(c.r)) << 24 | ToByte(c.g) << 16 | ToByte(c.b) << 8 |
            ToByte(c.a));
    return digest;
}

// A null target means the window. The frame is cleared before the recording is played, and the
// target stays set afterwards, which RenderToSurface relies on being able to read.
void RenderSystem::SubmitFrame(SDL_Texture* target, glm::ivec2 out) {
    SDL_Renderer* r = sdlRenderer();
    SDL_SetRenderTarget(r, target);
    ClearFrame(Letterbox::Fit(static_cast<float>(out.x), static_cast<float>(out.y)),
               options_.clearColor);
    std::uint64_t calls0 = dl_.drawCalls();
    dl_.Submit();
    SDL_RenderSetClipRect(r, nullptr);
    stats_.drawCalls = dl_.drawCalls() - calls0;
}

// Collects the renderers and drawables of one space, sorts them together and draws them back to
// front. The camera is null for the screen pass, which turns off culling and leaves coordinates in
// logical pixels.
void RenderSystem::DrawPass(RenderSpace space, const Camera* camera) {
    struct Item {
        int layer, order;
        std::uint64_t serial;
        Renderer2D* renderer;
        const Drawable* drawable;
    };
    std::vector<Item> items;
    Scene* scene = engine_ ? &engine_->GetScene() : nullptr;
    for (Renderer2D* rd : Renderer2D::All()) {
        if (rd->space() != space || !rd->isActiveAndEnabled()) continue;
        // Renderer2D::All() is not limited to one scene, so those outside the engine's scene are
        // passed over.
        if (scene && &rd->scene() != scene) continue;
        if (camera && !rd->IsVisibleFrom(*camera)) {
            ++stats_.culled;
            continue;
        }
        items.push_back({rd->sortingLayer, rd->sortingOrder, rd->creationSerial(), rd, nullptr});
    }
    for (const Drawable& d : drawables_)
        if (d.space == space) items.push_back({d.layer, d.order, d.serial, nullptr, &d});
    // Layer decides first, then order, then serial: layer 0, order 9 is drawn before layer 1,
    // order 0. The serial gives ties a fixed order, which std::sort alone does not; without it,
    // equal items could swap and change the digest.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.serial < b.serial;
    });

    glm::mat4 view = camera ? camera->WorldToScreenMatrix() : glm::mat4(1.0f);
    // A drawable may add or remove drawables; the list is copied before anything runs.
    std::vector<DrawCallback> callbacks;
    // Item::drawable points into drawables_ and may dangle as soon as a callback changes that
    // list. The loop below therefore uses callbacks[i] and must not follow the pointer.
    for (const Item& it : items)
        callbacks.push_back(it.drawable ? it.drawable->draw : DrawCallback{});
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        // Drops any state the previous drawable left behind, even one that threw half way.
        dl_.RestoreBase();
        try {
            if (it.renderer) {
                dl_.SetTransform(
                    Affine2::FromMatrix(view * it.renderer->transform().LocalToWorld()));
                it.renderer->Draw(dl_);
            } else if (callbacks[i]) {
                dl_.SetTransform(Affine2::FromMatrix(view));
                callbacks[i](dl_);
            }
            ++stats_.drawn;
        } catch (const std::exception& e) {
            // A drawable that throws is logged and left out of the `drawn` count, and the rest of
            // the frame goes on.
            Log::Error(std::string("Render: a drawable failed: ") + e.what());
        }
    }
    dl_.RestoreBase();
}

SurfacePtr RenderSystem::RenderToSurface() {
    return RenderToSurface(kLogicalWidth, kLogicalHeight);
}

// Returns null on a bad size, a missing renderer or a failed read. The logical size reuses the
// shared target texture; another size gets a temporary one that is destroyed before returning.
SurfacePtr RenderSystem::RenderToSurface(int width, int height) {
    SDL_Renderer* r = sdlRenderer();
    if (!r) return nullptr;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Log::Error("Render: bad frame size " + std::to_string(width) + "x" +
                   std::to_string(height));
        return nullptr;
    }
    bool logical = width == kLogicalWidth && height == kLogicalHeight;
    SDL_Texture* t = logical ? Target()
                             : SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) return nullptr;
    // A picture joins the atlas on its second frame: a frame drawn on its own is drawn twice,
    // so it shows what the game's frames show.
    if (useAtlas_) {
        RecordFrame({width, height});
        dl_.DiscardRecording();
    }
    DrawFrame(t, {width, height});
    SDL_SetRenderTarget(r, t);
    // The surface and the read use the same pixel format, so the bytes go straight into its rows,
    // with its pitch as the row length.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    bool ok =
        s && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    // Drawing goes back to the window before the temporary texture is destroyed, and on the
    // failure path as well.
    SDL_SetRenderTarget(r, nullptr);
    if (!logical) SDL_DestroyTexture(t);
    if (!ok) {
        Log::Error(std::string("Render: cannot read the frame back: ") + SDL_GetError());
        return nullptr;
    }
    return s;
}

bool RenderSystem::Screenshot(const std::filesystem::path& path) {
    return Screenshot(path, kLogicalWidth, kLogicalHeight);
}

// Draws a fresh frame at the given size instead of copying the window, so it works headless too.
// False means that drawing or writing failed, with the reason logged.
bool RenderSystem::Screenshot(const std::filesystem::path& path, int width, int height) {
    SurfacePtr s = RenderToSurface(width, height);
    if (!s) {
        Log::Error("Screenshot: no frame to write to '" + path.string() + "'");
        return false;
    }
    if (IMG_SavePNG(s.get(), path.string().c_str()) != 0) {
        Log::Error("Screenshot: cannot write '" + path.string() + "': " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace eng
