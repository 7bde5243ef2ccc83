#pragma once
// A TextBlock drawn by the render system, in screen space (logical pixels, the default) or in
// the world (`pixelsPerUnit` text pixels per world unit).
//
//   auto* t = obj->AddComponent<TextRenderer>();
//   t->text().SetText("ქულა: 120");
//   t->text().MutableStyle().hAlign = TextHAlign::Center;
//   t->text().SetBox(400, 80);
//
// The object's position is the box's pivot (`pivot`, fractions of the box from its
// bottom-left). The box is the block's box, or the laid-out text's size along an axis where the
// box has none. Runs are rasterised through the render system's texture cache, again only when
// the text's pixels change.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/Renderer2D.h"
#include "engine/text/TextBlock.h"
#include "engine/text/TextTextures.h"

namespace eng {

class Texture;
class TextureCache;

class TextRenderer : public Renderer2D {
public:
    explicit TextRenderer(std::shared_ptr<FontLibrary> fonts = nullptr);
    ~TextRenderer() override;

    TextBlock& text() { return block_; }
    const TextBlock& text() const { return block_; }

    glm::vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 1.0f;
    float opacity = 1.0f;

    // The box in text pixels (see above).
    glm::vec2 BoxSize() const;

    void Draw(DrawList& dl) override;
    std::optional<Rect> LocalBounds() const override;

private:
    mutable TextBlock block_;
    TextTextures textures_;
};

}  // namespace eng
