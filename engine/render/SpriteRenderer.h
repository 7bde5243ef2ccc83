#pragma once
// A textured rectangle: PNG or SVG art through the texture cache, tinted, flipped, sized in world
// units around a pivot.
//
//   auto* s = obj->AddComponent<SpriteRenderer>();
//   s->Load("assets/sign.png");          // or LoadSvg(path, 256, 0)
//   s->size = {2.0f, 1.0f};              // world units; zero: texture pixels / pixelsPerUnit
//   s->color = WithAlpha(colors::White, 0.5f);
//
// The bounds come from `size` (or the texture) even when no texture could be made, so
// visibility tests work the same in a headless run without a renderer.
#include <filesystem>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/render/Color.h"
#include "engine/render/Renderer2D.h"

namespace eng {

class Texture;

class SpriteRenderer : public Renderer2D {
public:
    std::shared_ptr<Texture> sprite;
    Color color{1.0f};  // tint; alpha is the opacity
    bool flipX = false;
    bool flipY = false;
    glm::vec2 size{0.0f};
    float pixelsPerUnit = 100.0f;
    glm::vec2 pivot{0.5f, 0.5f};          // fractions of the size, from the bottom-left
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // part of the texture shown (v down the image)

    // Through the current render system's cache; false (and a log line) when it cannot.
    bool Load(const std::filesystem::path& path);
    bool LoadSvg(const std::filesystem::path& path, int pixelWidth, int pixelHeight);

    float opacity() const { return color.a; }
    void SetOpacity(float a) { color.a = a; }
    // The drawn size in local units: `size`, else the texture's pixels / pixelsPerUnit.
    glm::vec2 drawSize() const;

    void Draw(DrawList& dl) override;
    std::optional<Rect> LocalBounds() const override;
};

}  // namespace eng
