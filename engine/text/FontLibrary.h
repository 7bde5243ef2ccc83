#pragma once
// TrueType faces through SDL2_ttf, and named font chains.
//
// A chain is an ordered list of font files ("NotoSansGeorgian" = Georgian face, then Noto Sans):
// each code point is drawn with the first font of the chain that has its glyph. The Georgian
// faces have no Latin letters or digits, so mixed text falls apart into runs by coverage.
// Bold uses the file's "-Bold" sibling when there is one, otherwise SDL_ttf's synthetic bold.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace eng {

class FontLibrary {
public:
    // Fonts are read from `fontsDir`; the game's chains are defined at once.
    explicit FontLibrary(std::filesystem::path fontsDir);
    FontLibrary();  // FindAssetsDir()/fonts
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The library shared by texts that were not given one; made on first use.
    static std::shared_ptr<FontLibrary> Default();

    static constexpr const char* kDefaultChain = "NotoSansGeorgian";

    const std::filesystem::path& FontsDir() const { return dir_; }

    // The player's text size: every text laid out with this library is drawn this many times
    // its authored size (best fit may still shrink it to its floor). Kept in 1..2.
    void SetTextScale(float scale);
    float TextScale() const { return textScale_; }
    bool Ready() const { return ttfReady_; }

    // `files` are regular-weight file names inside the fonts folder, in order of preference.
    void DefineChain(std::string name, std::vector<std::string> files);
    bool HasChain(std::string_view name) const;
    // The chain's files; an unknown name gives the default chain (and one warning per name).
    const std::vector<std::string>& Chain(std::string_view name) const;

    // Index in `chain` of the first font that has a glyph for `cp`, or -1 when none has.
    int CoveringFont(const std::vector<std::string>& chain, char32_t cp, bool bold);
    bool Provides(const std::string& file, char32_t cp, bool bold);

    // A face of `file` at `pixelSize` (clamped to 1..512), bold and outlined as asked; cached.
    // Null (with one error logged per file) when the file cannot be opened.
    TTF_Font* Face(const std::string& file, int pixelSize, bool bold, int outline = 0);
    size_t OpenFaces() const { return faces_.size(); }

private:
    struct FaceCloser {
        void operator()(TTF_Font* f) const;
    };
    using FacePtr = std::unique_ptr<TTF_Font, FaceCloser>;
    using FaceKey = std::tuple<std::string, int, bool, int>;

    std::filesystem::path dir_;
    bool ttfReady_ = false;
    float textScale_ = 1.0f;
    std::map<std::string, std::vector<std::string>, std::less<>> chains_;
    std::map<FaceKey, FacePtr> faces_;
    std::set<std::string> failed_;  // files that would not open: reported once
    std::unordered_map<std::string, std::unordered_map<char32_t, bool>> coverage_;
    mutable std::set<std::string, std::less<>> warnedChains_;
};

}  // namespace eng
