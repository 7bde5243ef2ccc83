#include "engine/services/Shell.h"

#include <SDL.h>

namespace eng::shell {

bool CopyToClipboard(const std::string& text, std::string* error) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    if (error) *error = SDL_GetError();
    return false;
}

bool OpenUrl(const std::string& url, std::string* error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    if (error) *error = SDL_GetError();
    return false;
}

bool OfferFile(const std::filesystem::path&, const std::string&, std::string*) {
    return true;  // the file is on disk already, where the game says it is
}

void FirstFrameDrawn() {}
void StartScreenShown() {}

}  // namespace eng::shell
