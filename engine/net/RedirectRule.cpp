#include "engine/net/RedirectRule.h"

#include <cctype>

namespace eng {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::string OriginOf(std::string_view url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return {};
    const std::string scheme = Lower(url.substr(0, schemeEnd));
    std::string_view defaultPort;
    if (scheme == "http") {
        defaultPort = "80";
    } else if (scheme == "https") {
        defaultPort = "443";
    } else {
        return {};
    }
    std::string_view authority = url.substr(schemeEnd + 3);
    // The path, query and fragment go first, so an '@' or ':' inside them is not mistaken for part
    // of the host.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {  // an IPv6 literal keeps its brackets
        // The colons inside the brackets belong to the address, so only a ':' right after the ']'
        // starts a port.
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return {};
        host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return {};
            port = rest.substr(1);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return {};
    if (port.empty()) port = defaultPort;
    // Leading zeros are dropped after this check, so "0443" becomes "443" and matches the https
    // default.
    if (!AllDigits(port)) return {};
    while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
    return scheme + "://" + Lower(host) + ":" + std::string(port);
}

bool RedirectAllowed(std::string_view from, std::string_view to) {
    const std::string origin = OriginOf(from);
    // Two unusable addresses both reduce to an empty string, so without the emptiness test they
    // would count as the same origin.
    return !origin.empty() && origin == OriginOf(to);
}

}  // namespace eng
