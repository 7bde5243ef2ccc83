#pragma once
// A picture in the element's rectangle: a texture (PNG, or SVG rasterised at the rectangle's
// size), a vector drawing of the game's own, or with neither a coloured, optionally rounded,
// rectangle. `color` tints it. Partial fills show a share of it: horizontally, vertically or as
// a clock sweep from the top (radial).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Color.h"
#include "engine/ui/UiElement.h"

namespace eng {

class Texture;

// What an image shows. Compared by identity of its parts, so swapping pictures is cheap.
struct UiSprite {
    std::string name;                  // for logs and tests
    std::shared_ptr<Texture> texture;  // drawn when set
    std::filesystem::path file;        // loaded (once) on first draw when there is no texture
    std::function<void(DrawList&, const Rect&)> draw;  // a vector icon in the given rectangle

    bool empty() const { return !texture && file.empty() && !draw; }
    bool operator==(const UiSprite& o) const;
};

class UiImage : public UiElement {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    enum class FillOrigin { Left, Right, Bottom, Top };

    bool preserveAspect = false;
    float radius = 0.0f;  // corners of the plain rectangle
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    // Horizontal fills grow from Left or Right, vertical ones from Bottom or Top.
    FillOrigin fillOrigin = FillOrigin::Left;
    // Where a radial sweep starts, and its direction.
    FillOrigin radialOrigin = FillOrigin::Top;
    bool fillClockwise = true;

    void SetSprite(std::shared_ptr<Texture> texture);
    void SetSprite(UiSprite sprite);
    // A picture file: PNG (or any format SDL_image reads) or SVG (rasterised at the drawn size).
    void SetSpriteFile(const std::filesystem::path& file);
    // A vector drawing in the element's rectangle instead of a texture.
    void SetDrawer(std::function<void(DrawList&, const Rect&)> draw);
    const UiSprite& sprite() const { return sprite_; }
    void SetFillAmount(float amount);

    float cornerRadius() const override { return radius; }
    void Draw(DrawList& dl, const Rect& local) override;

    // The rectangle the picture takes inside `local` (preserveAspect shrinks it).
    Rect PictureRect(const Rect& local) const;

private:
    const Texture* Resolve(const Rect& local, float pixelScale);

    UiSprite sprite_;
    std::shared_ptr<Texture> loaded_;  // from sprite_.file
    std::filesystem::path loadedFile_;
    int loadedW_ = 0, loadedH_ = 0;
    bool loadFailed_ = false;
};

}  // namespace eng
