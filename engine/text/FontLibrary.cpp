/*
 * Opens SDL_ttf faces on demand and answers which font of a chain can draw a code point. Opened
 * faces, failed paths and glyph coverage are all cached for the life of the library, so repeated
 * questions cost a lookup. Coverage questions go through Face as well and may open a font.
 */
#include "engine/text/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/text/AssetsDir.h"

namespace eng {

void FontLibrary::FaceCloser::operator()(TTF_Font* f) const {
    if (f) TTF_CloseFont(f);
}

FontLibrary::FontLibrary() : FontLibrary(FindAssetsDir() / "fonts") {}

FontLibrary::FontLibrary(std::filesystem::path fontsDir) : dir_(std::move(fontsDir)) {
    // TTF_Init counts its callers, so several libraries may live at once.
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) Log::Error(std::string("Text: cannot start SDL_ttf: ") + TTF_GetError());
    DefineChain("NotoSansGeorgian", {"NotoSansGeorgian-Regular.ttf", "NotoSans-Regular.ttf"});
    DefineChain("NotoSerifGeorgian", {"NotoSerifGeorgian-Regular.ttf", "NotoSans-Regular.ttf"});
    DefineChain("NotoSans", {"NotoSans-Regular.ttf"});
}

FontLibrary::~FontLibrary() {
    // Faces must be closed while SDL_ttf is still running; left to the member destructors, they
    // would close after TTF_Quit.
    faces_.clear();
    if (ttfReady_) TTF_Quit();
}

std::shared_ptr<FontLibrary> FontLibrary::Default() {
    static std::shared_ptr<FontLibrary> library = std::make_shared<FontLibrary>();
    return library;
}

void FontLibrary::SetTextScale(float scale) {
    // NaN would pass through clamp unchanged, so non-finite values fall back to 1.
    textScale_ = std::isfinite(scale) ? std::clamp(scale, 1.0f, 2.0f) : 1.0f;
}

void FontLibrary::DefineChain(std::string name, std::vector<std::string> files) {
    chains_[std::move(name)] = std::move(files);
}

bool FontLibrary::HasChain(std::string_view name) const {
    return chains_.find(name) != chains_.end();
}

const std::vector<std::string>& FontLibrary::Chain(std::string_view name) const {
    if (auto it = chains_.find(name); it != chains_.end()) return it->second;
    // insert reports true only for a name not seen before, which keeps the warning to one per
    // name.
    if (warnedChains_.insert(std::string(name)).second)
        Log::Warning("Text: unknown font \"" + std::string(name) + "\", using " + kDefaultChain);
    if (auto it = chains_.find(kDefaultChain); it != chains_.end()) return it->second;
    static const std::vector<std::string> none;
    return none;
}

static std::string BoldSibling(const std::string& file) {
    auto pos = file.rfind("-Regular");
    if (pos == std::string::npos) return {};
    // "-Regular" has 8 characters: "NotoSans-Regular.ttf" becomes "NotoSans-Bold.ttf".
    return file.substr(0, pos) + "-Bold" + file.substr(pos + 8);
}

TTF_Font* FontLibrary::Face(const std::string& file, int pixelSize, bool bold, int outline) {
    if (!ttfReady_) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 512);
    outline = std::clamp(outline, 0, 64);
    // The key is made after clamping, so sizes 600 and 512 share one face.
    FaceKey key{file, pixelSize, bold, outline};
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();

    std::string path = (dir_ / file).string();
    bool synthetic = false;
    if (bold) {
        std::string sibling = BoldSibling(file);
        std::error_code ec;
        if (!sibling.empty() && std::filesystem::exists(dir_ / sibling, ec))
            path = (dir_ / sibling).string();
        else
            synthetic = true;
    }
    // Failure is remembered by the resolved path, so a broken bold file does not block the regular
    // one, while a path that failed once is not retried at another size.
    if (failed_.count(path)) return nullptr;
    // SDL_ttf sizes at 72 dpi, so point sizes are pixel sizes.
    TTF_Font* raw = TTF_OpenFont(path.c_str(), pixelSize);
    if (!raw) {
        failed_.insert(path);
        Log::Error("Text: cannot open font " + path + ": " + TTF_GetError());
        return nullptr;
    }
    if (synthetic) TTF_SetFontStyle(raw, TTF_STYLE_BOLD);
    if (outline > 0) TTF_SetFontOutline(raw, outline);
    TTF_SetFontHinting(raw, TTF_HINTING_LIGHT);
    auto& slot = faces_[key];
    // The cache owns the face; callers get a borrowed pointer that is valid as long as the library
    // lives and must not close it.
    slot.reset(raw);
    return raw;
}

bool FontLibrary::Provides(const std::string& file, char32_t cp, bool bold) {
    auto& table = coverage_[bold ? file + "#b" : file];
    if (auto it = table.find(cp); it != table.end()) return it->second;
    // Coverage does not depend on the size: probe with one small face.
    TTF_Font* face = Face(file, 16, bold);
    // A face that cannot be opened counts as covering nothing, and that answer is cached too.
    bool has = face && TTF_GlyphIsProvided32(face, static_cast<Uint32>(cp)) != 0;
    table.emplace(cp, has);
    return has;
}

int FontLibrary::CoveringFont(const std::vector<std::string>& chain, char32_t cp, bool bold) {
    for (size_t i = 0; i < chain.size(); ++i)
        if (Provides(chain[i], cp, bold)) return static_cast<int>(i);
    return -1;
}

}  // namespace eng
