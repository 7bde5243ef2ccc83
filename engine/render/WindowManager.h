#pragma once
// Whether a window manager looks after the desktop's windows. Desktop full screen is a request
// to it; on a bare X server (a kiosk, a test display) nobody answers, SDL believes the window
// fills the screen while it keeps its old size, and the frame comes out cropped. Without one
// the window is sized to the screen by hand.
#include <SDL_video.h>

namespace eng {

bool WindowManagerRunning(SDL_Window* window);

}  // namespace eng
