#pragma once
// The engine's HTTP client as a frame system, and `co_await` on a request inside a routine:
//
//   auto req = co_await HttpService::Get("questions/Georgian/POLITIKA.json");
//   if (req->isNetworkError || req->isHttpError) ...
//
// Transfers advance once per frame, before routines resume; nothing blocks a frame.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/net/Http.h"

namespace eng {

class HttpService : public System {
public:
    explicit HttpService(HttpSettings settings = {});
    ~HttpService() override;

    HttpClient& Client() { return client_; }
    void BeforeRoutines() override { client_.Poll(); }
    // Transfers only advance when polled: a frame loop that sleeps would stall them.
    double IdleSeconds() const override { return client_.Pending() > 0 ? 0.0 : kNoDeadline; }

    static HttpService* Current() { return current_; }
    // A GET through the current service; without one the request fails at once.
    static std::shared_ptr<HttpRequest> Get(std::string url);
    // A GET or POST with a body and headers through the current service.
    static std::shared_ptr<HttpRequest> Send(std::string url, HttpRequestOptions options);

private:
    HttpClient client_;
    HttpService* previous_ = nullptr;
    static inline HttpService* current_ = nullptr;
};

struct HttpAwaiter {
    std::shared_ptr<HttpRequest> request;
    bool await_ready() const noexcept { return !request || request->IsDone(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        auto r = request;
        detail::Park(h, WaitUntil{[r] { return r->IsDone(); }}.MakeWait());
    }
    std::shared_ptr<HttpRequest> await_resume() const noexcept { return request; }
};

inline HttpAwaiter operator co_await(std::shared_ptr<HttpRequest> request) {
    return HttpAwaiter{std::move(request)};
}

}  // namespace eng
