// HttpClient in a browser: the page's fetch() through a small bridge of our own, polled once per
// frame like the desktop's libcurl queue. emscripten_fetch is not used: closing one of its
// transfers in flight leaves the request running and writing into the freed transfer, and it
// cannot stop a body that outgrows the cap while it arrives. file:// addresses (the packed
// content) are read by the shared code, as on the desktop.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/net/HttpShared.h"
#include "engine/net/RedirectRule.h"

namespace {

// The transfers in flight live on the JavaScript side, by number, until taken or cancelled.
// clang-format off
EM_JS(void, pelko_http_start,
      (int id, const char* method, const char* url, const char* headers, const char* body,
       int bodyLength, int timeoutMs, double limit, int follow),
      {
          var table = Module['pelkoHttp'] = Module['pelkoHttp'] || {};
          var t = {
              done : false,
              status : 0,
              statusText : "",
              headers : "",
              body : null,
              error : "",
              overLimit : false,
              timedOut : false,
              cancelled : false
          };
          table[id] = t;
          var ctrl = typeof AbortController === 'function' ? new AbortController() : null;
          t.ctrl = ctrl;
          var init = {method : UTF8ToString(method), redirect : follow ? 'follow' : 'manual'};
          if (ctrl) init.signal = ctrl.signal;
          var lines = UTF8ToString(headers);
          var list = [];
          if (lines.length) {
              // Each line is "name:value" as Send builds it and is cut at its first colon:
              // "X-Time:10:30" becomes X-Time and 10:30. Lines with an empty name are dropped.
              lines.split('\n').forEach(function(line) {
                  var colon = line.indexOf(':');
                  if (colon > 0) list.push([ line.substring(0, colon), line.substring(colon + 1) ]);
              });
          }
          init.headers = list;
          if (bodyLength > 0) init.body = HEAPU8.slice(body, body + bodyLength);
          var timer = timeoutMs > 0 ? setTimeout(
                                          function() {
                                              // Set before the abort, which makes the fetch reject
                                              // with a general error; the catch handler below
                                              // relies on this flag to report a time-out instead.
                                              t.timedOut = true;
                                              if (ctrl) ctrl.abort();
                                          },
                                          timeoutMs)
                                    : 0;
          var finish = function() {
              // Without this the timer could still fire after the transfer has ended.
              if (timer) clearTimeout(timer);
              // From here on pelko_http_done returns 1 and the next Poll takes the entry, so
              // status, body and error must be filled in before finish is called.
              t.done = true;
          };
          var fail = function(why) {
              // The first reason is kept, and the body is dropped so that a failed transfer hands
              // over no partial data.
              if (!t.error) t.error = why;
              t.body = null;
              finish();
          };
          (async function() {
              // Everything up to this first await runs inside the C++ call, so the url pointer is
              // still valid when it is read; the request body was copied by slice for the same
              // reason.
              var r = await fetch(UTF8ToString(url), init);
              // With redirect set to 'manual' the browser hides the status and target of a
              // redirect, so all that can be reported is that one happened.
              if (r.type === 'opaqueredirect')
                  return fail(
                      'the server answered with a redirect, which this request does not follow');
              t.status = r.status;
              t.statusText = r.statusText || "";
              t.finalUrl = r.url || "";
              var names = [];
              r.headers.forEach(function(value, name) { names.push(name + ': ' + value); });
              t.headers = names.join('\n');
              // A missing header gives Number(null), which is 0 and passes. The running total
              // below therefore has to enforce the cap by itself; this test merely ends an
              // oversized transfer before its body is read.
              var declared = Number(r.headers.get('content-length'));
              if (limit > 0 && declared > limit) {
                  t.overLimit = true;
                  if (ctrl) ctrl.abort();
                  return fail('over the limit');
              }
              var chunks = [];
              var total = 0;
              if (r.body && r.body.getReader) {
                  var reader = r.body.getReader();
                  for (;;) {
                      var part = await reader.read();
                      if (part.done) break;
                      // Counted before the chunk is stored: with a limit of 100 and 90 bytes held,
                      // a 20-byte chunk makes 110 and ends the transfer. A body of exactly 100
                      // bytes is accepted.
                      total += part.value.length;
                      if (limit > 0 && total > limit) {
                          t.overLimit = true;
                          if (ctrl) ctrl.abort();
                          return fail('over the limit');
                      }
                      chunks.push(part.value);
                  }
              } else {
                  // Without a readable stream the body comes in one piece, so its size can be
                  // tested only after it has been read.
                  var whole = new Uint8Array(await r.arrayBuffer());
                  total = whole.length;
                  if (limit > 0 && total > limit) {
                      t.overLimit = true;
                      return fail('over the limit');
                  }
                  chunks.push(whole);
              }
              // Joins the chunks in order: pieces of 3 and 5 bytes give an array of 8, written at
              // offsets 0 and 3.
              var out = new Uint8Array(total);
              var at = 0;
              chunks.forEach(function(c) {
                  out.set(c, at);
                  at += c.length;
              });
              t.body = out;
              finish();
          })()
              .catch(function(e) {
                  // Cancelling and timing out both abort the fetch and arrive here as the same
                  // kind of rejection, so the flags decide the message; cancelling takes
                  // precedence.
                  if (t.cancelled) return fail('request cancelled');
                  if (t.timedOut) return fail('Timeout was reached');
                  fail('network error: ' + (e && e.message ? e.message : String(e)));
              });
      });

// 0 while the transfer runs; 1 once done.
EM_JS(int, pelko_http_done, (int id), {
    var t = Module['pelkoHttp'] && Module['pelkoHttp'][id];
    return !t || t.done ? 1 : 0;
});
// clang-format on

// Moves a finished transfer's answer onto the heap (malloc'd; the caller frees) and forgets it.
// Returns the status; out = [headers, statusText, error, body, bodyLength, overLimit, final
// address].
// clang-format off
EM_JS(int, pelko_http_take, (int id, int* out), {
    var table = Module['pelkoHttp'] || {};
    var t = table[id];
    delete table[id];
    var text = function(s) {
        // lengthBytesUTF8 leaves out the terminating zero, hence the extra byte. It counts bytes,
        // not characters: "é" needs 3 here.
        var n = lengthBytesUTF8(s) + 1;
        var p = _malloc(n);
        stringToUTF8(s, p, n);
        return p;
    };
    if (!t) t = {status : 0, headers : "", statusText : "", error : 'request lost', body : null};
    HEAP32[(out >> 2) + 0] = text(t.headers);
    HEAP32[(out >> 2) + 1] = text(t.statusText);
    HEAP32[(out >> 2) + 2] = text(t.error);
    var length = t.body ? t.body.length : 0;
    var p = _malloc(Math.max(length, 1));
    if (length) HEAPU8.set(t.body, p);
    HEAP32[(out >> 2) + 3] = p;
    HEAP32[(out >> 2) + 4] = length;
    HEAP32[(out >> 2) + 5] = t.overLimit ? 1 : 0;
    HEAP32[(out >> 2) + 6] = text(t.finalUrl || "");
    return t.error ? 0 : t.status;
});
// clang-format on

// clang-format off
EM_JS(void, pelko_http_cancel, (int id), {
    var table = Module['pelkoHttp'] || {};
    var t = table[id];
    delete table[id];
    if (t) {
        // The entry has already left the table, so C++ no longer sees this transfer; the flag only
        // tells the pending promise why it was aborted.
        t.cancelled = true;
        if (t.ctrl) t.ctrl.abort();
    }
});
// clang-format on

// An absolute http(s) address from `input` against `base` as the page would resolve it, or
// "!" and the reason. malloc'd.
// clang-format off
EM_JS(char*, pelko_url_resolve, (const char* input, const char* base), {
    var text = function(s) {
        var n = lengthBytesUTF8(s) + 1;
        var p = _malloc(n);
        stringToUTF8(s, p, n);
        return p;
    };
    var b = UTF8ToString(base);
    var resolved;
    try {
        if (b.length) {
            try {
                var dir = new URL(b);
                if (!dir.pathname.endsWith('/')) dir.pathname += '/';
                b = dir.href;
            } catch (e) {
                // A fixed marker, which Resolve compares in full so that it can blame the content
                // base rather than the address.
                return text('!base');
            }
            resolved = new URL(UTF8ToString(input), b);
        } else {
            resolved = new URL(UTF8ToString(input));
        }
    } catch (e) {
        return text('!' + (e && e.message ? e.message : 'not an address'));
    }
    return text(resolved.href);
});
// clang-format on

std::string Take(int raw) {
    // Takes ownership of a C string that the page allocated: copies it, then frees it, so each raw
    // value may be passed here once. A null pointer gives an empty string.
    char* p = reinterpret_cast<char*>(static_cast<std::intptr_t>(raw));
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

// "name: value" lines as the desktop's client reports them, in arrival order.
std::vector<std::pair<std::string, std::string>> ParseHeaders(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        if (const auto colon = line.find(':'); colon != std::string_view::npos)
            out.emplace_back(std::string(eng::http_detail::Trim(line.substr(0, colon))),
                             std::string(eng::http_detail::Trim(line.substr(colon + 1))));
        start = end + 1;
    }
    return out;
}

}  // namespace

namespace eng {
using namespace http_detail;

// Ties the caller's request to the entry of the same id on the JavaScript side. That entry remains
// until it is taken or cancelled, so a Transfer must not be dropped before one of the two has
// happened.
struct HttpClient::Transfer {
    std::shared_ptr<HttpRequest> request;
    int id = 0;
    std::string method;
    std::size_t limit = 0;
};

// No native queue is created here, so there is nothing to release; EnsureQueue likewise just
// reports success.
void HttpClient::MultiDeleter::operator()(void*) const {}

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)) {}

HttpClient::~HttpClient() {
    // The browser would otherwise carry on with the transfers and keep their entries after the
    // client is gone.
    CancelAll();
}

bool HttpClient::EnsureQueue() {
    return true;
}

// Turns a caller's address into an absolute one, or returns nothing and sets the reason if `error`
// is not null. The scheme is checked on the resolved form, since a relative input takes its scheme
// from the content base.
std::optional<std::string> HttpClient::Resolve(std::string_view url, std::string* error) const {
    auto fail = [error](std::string text) -> std::optional<std::string> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    std::string input, settled, why;
    // True means that no resolving by the page is needed: `settled` then holds the result or, if
    // it is empty, `why` holds the reason for refusal.
    if (PreResolve(url, &input, &settled, &why)) {
        if (settled.empty()) return fail(std::move(why));
        return settled;
    }
    const std::string& base = settings_.contentBase;
    // The base is passed only for an input without a scheme, so an unusable content base does not
    // spoil absolute addresses.
    char* raw = pelko_url_resolve(input.c_str(), HasScheme(input) ? "" : base.c_str());
    std::string resolved = raw ? raw : "!";
    std::free(raw);
    if (resolved == "!base") return fail("content base '" + base + "' is not a valid address");
    // A resolved address starts with its scheme, so a leading '!' can only mark a failure.
    if (resolved.starts_with('!'))
        return fail("cannot use address '" + input + "': " + resolved.substr(1));
    const std::string scheme = resolved.substr(0, resolved.find(':'));
    if (!AllowedScheme(scheme))
        return fail("address scheme '" + scheme +
                    "' is not allowed (only http, https and file): " + input);
    return resolved;
}

std::shared_ptr<HttpRequest> HttpClient::Send(std::string url, HttpRequestOptions options) {
    // Shared by all clients because the page keeps a single table of transfers; a counter per
    // client would let two of them claim the same entry.
    static int nextId = 0;
    auto request = std::make_shared<HttpRequest>();
    const std::string method = options.method;
    // True means that the request needs no fetch, so it goes back to the caller without a
    // Transfer.
    if (Prepare(request, std::move(url), method)) return request;
    const bool post = method == "POST";
    std::string headers;
    for (const auto& [name, value] : options.headers) {
        // Checked before anything has started, so a refused header leaves no transfer behind to
        // clean up.
        if (!HeaderAllowed(name, value))
            return FailRequest(request, method, "a request header is malformed");
        if (!headers.empty()) headers += '\n';
        headers += name + ":" + value;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->id = ++nextId;
    transfer->method = method;
    // Kept with the transfer so that Finish can name the limit when the page reports overLimit.
    transfer->limit = settings_.maxBodyBytes;
    // The browser has one time-out for the whole transfer; the connect part is within it.
    pelko_http_start(
        transfer->id, method.c_str(), request->url.c_str(), headers.c_str(), options.body.data(),
        static_cast<int>(options.body.size()),
        static_cast<int>(std::max(
            0L, options.totalTimeoutMs > 0 ? options.totalTimeoutMs : settings_.totalTimeoutMs)),
        static_cast<double>(settings_.maxBodyBytes), post ? 0 : 1);
    transfers_.push_back(std::move(transfer));
    return request;
}

void HttpClient::Poll() {
    ReadLocalFiles();
    for (std::size_t i = 0; i < transfers_.size();) {
        if (!pelko_http_done(transfers_[i]->id)) {
            ++i;
            continue;
        }
        // Finish uses the Transfer by reference, so it must run before the erase. The index then
        // stays put, as the next transfer has moved into its place.
        Finish(*transfers_[i], 0);
        transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Never sent on: the browser has followed any redirect itself.
bool HttpClient::Finish(Transfer& transfer, int) {
    HttpRequest& request = *transfer.request;
    int out[7] = {};
    // Taking the answer removes the page's entry and hands over five allocations: four strings
    // that Take frees, and the body, which is freed at the end. It must therefore happen once per
    // transfer.
    const int status = pelko_http_take(transfer.id, out);
    const std::string headers = Take(out[0]);
    const std::string reason = Take(out[1]);
    const std::string error = Take(out[2]);
    // The body is not passed through Take, because it may contain zero bytes and would be cut at
    // the first one; it is copied by its length instead.
    char* body = reinterpret_cast<char*>(static_cast<std::intptr_t>(out[3]));
    const auto length = static_cast<std::size_t>(out[4]);
    const bool overLimit = out[5] != 0;
    const std::string finalUrl = Take(out[6]);
    request.headers = ParseHeaders(headers);
    // The browser follows redirects by itself; where one led elsewhere than the rule allows,
    // its answer is dropped as the desktop's would never have been fetched.
    std::string refused;
    // The final address is empty when no response came and equals the request's when nothing was
    // redirected; neither case needs the rule.
    if (!finalUrl.empty() && finalUrl != request.url && !RedirectAllowed(request.url, finalUrl))
        refused = "redirect from " + request.url + " to " + finalUrl +
                  " refused: only the same scheme, host and port are followed";
    if (!refused.empty()) {
        Broke(request, transfer.method, status, refused);
    } else if (!error.empty()) {
        Broke(request, transfer.method, 0, overLimit ? OverLimit(transfer.limit) : error);
    } else {
        Answered(request, transfer.method, status,
                 length ? std::string(body, length) : std::string(), reason);
    }
    // Reached on all three paths. Even an empty body has an allocation of at least one byte to
    // free.
    std::free(body);
    return false;
}

void HttpClient::CancelAll() {
    // The page's side is cancelled first, while the id is still at hand; the list is cleared only
    // after each request has been dealt with.
    CancelEach([](Transfer& transfer) -> HttpRequest& {
        pelko_http_cancel(transfer.id);
        return *transfer.request;
    });
    transfers_.clear();
}

}  // namespace eng
