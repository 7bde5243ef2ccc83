/*
 * Routes the static Get and Send to the client of the newest service, and links services through
 * previous_ so that ending one brings back the one before it.
 */
#include "engine/net/HttpService.h"

#include "engine/core/Log.h"

namespace eng {

HttpService::HttpService(HttpSettings settings) : client_(std::move(settings)), previous_(current_) {
    current_ = this;
}

HttpService::~HttpService() {
    client_.CancelAll();
    // Only the current service steps back, so nested services must end in reverse order of
    // creation.
    if (current_ == this) current_ = previous_;
}

std::shared_ptr<HttpRequest> HttpService::Get(std::string url) {
    if (current_) return current_->client_.Get(std::move(url));
    Log::Error("http: no client is running for GET " + url);
    return HttpRequest::Failed(std::move(url), "no HTTP client is running");
}

std::shared_ptr<HttpRequest> HttpService::Send(std::string url, HttpRequestOptions options) {
    if (current_) return current_->client_.Send(std::move(url), std::move(options));
    Log::Error("http: no client is running for " + options.method + " " + url);
    return HttpRequest::Failed(std::move(url), "no HTTP client is running");
}

}  // namespace eng
