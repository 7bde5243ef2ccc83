#pragma once
// The rich-text subset: <color=#rrggbb[aa]>, <size=N> (pixels) or <size=N%>, <b>. Tags nest;
// an unknown or malformed tag is shown literally; an unmatched closing tag is dropped and a tag
// left open runs to the end. Plain text is never looked at for tags.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace eng {

struct TextSpan {
    std::u32string text;
    std::optional<glm::vec4> color;  // none: the text's own colour
    float sizeScale = 1.0f;          // relative to the text's size, so best fit scales it too
    bool bold = false;
};

// Decodes `text` (invalid UTF-8 becomes U+FFFD) and, when `rich`, reads its tags.
// `baseSize` turns absolute <size=N> into a scale.
std::vector<TextSpan> ParseText(std::string_view text, bool rich, int baseSize);

}  // namespace eng
