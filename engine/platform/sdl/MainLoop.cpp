/*
 * Runs the desktop's frame loop until the frame returns false, and provides its waits: a short
 * timed delay before a due step, and an idle wait handed to the engine.
 */
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"

namespace eng::platform {

void RunMainLoop(std::function<bool()> frame, bool vsync) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    for (;;) {
        // Taken before the frame so that its work counts against the budget: at 100 frames a
        // second, 4 ms of work leaves a 6 ms sleep.
        const Uint64 start = SDL_GetPerformanceCounter();
        if (!frame()) return;
        // With vsync the present paces the loop; without it we sleep toward the target rate.
        if (vsync || Time::TargetFrameRate() <= 0) continue;
        const double budget = 1.0 / Time::TargetFrameRate();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
        if (spent < budget)
            std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
    }
}

void EngineStarted(Engine&) {}

void WaitForStep(double seconds) {
    // Capped at 100 ms a call and cut to whole milliseconds: 0.25 s asks for 100, 0.0167 s for 16.
    // The test keeps negative values out of the unsigned conversion.
    if (seconds > 0) SDL_Delay(static_cast<Uint32>(std::min(seconds, 0.1) * 1000.0));
}

bool QuitEndsProgram() {
    return true;
}

bool RemembersWindow() {
    return true;
}

void WaitWhileIdle(Engine& engine) {
    engine.WaitWhileIdle();
}

}  // namespace eng::platform
