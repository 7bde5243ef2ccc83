#include "engine/net/HttpShared.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/core/Log.h"

namespace eng {
namespace http_detail {

// The size test comes first because std::equal reads b for as long as a lasts. The casts are
// needed since tolower is undefined for a negative char.
bool IEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into `s` and must not outlive it. Text of blanks only gives an empty view.
std::string_view Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kSpace);
    return s.substr(first, last - first + 1);
}

// RFC 3986: scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) followed by ':'.
bool HasScheme(std::string_view url) {
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (char c : url) {
        if (c == ':') return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

bool AllowedScheme(std::string_view scheme) {
    return IEquals(scheme, "http") || IEquals(scheme, "https") || IEquals(scheme, "file");
}

// ---- file:// addresses, handled here without libcurl ----

// The path of a file address ("file:///a/b", "file://localhost/a/b", "file:/a/b"), without its
// query or fragment; nullopt when it names another machine or no absolute path.
std::optional<std::string> FilePath(std::string_view url) {
    // The caller must have checked IsFileScheme first; a text shorter than five characters would
    // make substr throw.
    std::string_view rest = url.substr(5);  // after "file:"
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !IEquals(host, "localhost") && host != "127.0.0.1")
            return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (!rest.starts_with('/')) return std::nullopt;
    return std::string(rest);
}

// RFC 3986 5.2.4: "." and ".." segments of an absolute path.
std::string RemoveDotSegments(std::string_view path) {
    std::vector<std::string_view> out;
    // Starts past the leading '/', which the path must have. The loop runs while i <= size so that
    // a trailing slash yields one last empty segment: "/a/" gives "a" and "", joined again as
    // "/a/".
    size_t i = 1;
    while (i <= path.size()) {
        const size_t end = std::min(path.find('/', i), path.size());
        const std::string_view seg = path.substr(i, end - i);
        const bool last = end == path.size();
        if (seg == "..") {
            // A ".." at the root has nothing to remove and is dropped, so the result cannot climb
            // above "/": "/../a" gives "/a".
            if (!out.empty()) out.pop_back();
            // A final ".." or "." names a directory, and the empty segment keeps its slash:
            // "/a/b/.." becomes "/a/", not "/a".
            if (last) out.push_back({});
        } else if (seg == ".") {
            if (last) out.push_back({});
        } else {
            out.push_back(seg);
        }
        i = end + 1;
    }
    std::string joined;
    for (std::string_view seg : out) {
        joined += '/';
        joined += seg;
    }
    return joined.empty() ? "/" : joined;
}

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// %XX for every byte `keep` refuses.
template <class Keep>
std::string PercentEscape(std::string_view text, Keep keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that the shift below gives a table index of 0 to 15. Byte 0xE1 gives 14 and
        // 1, written "%E1".
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Spaces, control characters and non-ASCII bytes are escaped, as libcurl writes addresses.
std::string EscapePath(std::string_view path) {
    // '%' itself is kept, so an address that is already escaped is not escaped twice: "a b" and
    // "a%20b" both come out as "a%20b".
    return PercentEscape(path, [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

std::string OverLimit(std::size_t limit) {
    return "response body exceeds the limit of " + std::to_string(limit) + " bytes";
}

bool IsFileScheme(std::string_view url) {
    return url.size() >= 5 && IEquals(url.substr(0, 5), "file:");
}

// Resolves `input` when it is a file address, or relative to a file:// base. Returns false when
// the transport must resolve it; otherwise true, with the address in *out or the reason in *why.
bool ResolveFileAddress(const std::string& input, const std::string& base, std::string* out,
                        std::string* why) {
    // Stays empty when FilePath refuses the address; the check after both branches turns that into
    // one error.
    std::optional<std::string> path;
    if (HasScheme(input)) {
        if (!IsFileScheme(input)) return false;
        path = FilePath(input);
    } else {
        if (!IsFileScheme(base)) return false;
        auto dir = FilePath(base);
        if (!dir) {
            *why = "content base '" + base + "' is not a valid address";
            return true;
        }
        if (!dir->ends_with('/')) *dir += '/';
        const std::string_view ref = std::string_view(input).substr(0, input.find_first_of("?#"));
        // A reference that starts with "//" carries a host name, so it must be caught before the
        // test for a single '/', which would take it for an absolute path.
        if (ref.starts_with("//")) {
            *why = "cannot use address '" + input + "': it names another machine";
            return true;
        }
        // A leading '/' replaces the base's whole path; anything else is appended to its
        // directory.
        path = ref.starts_with('/') ? std::string(ref) : *dir + std::string(ref);
    }
    if (!path) {
        *why = "cannot use address '" + input +
               "': a file address needs an absolute path on this machine";
        return true;
    }
    *out = "file://" + EscapePath(RemoveDotSegments(*path));
    return true;
}

// "%41" escapes back to bytes; nullopt for a bad escape or one that makes a NUL.
std::optional<std::string> Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must exist: "%4" at the end of the text is refused before s[i + 2] is read.
        if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            return std::nullopt;
        const int v = std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16);
        if (v == 0) return std::nullopt;
        out += static_cast<char>(v);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return out;
}

// Reads a resolved file:// address into the request: body, or the reason it failed.
void ReadFileAddress(HttpRequest& request, std::size_t limit) {
    namespace fs = std::filesystem;
    const auto path = Unescape(std::string_view(request.url).substr(7));  // after "file://"
    auto fail = [&](std::string why) {
        request.isNetworkError = true;
        request.error = std::move(why);
        Log::Warning("http: GET " + request.url + " failed: " + request.error);
    };
    if (!path) return fail("bad escape in address");
    std::error_code ec;
    // Tested separately because some platforms open a folder as a stream and fail only when it is
    // read.
    if (fs::is_directory(*path, ec)) return fail("Couldn't open file " + *path + ": a folder");
    std::ifstream in(*path, std::ios::binary);
    if (!in) return fail("Couldn't open file " + *path);
    const auto size = fs::file_size(*path, ec);
    // Refuses a large file before reading it. If the size cannot be had, the check inside the loop
    // still applies the limit.
    if (!ec && limit != 0 && size > limit) return fail(OverLimit(limit));
    std::string body;
    char buf[64 * 1024];
    // The last, short block makes read() report failure although it delivered bytes; gcount()
    // keeps that block from being lost.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        // The body never grows past the limit, so this subtraction cannot wrap, whereas adding the
        // two sizes might.
        if (limit != 0 && got > limit - body.size())  // it grew since we looked
            return fail(OverLimit(limit));
        body.append(buf, got);
    }
    if (in.bad()) return fail("cannot read file " + *path);
    // Assigned only after the whole file was read, so a failed read leaves the request's body
    // empty.
    request.body = std::move(body);
}

// Leaves done_ alone; callers set it once everything else is filled in.
void Fail(HttpRequest& request, std::string error) {
    request.isNetworkError = true;
    request.error = std::move(error);
}

// A header line must not smuggle another header or a request line.
bool SafeHeaderPart(std::string_view s) {
    return s.find_first_of("\r\n") == std::string_view::npos && s.find('\0') == s.npos;
}

// A ':' in the name would move the point where the name ends and the value begins. An empty value
// is allowed, an empty name is not.
bool HeaderAllowed(std::string_view name, std::string_view value) {
    return !name.empty() && SafeHeaderPart(name) && SafeHeaderPart(value) &&
           name.find(':') == std::string_view::npos;
}

}  // namespace http_detail

using namespace http_detail;

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (IEquals(key, name)) return value;
    return std::nullopt;
}

std::string UrlEncode(std::string_view text) {
    return PercentEscape(text, IsUnreserved);
}

std::string FormEncode(const HttpFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // After the first pair `out` holds at least its '=', so this works even for empty names.
        // {"a b", "1&2"} becomes "a%20b=1%262"; a space is never written as '+'.
        if (!out.empty()) out += '&';
        out += UrlEncode(name);
        out += '=';
        out += UrlEncode(value);
    }
    return out;
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url) {
    return Send(std::move(url), {});
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(std::string url, const HttpFields& fields,
                                                  HttpFields headers) {
    HttpRequestOptions o;
    o.method = "POST";
    o.body = FormEncode(fields);
    o.headers = std::move(headers);
    o.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    return Send(std::move(url), std::move(o));
}

std::shared_ptr<HttpRequest> HttpClient::PostJson(std::string url, std::string json,
                                                  HttpFields headers) {
    HttpRequestOptions o;
    o.method = "POST";
    o.body = std::move(json);
    o.headers = std::move(headers);
    o.headers.emplace_back("Content-Type", "application/json");
    return Send(std::move(url), std::move(o));
}

bool HttpClient::PreResolve(std::string_view url, std::string* input, std::string* out,
                            std::string* error) const {
    auto settle = [&](std::string why) {
        out->clear();
        *error = std::move(why);
        return true;
    };
    *input = std::string(Trim(url));
    if (input->empty()) return settle("empty address");
    if (input->find('\0') != std::string::npos) return settle("address contains a NUL character");
    if (std::string why; ResolveFileAddress(*input, settings_.contentBase, out, &why)) {
        // ResolveFileAddress leaves *out untouched when it fails, so *out must be empty on entry
        // for the failure to be seen here.
        if (out->empty()) *error = std::move(why);
        return true;
    }
    // What passes this point has a scheme other than file:, or is relative to a base that is not a
    // file address.
    if (!HasScheme(*input) && settings_.contentBase.empty())
        return settle("relative address '" + *input + "' needs a content base, and none is set");
    return false;
}

bool HttpClient::Prepare(const std::shared_ptr<HttpRequest>& request, std::string url,
                         const std::string& method) {
    std::string error;
    auto resolved = Resolve(url, &error);
    if (!resolved) {
        // The address as given is kept, so that the log line and the caller can still tell which
        // request failed.
        request->url = std::move(url);
        FailRequest(request, method, std::move(error));
        return true;
    }
    request->url = std::move(*resolved);
    const bool post = method == "POST";
    if (!post && method != "GET") {
        FailRequest(request, method, "method '" + method + "' is not supported");
        return true;
    }
    // Comes before the file test below, so only a GET can reach localReads_.
    if (post && !(request->url.starts_with("http://") || request->url.starts_with("https://"))) {
        FailRequest(request, method, "POST needs an http or https address");
        return true;
    }
    if (IsFileScheme(request->url)) {
        localReads_.push_back(request);  // read on the next Poll(), like any transfer
        return true;
    }
    return false;
}

std::shared_ptr<HttpRequest> HttpClient::FailRequest(const std::shared_ptr<HttpRequest>& request,
                                                     const std::string& method, std::string error) {
    // Logged before `error` is moved into the request.
    Log::Warning("http: " + method + " " + request->url + " failed: " + error);
    Fail(*request, std::move(error));
    request->done_ = true;
    return request;
}

void HttpClient::ReadLocalFiles() {
    // file:// reads complete on the poll after they were asked for, as a transfer would.
    for (auto& request : localReads_) {
        ReadFileAddress(*request, settings_.maxBodyBytes);
        // Set after success and failure alike; ReadFileAddress has already recorded which it was.
        // The status stays 0.
        request->done_ = true;
    }
    localReads_.clear();
}

void HttpClient::Answered(HttpRequest& request, const std::string& method, long status,
                          std::string body, const std::string& reason) {
    request.status = status;
    request.body = std::move(body);
    // The body is kept here too. Status 404 with reason "Not Found" gives the error "HTTP 404 Not
    // Found".
    if (status >= 400) {
        request.isHttpError = true;
        request.error = "HTTP " + std::to_string(status);
        if (!reason.empty()) request.error += " " + reason;
        Log::Warning("http: " + method + " " + request.url + " answered " + request.error);
    }
    request.done_ = true;
}

void HttpClient::Broke(HttpRequest& request, const std::string& method, long status,
                       std::string error) {
    request.status = status;
    // The body is not touched. `error` is moved from here on, so the log line reads request.error.
    Fail(request, std::move(error));
    Log::Warning("http: " + method + " " + request.url + " failed: " + request.error);
    request.done_ = true;
}

std::size_t HttpClient::Pending() const {
    // Queued file reads must count: HttpService lets the frame loop sleep when this is 0, and they
    // complete only when polled.
    return transfers_.size() + localReads_.size();
}

void HttpClient::CancelEach(const std::function<HttpRequest&(Transfer&)>& stop) {
    const std::size_t n = transfers_.size() + localReads_.size();
    if (n == 0) return;
    auto cancel = [](HttpRequest& request) {
        Fail(request, "request cancelled");
        request.done_ = true;
    };
    // `stop` halts the transfer before its request is marked done. transfers_ keeps its entries,
    // which the caller clears afterwards.
    for (auto& transfer : transfers_) cancel(stop(*transfer));
    for (auto& request : localReads_) cancel(*request);
    Log::Info("http: cancelled " + std::to_string(n) + " request(s)");
    // Otherwise the next poll would read these files into requests already reported as cancelled.
    localReads_.clear();
}

}  // namespace eng
