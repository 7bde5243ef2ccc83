/*
 * Confirms a share to the player and saves a picture of the share card. Prepare records what is
 * being shared, then the share service's onShared callback opens the panel, fills the card from
 * that record and starts a routine that captures the card from the rendered frame. Prepare must
 * therefore run before the share, or the card shows the previous kind and amount. The path text
 * and lastCard_ stay empty until the PNG has been written.
 */
#include "game/meta/ShareConfirmation.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/loc/Localization.h"
#include "engine/services/Shell.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/ServiceRegistry.h"

namespace pelko {
namespace {

// Callers pass a short sign or an empty string as the fallback for a phrase that the localization
// lacks.
std::string Phrase(const char* name, const char* fallback) {
    eng::Localization* loc = eng::Localization::Current();
    return loc && loc->HasPhrase(name) ? loc->Translation(name) : std::string(fallback);
}

// The card's file as the confirmation names it: the home folder as "~".
std::string FormatCardPath(const std::filesystem::path& file) {
    std::string s = file.string();
    // An unset or empty HOME leaves the path in full; with HOME at /home/me,
    // /home/me/Pictures/a.png becomes ~/Pictures/a.png.
    if (const char* home = std::getenv("HOME"); home && *home && s.starts_with(home))
        s = "~" + s.substr(std::string(home).size());
    return s;
}

}  // namespace

std::filesystem::path PicturesDir() {
    const char* home = std::getenv("HOME");
    // Expands a leading $HOME, the form used in user-dirs.dirs: $HOME/Images becomes
    // /home/me/Images. Other values pass through unchanged.
    auto expand = [home](std::string v) -> std::filesystem::path {
        if (v.starts_with("$HOME")) return std::string(home ? home : "") + v.substr(5);
        return v;
    };
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env) return expand(env);
    std::filesystem::path config;
    // The configuration folder follows the XDG convention, with ~/.config as the default; without
    // either variable the file lookup is skipped.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (home)
        config = std::filesystem::path(home) / ".config";
    if (!config.empty()) {
        // A file that cannot be opened yields no lines, so the search falls through to the default
        // below.
        std::ifstream in(config / "user-dirs.dirs");
        std::string line;
        while (std::getline(in, line)) {
            if (!line.starts_with("XDG_PICTURES_DIR=")) continue;
            // 17 is the length of the key with its equals sign; the value after it normally stands
            // in double quotes, which are removed next.
            std::string v = line.substr(17);
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            if (!v.empty()) return expand(v);
        }
    }
    if (home) return std::filesystem::path(home) / "Pictures";
    return {};
}

void ShareConfirmation::Start() {
    auto* reg = eng::services::ServiceRegistry::Current();
    if (!reg || !reg->share) return;
    eng::Handle<ShareConfirmation> self = this;
    // The service has one onShared slot, so the component started last receives the shares.
    reg->share->onShared = [self](const eng::services::SharedItem& item) {
        if (self) self->OnShared(item);
    };
}

void ShareConfirmation::Prepare(Kind kind, std::int64_t amount) {
    kind_ = kind;
    amount_ = amount;
}

void ShareConfirmation::OnShared(const eng::services::SharedItem& item) {
    if (panel) panel->SetActive(true);
    if (messageText)
        messageText->SetText(item.copied ? Phrase("ShareCopied", "OK")
                                         : Phrase("ShareClipboardFailed", "!"));
    if (cardNumberText) cardNumberText->SetText(std::to_string(amount_));
    if (cardCaptionText)
        cardCaptionText->SetText(kind_ == Kind::Score ? Phrase("ShareCardScore", "")
                                                      : Phrase("ShareCardBalance", ""));
    // Path and last card are cleared now, so a failed write cannot leave those of the previous
    // share on show.
    if (pathText) pathText->SetText("");
    lastCard_.clear();
    if (writeCard) StartRoutine(WriteCard(), "ShareCard");
}

eng::Routine ShareConfirmation::WriteCard() {
    // One frame for the card to be laid out in its new text.
    co_await eng::WaitForEndOfFrame{};
    eng::RenderSystem* render = eng::RenderSystem::Current();
    if (!render || !render->hasRenderer() || !card) {
        eng::Log::Warning("share: no renderer for the share card");
        co_return;
    }
    eng::Rect r = card->rect();
    // The card is cut out of a full rendered frame, so its rectangle is used directly as pixel
    // coordinates in that frame.
    eng::SurfacePtr frame = render->RenderToSurface();
    if (!frame) co_return;
    SDL_Rect src{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                 static_cast<int>(r.h)};
    SDL_Rect bounds{0, 0, frame->w, frame->h};
    SDL_Rect clip{};
    // Keeps the part of the card that lies inside the frame: x = -10 with width 200 becomes x = 0
    // with width 190. No overlap ends the routine without a file.
    if (!SDL_IntersectRect(&src, &bounds, &clip)) co_return;
    eng::SurfacePtr out(
        SDL_CreateRGBSurfaceWithFormat(0, clip.w, clip.h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!out) co_return;
    // Without blending the blit copies the pixels with their alpha as they are, instead of mixing
    // them into the empty target.
    SDL_SetSurfaceBlendMode(frame.get(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(frame.get(), &clip, out.get(), nullptr);
    std::filesystem::path folder = cardFolder.empty() ? PicturesDir() : cardFolder;
    if (folder.empty()) co_return;
    std::error_code ec;
    // The error code keeps this call from throwing; a folder that could not be made shows up as a
    // failed save below.
    std::filesystem::create_directories(folder, ec);
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "pelko-share-%Y%m%d-%H%M%S.png", &tm);
    std::filesystem::path file = folder / name;
    // IMG_SavePNG returns 0 on success, so lastCard_ and the path text are set after this check.
    if (IMG_SavePNG(out.get(), file.string().c_str()) != 0) {
        eng::Log::Warning("share: cannot write the share card to " + file.string());
        co_return;
    }
    lastCard_ = file;
    eng::Log::Info("share: card written to " + file.string());
    // Where the file is out of the player's reach (a browser page), it is handed over.
    if (std::string why; !eng::shell::OfferFile(file, "image/png", &why))
        eng::Log::Warning("share: the card could not be offered: " + why);
    // A failed offer is logged and the path is still shown, because the file itself exists by now.
    if (pathText) pathText->SetText(FormatCardPath(file));
}

}  // namespace pelko
