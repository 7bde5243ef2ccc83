#pragma once
// Texts of the online side: names from the network made safe to show, the share texts.
#include <cstdint>
#include <string>

namespace pelko {

// A name from the network as plain text: invisible and control characters dropped, at most
// `maxCodepoints` characters, and, for a rich-text field, every '<' kept from opening a tag.
std::string DisplayName(const std::string& name, bool forRichText, std::size_t maxCodepoints = 24);

// "{0}" in `format` replaced by `value`.
std::string FormatPhrase(const std::string& format, const std::string& value);

// The score share: the page address, a line break, then the bragging sentence.
std::string ScoreShareText(const std::string& pageAddress, std::int64_t score);
// The balance share's subject.
std::string BalanceShareText(std::int64_t balance);

}  // namespace pelko
