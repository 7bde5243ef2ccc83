#pragma once
// Non-blocking HTTP GET and POST over libcurl's multi interface, advanced once per frame by Poll().
// file:// addresses are read by Poll() itself; libcurl is loaded when the first other one comes.
//
//   auto req = http.Get("questions/ka/politika.json");   // returns at once
//   ... each frame: http.Poll(); ...  (or co_await it in a routine)
//   if (req->isNetworkError || req->isHttpError) Log::Error(req->error);
//   else Use(req->body, req->Header("Date"));
//
// Only http, https and file addresses are fetched; a redirect is followed only to the same
// scheme, host and port (RedirectRule.h), so never from https to http.
// POST goes to http and https only and never follows a redirect (its body and headers, which
// may carry credentials, stay with the host that was named). Bodies and request headers are
// never logged.
// Single-threaded: create, Get and Poll on the main thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct HttpSettings {
    // Base for relative addresses: an http(s):// URL or a file:// URL of a directory. It names
    // a directory and should end with '/'; a missing slash is added, so ".../content" and
    // ".../content/" mean the same. Empty: relative addresses fail.
    std::string contentBase;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 20000;
    // Largest accepted body (after decompression); 0 means no limit.
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
};

// One GET, shared between the client and the caller. The fields are filled in once, when the
// request completes; until IsDone() they hold their defaults (url is set from the start).
class HttpRequest {
public:
    std::string url;              // the resolved absolute address
    bool isNetworkError = false;  // no usable answer: refused, time-out, bad address, cancelled...
    bool isHttpError = false;     // an answer arrived with status >= 400
    long status = 0;              // HTTP status of the final answer; 0 for file:// or no answer
    std::string error;            // human-readable reason when either flag is set, else empty
    std::string body;             // response body (also kept for HTTP errors)
    // Headers of the final answer (after redirects), in arrival order, names as sent.
    std::vector<std::pair<std::string, std::string>> headers;

    bool IsDone() const { return done_; }
    // First header with this name, compared case-insensitively.
    std::optional<std::string> Header(std::string_view name) const;

    // A request that has already failed as a network error.
    static std::shared_ptr<HttpRequest> Failed(std::string url, std::string error) {
        auto r = std::make_shared<HttpRequest>();
        r->url = std::move(url);
        r->isNetworkError = true;
        r->error = std::move(error);
        r->done_ = true;
        return r;
    }

private:
    friend class HttpClient;
    bool done_ = false;
};

// What a request sends besides its address.
struct HttpRequestOptions {
    std::string method = "GET";  // "GET" or "POST"
    std::string body;            // POST body, sent as is
    // Extra request headers ("Authorization", "Content-Type", ...), in order.
    std::vector<std::pair<std::string, std::string>> headers;
    // The whole transfer's time-out for this request; 0: the client's own.
    long totalTimeoutMs = 0;
};

using HttpFields = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded: name=value pairs joined by '&', each percent-encoded.
std::string FormEncode(const HttpFields& fields);
// Percent-encodes everything but RFC 3986's unreserved characters.
std::string UrlEncode(std::string_view text);

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = {});
    // Cancels whatever is still in flight (those requests complete as cancelled).
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET and returns at once. A bad or disallowed address gives a request that is
    // already done, with isNetworkError set.
    std::shared_ptr<HttpRequest> Get(std::string url);
    // A GET or POST with a body and request headers; same rules as Get.
    std::shared_ptr<HttpRequest> Send(std::string url, HttpRequestOptions options);
    // POST of form fields (application/x-www-form-urlencoded).
    std::shared_ptr<HttpRequest> PostForm(std::string url, const HttpFields& fields,
                                          HttpFields headers = {});
    // POST of a JSON text (application/json).
    std::shared_ptr<HttpRequest> PostJson(std::string url, std::string json,
                                          HttpFields headers = {});

    // Advances all transfers without waiting and completes the finished ones. Once per frame.
    void Poll();

    // Transfers started and not yet completed.
    std::size_t Pending() const;

    // Stops every transfer in flight; each completes with isNetworkError and "request cancelled".
    void CancelAll();

    const HttpSettings& Settings() const { return settings_; }
    // Applies to requests started afterwards.
    void SetSettings(HttpSettings settings) { settings_ = std::move(settings); }

    // Resolves an address the way Get() does. Returns the absolute URL, or nullopt with the
    // reason in *error.
    std::optional<std::string> Resolve(std::string_view url, std::string* error) const;

private:
    struct Transfer;
    struct MultiDeleter {
        void operator()(void* multi) const;
    };

    // Completes a finished transfer; true when it was sent on to a redirect's target instead.
    bool Finish(Transfer& transfer, int curlCode);

    // The bookkeeping both transports share (HttpShared.cpp).
    // The checks before a transfer: the address resolved into request.url, the method, and a
    // file:// GET queued for Poll. True when the request is settled (failed or queued); false
    // hands it to the transport.
    bool Prepare(const std::shared_ptr<HttpRequest>& request, std::string url,
                 const std::string& method);
    // The checks before a transport resolves an address itself: true when settled (the address
    // in *out, or empty with the reason in *error); false leaves the trimmed *input to it.
    bool PreResolve(std::string_view url, std::string* input, std::string* out,
                    std::string* error) const;
    // Completes the file:// reads asked for since the last Poll.
    void ReadLocalFiles();
    // Ends every request in flight as cancelled; `stop` halts a transfer's transport and gives
    // its request. The transport clears transfers_ after.
    void CancelEach(const std::function<HttpRequest&(Transfer&)>& stop);
    // A request failed before or while it ran; it is done.
    static std::shared_ptr<HttpRequest> FailRequest(const std::shared_ptr<HttpRequest>& request,
                                                    const std::string& method, std::string error);
    // A transfer ended with an answer: the body kept, a status of 400 or more an HTTP error.
    static void Answered(HttpRequest& request, const std::string& method, long status,
                         std::string body, const std::string& reason);
    // A transfer ended without a whole answer: a partial body is dropped, never handed on.
    static void Broke(HttpRequest& request, const std::string& method, long status,
                      std::string error);
    // libcurl and its queue, made when the first transfer needs them.
    bool EnsureQueue();

    HttpSettings settings_;
    std::unique_ptr<void, MultiDeleter> multi_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    std::vector<std::shared_ptr<HttpRequest>> localReads_;  // file:// GETs, read by Poll()
};

}  // namespace eng
