#pragma once
// The parts of HttpClient that are the same whatever carries the bytes (libcurl on the desktop,
// the browser's fetch on the web): address rules, file:// reads, header checks.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/net/Http.h"

namespace eng::http_detail {

bool IEquals(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view s);
// RFC 3986: scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) followed by ':'.
bool HasScheme(std::string_view url);
// http, https and file, in any case.
bool AllowedScheme(std::string_view scheme);
bool IsFileScheme(std::string_view url);
std::string OverLimit(std::size_t limit);
// Resolves `input` when it is a file address, or relative to a file:// base. Returns false when
// the transport must resolve it; otherwise true, with the address in *out or the reason in *why.
bool ResolveFileAddress(const std::string& input, const std::string& base, std::string* out,
                        std::string* why);
// Reads a resolved file:// address into the request: body, or the reason it failed.
void ReadFileAddress(HttpRequest& request, std::size_t limit);
// Marks the request as a network error (not yet done).
void Fail(HttpRequest& request, std::string error);
// A header line must not smuggle another header or a request line.
bool SafeHeaderPart(std::string_view s);
// A request header a transport may send: a name without a colon, neither part breaking a line.
bool HeaderAllowed(std::string_view name, std::string_view value);

}  // namespace eng::http_detail
