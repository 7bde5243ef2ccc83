/*
 * Turns a string into spans of text that share a colour, size and weight. ParseText makes one pass
 * over the decoded code points, with a stack for colours, another for sizes and a counter for
 * bold, so a closing tag brings back the enclosing style. ParseColor and ParseSize return nothing
 * for a malformed value, and that is what leaves such a tag in the text as written.
 */
#include "engine/text/RichText.h"

#include <algorithm>
#include <cctype>

#include "engine/text/Utf8.h"

namespace eng {
namespace {

// Counts the code points between the angle brackets, so a stray '<' with a distant '>' stays text.
constexpr size_t kMaxTagLength = 32;

int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

std::optional<glm::vec4> ParseColor(std::u32string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.empty() || v[0] != '#') return std::nullopt;
    v.remove_prefix(1);
    // Both accepted lengths are even, so reading v[i + 1] below stays in range. With 6 digits the
    // alpha keeps its preset 1.
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); i += 2) {
        int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "ff8000" gives 255, 128 and 0, stored as 1.0, about 0.502 and 0.0.
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return glm::vec4{c[0], c[1], c[2], c[3]};
}

// "N" pixels or "N%"; whole numbers only.
std::optional<float> ParseSize(std::u32string_view v, float current, int baseSize) {
    bool percent = !v.empty() && v.back() == '%';
    if (percent) v.remove_suffix(1);
    // Four digits at most keep n within 9999, so it cannot overflow.
    if (v.empty() || v.size() > 4) return std::nullopt;
    int n = 0;
    for (char32_t c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<int>(c - '0');
    }
    if (n <= 0) return std::nullopt;
    // A percentage builds on the enclosing size: 150% inside 200% gives 3.0. Pixels ignore it: 36
    // with a base size of 24 gives 1.5.
    float scale = percent ? current * static_cast<float>(n) / 100.0f
                          : static_cast<float>(n) / static_cast<float>(std::max(baseSize, 1));
    return std::clamp(scale, 0.05f, 20.0f);
}

}  // namespace

std::vector<TextSpan> ParseText(std::string_view text, bool rich, int baseSize) {
    std::vector<char32_t> cps = utf8::Decode(text);
    std::vector<TextSpan> spans;
    // Plain text yields one span even when empty, while rich text made of nothing but tags yields
    // none.
    if (!rich) {
        spans.push_back(
            TextSpan{std::u32string(cps.begin(), cps.end()), std::nullopt, 1.0f, false});
        return spans;
    }
    std::vector<glm::vec4> colors;
    std::vector<float> sizes;
    int boldDepth = 0;
    TextSpan cur;
    // Emits the collected text in the style it was written in, then loads the style for what
    // follows. Tags call it on both sides of their change: the first call closes the old span, the
    // second picks up the new stacks.
    auto flush = [&] {
        if (!cur.text.empty()) spans.push_back(cur);
        cur.text.clear();
        cur.color = colors.empty() ? std::nullopt : std::optional<glm::vec4>(colors.back());
        cur.sizeScale = sizes.empty() ? 1.0f : sizes.back();
        cur.bold = boldDepth > 0;
    };
    const std::u32string_view all(cps.data(), cps.size());
    size_t i = 0;
    while (i < all.size()) {
        if (all[i] != '<') {
            cur.text.push_back(all[i++]);
            continue;
        }
        size_t close = all.find('>', i + 1);
        bool known = false;
        if (close != std::u32string_view::npos && close - i - 1 <= kMaxTagLength) {
            std::u32string_view body = all.substr(i + 1, close - i - 1);
            auto eq = body.find('=');
            std::u32string_view name = body.substr(0, eq);
            std::u32string_view value =
                eq == std::u32string_view::npos ? std::u32string_view{} : body.substr(eq + 1);
            float current = sizes.empty() ? 1.0f : sizes.back();
            if (body == U"b") {
                known = true, flush(), ++boldDepth, flush();
            } else if (body == U"/b") {
                known = true, flush(), boldDepth = std::max(0, boldDepth - 1), flush();
            } else if (body == U"/color") {
                known = true, flush();
                if (!colors.empty()) colors.pop_back();
                flush();
            } else if (body == U"/size") {
                known = true, flush();
                if (!sizes.empty()) sizes.pop_back();
                flush();
            } else if (name == U"color" && eq != std::u32string_view::npos) {
                if (auto c = ParseColor(value))
                    known = true, flush(), colors.push_back(*c), flush();
            } else if (name == U"size" && eq != std::u32string_view::npos) {
                if (auto s = ParseSize(value, current, baseSize))
                    known = true, flush(), sizes.push_back(*s), flush();
            }
        }
        if (known) {
            i = close + 1;
        } else {
            // Just the '<' is consumed, so scanning resumes right after it: in "<<b>" the first
            // bracket is shown and <b> still works.
            cur.text.push_back(all[i++]);  // shown as written
        }
    }
    flush();
    return spans;
}

}  // namespace eng
