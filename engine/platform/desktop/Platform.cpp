/*
 * Gives the desktop's answers to the platform calls: a frame loop paced by vsync or by sleeping,
 * limits for worker threads, and SDL calls for the clipboard and links. The start-up hooks are
 * empty here.
 */
#include "engine/platform/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Time.h"

namespace eng::platform {

unsigned WorkerThreads() {
    // hardware_concurrency may return 0 when the count is unknown, and the clamp lifts that to 1;
    // 16 hardware threads give 4.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

bool CanStartThreads() {
    return true;
}

const char* StoreJournalMode() {
    return "wal";
}

void RunMainLoop(std::function<bool()> frame, bool vsync) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    for (;;) {
        const Uint64 start = SDL_GetPerformanceCounter();
        if (!frame()) return;
        // With vsync the present paces the loop; without it we sleep toward the target rate.
        if (vsync || Time::TargetFrameRate() <= 0) continue;
        // At a target of 50 a frame has 0.02 s: one that spent 0.005 s sleeps 0.015 s, and one
        // that overran goes straight on to the next.
        const double budget = 1.0 / Time::TargetFrameRate();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
        if (spent < budget)
            std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
    }
}

void EngineStarted(Engine&) {}

bool QuitEndsProgram() {
    return true;
}

void FirstFrameDrawn() {}
void StartScreenShown() {}

bool OfferFile(const std::filesystem::path&, const std::string&, std::string*) {
    return true;  // the file is on disk already, where the game says it is
}

bool CopyToClipboard(const std::string& text, std::string* error) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    // The caller may pass null when it needs no reason; on success its text is left untouched.
    if (error) *error = SDL_GetError();
    return false;
}

bool OpenUrl(const std::string& url, std::string* error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    if (error) *error = SDL_GetError();
    return false;
}

}  // namespace eng::platform
