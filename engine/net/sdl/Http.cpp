/*
 * Carries HTTP requests over libcurl, which is loaded at run time and driven without blocking.
 * Send() resolves the address, fills a Transfer and queues its easy handle on the client's multi
 * handle; Poll() then has to be called repeatedly to move the bytes. While it runs, libcurl calls
 * OnBody and OnHeader, which collect the answer in the Transfer. A finished transfer goes to
 * Finish(), which either queues it again for a redirect or settles the request. EnsureCurl() must
 * have succeeded before anything goes through Curl().
 */
#include "engine/net/Http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/net/HttpShared.h"
#include "engine/net/RedirectRule.h"

#ifndef PELKO_VERSION
#define PELKO_VERSION "dev"
#endif

namespace eng {
using namespace http_detail;
namespace {

constexpr const char* kAllowedProtocols = "http,https,file";
// Following is switched off in Send(), so this list is only a backstop. Redirects taken in
// Finish() pass RedirectAllowed(), which accepts http and https alone and so never leads to a
// local file.
constexpr const char* kRedirectProtocols = "http,https";
constexpr long kMaxRedirects = 5;
// Unknown schemes are let through the parser on purpose: Resolve() then refuses them itself, with
// a message that names the scheme.
constexpr unsigned kUrlFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE;

// libcurl is opened the first time an address needs it rather than linked: with its TLS,
// directory and protocol libraries it costs a launch some 8 MB and dozens of libraries, and a
// game reading its bundled questions from file:// addresses never goes online. The list holds
// every libcurl function used here, by its name without the "curl_" prefix.
#define PELKO_CURL_FUNCTIONS(X) \
    X(global_init)              \
    X(global_cleanup)           \
    X(version_info)             \
    X(free)                     \
    X(easy_init)                \
    X(easy_cleanup)             \
    X(easy_setopt)              \
    X(easy_getinfo)             \
    X(easy_strerror)            \
    X(multi_init)               \
    X(multi_cleanup)            \
    X(multi_add_handle)         \
    X(multi_remove_handle)      \
    X(multi_perform)            \
    X(multi_info_read)          \
    X(multi_strerror)           \
    X(slist_append)             \
    X(slist_free_all)           \
    X(url)                      \
    X(url_cleanup)              \
    X(url_get)                  \
    X(url_set)                  \
    X(url_strerror)

// Each member takes its type from the declaration in curl.h, so calls through the table are
// checked like direct ones. Members stay null until LoadCurl() binds them.
struct CurlApi {
#define PELKO_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    PELKO_CURL_FUNCTIONS(PELKO_CURL_MEMBER)
#undef PELKO_CURL_MEMBER
};

CurlApi gCurl;

// Opens the first library name that loads and fills gCurl from it. The handle is not closed
// afterwards, since the pointers in gCurl are only valid while the library stays loaded.
bool LoadCurl() {
    void* lib = nullptr;
    std::string why;
    for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"}) {
        if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        // Only the first error is kept, so when both names fail the log tells why libcurl.so.4 did
        // not load.
        if (const char* e = dlerror(); e && why.empty()) why = e;
    }
    if (!lib) {
        Log::Error("http: cannot load libcurl: " + why);
        return false;
    }
    bool ok = true;
    // One missing function makes the whole load fail, but binding goes on so that the log names
    // every function that is absent.
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        if (!fn) {
            Log::Error(std::string("http: the libcurl found has no ") + name);
            ok = false;
        }
    };
#define PELKO_CURL_BIND(name) bind(gCurl.name, "curl_" #name);
    PELKO_CURL_FUNCTIONS(PELKO_CURL_BIND)
#undef PELKO_CURL_BIND
    return ok;
}

// Valid once EnsureCurl() has said yes; every caller below has passed it.
const CurlApi& Curl() {
    return gCurl;
}

// libcurl wants one global init before any handle exists; its cleanup runs at exit, after
// every client (the first client to need it finishes after this object is built).
struct CurlGlobal {
    CurlGlobal() {
        if (!LoadCurl()) return;
        ok = Curl().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!ok) {
            Log::Error("http: libcurl failed to initialise");
            return;
        }
        // Without an asynchronous resolver a host name look-up would block inside multi_perform,
        // and with it the thread that calls Poll().
        const curl_version_info_data* info = Curl().version_info(CURLVERSION_NOW);
        if (!(info->features & CURL_VERSION_ASYNCHDNS))
            Log::Warning("http: libcurl has no asynchronous resolver; name look-ups may stall");
    }
    ~CurlGlobal() {
        // Cleanup has to match a successful init; when the load failed, the pointer called here
        // may be null.
        if (ok) Curl().global_cleanup();
    }
    bool ok = false;
};

// The static object is built once, on the first call, so the outcome holds for the whole run: a
// failed load is not tried again, and later calls return false at once.
bool EnsureCurl() {
    static CurlGlobal global;
    return global.ok;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { Curl().easy_cleanup(easy); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { Curl().url_cleanup(url); }
};
// Strings handed out by libcurl's URL functions must go back through curl_free, not delete or the
// program's own free.
struct CurlStringDeleter {
    void operator()(char* text) const { Curl().free(text); }
};
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

// Copies one part of a parsed address into a std::string and releases libcurl's copy. A part that
// is absent or cannot be read gives nullopt.
std::optional<std::string> GetPart(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (Curl().url_get(url, part, &raw, 0) != CURLUE_OK) return std::nullopt;
    CurlString owned(raw);
    return std::string(owned.get());
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};

}  // namespace

// Everything one request needs while it is under way. libcurl holds raw pointers to this object,
// its error buffer, its POST body and its header list, so it lives on the heap and must not move
// or be destroyed while its handle is queued.
struct HttpClient::Transfer {
    std::shared_ptr<HttpRequest> request;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, SlistDeleter> requestHeaders;
    std::string method = "GET";
    std::string postBody;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string reason;  // reason phrase of the latest status line
    std::size_t limit = 0;
    bool overLimit = false;
    int redirects = 0;
    std::string currentUrl;  // where the latest hop went (the request keeps the address asked for)

    // Called by libcurl for each piece of the body, after decoding. A limit of 0 means no cap. The
    // stored body never exceeds the limit, so the subtraction cannot wrap: with a limit of 10 and
    // 8 bytes stored, a piece of 3 is refused because only 2 fit.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        // Chunked or compressed answers carry no usable length, so the cap is enforced here.
        if (self->limit != 0 && bytes > self->limit - self->body.size()) {
            // libcurl reports the abort as a plain write error; this flag lets Finish() give the
            // size limit as the reason instead.
            self->overLimit = true;
            return 0;  // anything but `bytes` aborts the transfer
        }
        self->body.append(data, bytes);
        return bytes;
    }

    // Called with one header line at a time, not null-terminated, so only the given length may be
    // read. Returning the full count even for lines that are skipped matters, because any other
    // value aborts the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        std::string_view line(data, bytes);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.empty()) return bytes;
        if (line.starts_with("HTTP/")) {
            // A new answer begins (redirect, 100 Continue): keep only the final one's headers.
            self->headers.clear();
            self->reason.clear();
            // The reason is what follows the second space: "HTTP/1.1 404 Not Found" gives "Not
            // Found", while "HTTP/2 200" has no second space and leaves it empty.
            const auto codeStart = line.find(' ');
            const auto reasonStart =
                codeStart == std::string_view::npos ? codeStart : line.find(' ', codeStart + 1);
            if (reasonStart != std::string_view::npos)
                self->reason = std::string(Trim(line.substr(reasonStart + 1)));
            return bytes;
        }
        if ((line.front() == ' ' || line.front() == '\t') && !self->headers.empty()) {
            // Obsolete line folding: the value continues.
            auto& value = self->headers.back().second;
            value += ' ';
            value += Trim(line);
            return bytes;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return bytes;
        // Repeated names are kept as separate entries in order of arrival, and the folding branch
        // above relies on the latest one being last.
        self->headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                   std::string(Trim(line.substr(colon + 1))));
        return bytes;
    }
};

void HttpClient::MultiDeleter::operator()(void* multi) const {
    Curl().multi_cleanup(multi);
}

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)) {}

// Creates the multi handle on first use. If creating it fails, multi_ stays null and the next
// request tries again, unlike a failed load of libcurl.
bool HttpClient::EnsureQueue() {
    if (multi_) return true;
    if (!EnsureCurl()) return false;
    multi_.reset(Curl().multi_init());
    if (!multi_) Log::Error("http: could not create the transfer queue");
    return multi_ != nullptr;
}

HttpClient::~HttpClient() {
    // Easy handles must leave the multi handle before either is cleaned up, so this runs before
    // the members are destroyed.
    CancelAll();
}

// Turns an address into an absolute one, or returns nullopt with the reason in *error, which may
// be null. PreResolve() goes first, so an address it settles never causes libcurl to be loaded.
std::optional<std::string> HttpClient::Resolve(std::string_view url, std::string* error) const {
    auto fail = [error](std::string text) -> std::optional<std::string> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    std::string input, settled, why;
    if (PreResolve(url, &input, &settled, &why)) {
        // PreResolve() has dealt with the address either way; an empty result means it was
        // refused, with the reason in `why`.
        if (settled.empty()) return fail(std::move(why));
        return settled;
    }
    if (!EnsureCurl()) return fail("libcurl is not available");

    std::unique_ptr<CURLU, UrlDeleter> handle(Curl().url());
    if (!handle) return fail("out of memory while parsing an address");

    if (!HasScheme(input)) {
        const std::string& base = settings_.contentBase;
        if (base.empty())
            return fail("relative address '" + input + "' needs a content base, and none is set");
        if (CURLUcode rc = Curl().url_set(handle.get(), CURLUPART_URL, base.c_str(), kUrlFlags))
            return fail("content base '" + base +
                        "' is not a valid address: " + Curl().url_strerror(rc));
        // The base names a directory: without the slash its last segment would be replaced.
        if (auto path = GetPart(handle.get(), CURLUPART_PATH); path && !path->ends_with('/')) {
            *path += '/';
            Curl().url_set(handle.get(), CURLUPART_PATH, path->c_str(), 0);
        }
    }
    // With a base in the handle a relative address is resolved against it, as a browser would.
    if (CURLUcode rc = Curl().url_set(handle.get(), CURLUPART_URL, input.c_str(), kUrlFlags))
        return fail("cannot use address '" + input + "': " + Curl().url_strerror(rc));

    // Checked on the resolved address, so a scheme that came from the content base is held to the
    // same rule as one in the input.
    const auto scheme = GetPart(handle.get(), CURLUPART_SCHEME);
    if (!scheme || !AllowedScheme(*scheme))
        return fail("address scheme '" + scheme.value_or("") +
                    "' is not allowed (only http, https and file): " + input);
    auto resolved = GetPart(handle.get(), CURLUPART_URL);
    if (!resolved) return fail("cannot use address '" + input + "'");
    return resolved;
}

// Starts a request and returns at once. Failures do not throw: the returned request carries the
// error. Until the last step the Transfer belongs to this function, so an early return frees the
// handle and the header list.
std::shared_ptr<HttpRequest> HttpClient::Send(std::string url, HttpRequestOptions options) {
    auto request = std::make_shared<HttpRequest>();
    const std::string method = options.method;
    auto finishEarly = [&](std::string error) { return FailRequest(request, method, error); };
    // True means the request needs no transfer, so it goes back as it is and libcurl is not
    // touched.
    if (Prepare(request, std::move(url), method)) return request;
    const bool post = method == "POST";
    if (!EnsureQueue()) return finishEarly("the transfer queue is not available");

    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->method = method;
    for (const auto& [name, value] : options.headers) {
        if (!HeaderAllowed(name, value)) return finishEarly("a request header is malformed");
        curl_slist* next =
            Curl().slist_append(transfer->requestHeaders.get(), (name + ": " + value).c_str());
        if (!next) return finishEarly("out of memory for the request headers");
        // Appending to a non-empty list returns the same head, so ownership is given up first; a
        // bare reset(next) would free the list just extended. On failure the old list is still
        // owned and gets freed.
        transfer->requestHeaders.release();
        transfer->requestHeaders.reset(next);
    }
    transfer->postBody = std::move(options.body);
    transfer->limit = settings_.maxBodyBytes;
    transfer->easy.reset(Curl().easy_init());
    CURL* easy = transfer->easy.get();
    if (!easy) return finishEarly("could not create a transfer");

    bool ok = true;
    // easy_setopt is variadic, so each value must have exactly the type libcurl reads: long for
    // numbers and switches, curl_off_t for the _LARGE options. After the first failure the
    // remaining options are skipped and `ok` stays false.
    auto set = [&](CURLoption option, auto value) {
        ok = ok && Curl().easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, request->url.c_str());
    set(CURLOPT_PRIVATE, static_cast<void*>(transfer.get()));
    set(CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kRedirectProtocols);
    // Redirects are followed here, not by libcurl, so each one can be held to the same origin.
    set(CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl does not copy the data given to POSTFIELDS, which is why the body was moved into the
    // Transfer first. The explicit size lets it contain zero bytes.
    if (post) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->postBody.size()));
        set(CURLOPT_POSTFIELDS, transfer->postBody.c_str());
    }
    if (transfer->requestHeaders) set(CURLOPT_HTTPHEADER, transfer->requestHeaders.get());
    set(CURLOPT_CONNECTTIMEOUT_MS, std::max(0L, settings_.connectTimeoutMs));
    set(CURLOPT_TIMEOUT_MS, std::max(0L, options.totalTimeoutMs > 0 ? options.totalTimeoutMs
                                                                    : settings_.totalTimeoutMs));
    // Stops early when the server announces a length over the cap; OnBody covers answers that
    // announce none.
    if (settings_.maxBodyBytes != 0)
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxBodyBytes));
    set(CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
    set(CURLOPT_USERAGENT, "Pelko/" PELKO_VERSION);
    set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()));
    set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(transfer.get()));
    if (!ok) return finishEarly("could not configure the transfer");

    if (CURLMcode rc = Curl().multi_add_handle(multi_.get(), easy); rc != CURLM_OK)
        return finishEarly(std::string("could not start the transfer: ") +
                           Curl().multi_strerror(rc));
    // Stored only once the handle is queued, so each entry starts out with a handle that Poll()
    // can get a completion for. Moving the unique_ptr leaves the Transfer at the address libcurl
    // was given.
    transfers_.push_back(std::move(transfer));
    return request;
}

// Advances everything by one step without waiting. Local files come first because they need no
// queue and must progress even when libcurl was never loaded.
void HttpClient::Poll() {
    ReadLocalFiles();
    if (!multi_ || transfers_.empty()) return;
    int running = 0;
    if (CURLMcode rc = Curl().multi_perform(multi_.get(), &running); rc != CURLM_OK)
        Log::Error(std::string("http: transfer queue failed: ") + Curl().multi_strerror(rc));

    int queued = 0;
    // A queue error above is only logged; transfers that have already completed are still
    // collected here.
    while (CURLMsg* message = Curl().multi_info_read(multi_.get(), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;  // read before the handle is removed
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [easy](const auto& t) { return t->easy.get() == easy; });
        // The handle leaves the queue before Finish() runs, because a redirect adds the same
        // handle again and libcurl refuses one that is still queued.
        Curl().multi_remove_handle(multi_.get(), easy);
        if (it == transfers_.end()) continue;
        if (Finish(**it, result)) continue;  // on its way to the redirect's target
        transfers_.erase(it);
    }
}

// Decides what a completed transfer means. Returns true when it was queued again for a redirect
// and must be kept; false when the request is settled and the caller should drop the transfer.
bool HttpClient::Finish(Transfer& transfer, int curlCode) {
    HttpRequest& request = *transfer.request;
    const auto code = static_cast<CURLcode>(curlCode);
    // Stays 0 when no answer arrived, for example when the connection failed.
    long status = 0;
    Curl().easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // Only GET is redirected. A POST answered with one of these codes, or a GET whose answer names
    // no target, is delivered below as an ordinary answer.
    if (code == CURLE_OK && transfer.method == "GET" &&
        (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)) {
        char* location = nullptr;
        Curl().easy_getinfo(transfer.easy.get(), CURLINFO_REDIRECT_URL, &location);
        if (location) {
            // The string belongs to the easy handle and may change when the handle is used again,
            // so it is copied first.
            const std::string target = location;
            std::string refusal;
            // Compared with the previous hop, not the first address. Since each hop must keep the
            // origin, the whole chain stays on the first one.
            const std::string& from =
                transfer.currentUrl.empty() ? request.url : transfer.currentUrl;
            if (!RedirectAllowed(from, target)) {
                refusal = "redirect from " + from + " to " + target +
                          " refused: only the same scheme, host and port are followed";
            } else if (transfer.redirects >= kMaxRedirects) {
                refusal = "too many redirects (more than " + std::to_string(kMaxRedirects) + ")";
            }
            if (!refusal.empty()) {
                request.headers = std::move(transfer.headers);
                Broke(request, transfer.method, status, refusal);
                return false;
            }
            // Counted after the check, so with a maximum of 5 the fifth redirect is followed and
            // the sixth is refused.
            ++transfer.redirects;
            // The next hop writes into the same Transfer, so what this one left has to go: its
            // body would otherwise precede the real one and use up the limit, and an old error
            // text could be reported for a later failure.
            transfer.body.clear();
            transfer.headers.clear();
            transfer.reason.clear();
            transfer.errorBuffer[0] = '\0';
            transfer.currentUrl = target;
            if (Curl().easy_setopt(transfer.easy.get(), CURLOPT_URL, transfer.currentUrl.c_str()) ==
                    CURLE_OK &&
                Curl().multi_add_handle(multi_.get(), transfer.easy.get()) == CURLM_OK)
                return true;
            Broke(request, transfer.method, status, "could not follow the redirect to " + target);
            return false;
        }
    }
    // Moved before the outcome is known, so a failed request also keeps the headers that did
    // arrive.
    request.headers = std::move(transfer.headers);
    if (code != CURLE_OK) {
        std::string error;
        // The size limit is tested first, then libcurl's detailed text for this transfer, and last
        // the general text for the code.
        if (transfer.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
            error = OverLimit(transfer.limit);
        } else if (transfer.errorBuffer[0] != '\0') {
            error = transfer.errorBuffer;
        } else {
            error = Curl().easy_strerror(code);
        }
        Broke(request, transfer.method, status, std::move(error));
    } else {
        Answered(request, transfer.method, status, std::move(transfer.body), transfer.reason);
    }
    return false;
}

// Takes each handle out of the queue while its Transfer still exists; clearing the list afterwards
// destroys the handles. The lambda returns a reference into the Transfer, so the list must not be
// cleared any sooner.
void HttpClient::CancelAll() {
    CancelEach([this](Transfer& transfer) -> HttpRequest& {
        if (multi_) Curl().multi_remove_handle(multi_.get(), transfer.easy.get());
        return *transfer.request;
    });
    transfers_.clear();
}

}  // namespace eng
