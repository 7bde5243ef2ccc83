#pragma once
// UTF-8 decoding that never fails: every invalid byte becomes U+FFFD.
#include <string>
#include <string_view>
#include <vector>

namespace eng::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Overlong forms, surrogates, values above U+10FFFF and truncated sequences are invalid; each
// byte that cannot start or continue a valid sequence gives one U+FFFD.
std::vector<char32_t> Decode(std::string_view text);
void Append(std::string& out, char32_t cp);
std::string Encode(const std::u32string_view cps);

}  // namespace eng::utf8
