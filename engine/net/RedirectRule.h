#pragma once
// Which redirects a download may follow: only to the same scheme, host and port as the address
// it was sent to, so a content server cannot hand the game's documents to another host, and an
// https download never continues over http. Shared by every transport (libcurl, the browser's).
#include <string>
#include <string_view>

namespace eng {

// The scheme, host and port of an http(s) address, lower-cased, with the scheme's default port
// filled in ("https://Example.org/x" -> "https://example.org:443"); empty for anything else.
std::string OriginOf(std::string_view url);

// True when a redirect from `from` to `to` (both absolute) may be followed.
bool RedirectAllowed(std::string_view from, std::string_view to);

}  // namespace eng
