// A blank SDL2 window with a renderer, as the game opens one: the floor for the game's memory in
// a window, and for the time to its first frame. It shows the window with its first presented
// frame (as the game does), says when that was, presents empty frames and prints its resident
// memory after the given seconds. With --print-fps it says once a second how many frames it
// presented, in the words the game uses (bench/window-cpu.sh reads them).
//   pelko_blank_window [seconds=5] [--print-fps]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/ProcessClock.h"

namespace {

long RssKb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const bool printFps = argc > 2 && std::string(argv[2]) == "--print-fps";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "pelko_blank_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Blank", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                        SDL_RENDERER_TARGETTEXTURE)
               : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "pelko_blank_window: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 start = SDL_GetTicks64();
    bool quit = false;
    bool shown = false;
    Uint64 reportStart = SDL_GetTicks64();
    long frames = 0;
    while (!quit && SDL_GetTicks64() - start < static_cast<Uint64>(seconds * 1000.0)) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (!shown) SDL_ShowWindow(window);  // in the game's order: shown, then presented
        SDL_RenderPresent(renderer);
        ++frames;
        if (printFps && SDL_GetTicks64() - reportStart >= 1000) {
            const double s = static_cast<double>(SDL_GetTicks64() - reportStart) / 1000.0;
            std::printf("fps: %.1f presented\n", static_cast<double>(frames) / s);
            std::fflush(stdout);
            frames = 0;
            reportStart = SDL_GetTicks64();
        }
        if (!shown) {  // counted, as the game counts, once the frame is out
            shown = true;
            std::printf("blank window: first frame shown %ld ms after start\n",
                        eng::MsSinceProcessStart());
            std::fflush(stdout);
        }
        SDL_Delay(1);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("blank window (%s renderer): VmRSS %ld kB after %.1f s\n",
                info.name ? info.name : "?", RssKb(), seconds);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
