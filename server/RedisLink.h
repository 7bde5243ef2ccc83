#pragma once
// One Redis connection (hiredis contexts are not shared between threads): to a fixed server, or
// to the primary that Redis Sentinel names, found again after every failure so that a failover
// is followed.
#include <hiredis/hiredis.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pelko::scores {

struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

struct StoreAddress {
    std::string host = "127.0.0.1";
    int port = 6379;
    std::vector<std::pair<std::string, int>> sentinels;  // empty: host and port
    std::string master = "pelko";
    int timeoutMs = 2000;
};

class RedisLink {
public:
    explicit RedisLink(StoreAddress address) : address_(std::move(address)) {}
    ~RedisLink() { Drop(); }
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // Sends `commands` in one round trip: their replies, or empty when the link failed (the
    // reason in LastError()). A link that went stale while idle is replaced once; a reply that
    // says this server is no longer the primary drops the link for the next call.
    std::vector<Reply> Pipeline(const std::vector<std::vector<std::string>>& commands);
    const std::string& LastError() const { return error_; }
    void Drop();

private:
    redisContext* Get();
    bool Discover(std::string& host, int& port);
    std::vector<Reply> Send(const std::vector<std::vector<std::string>>& commands);

    StoreAddress address_;
    redisContext* ctx_ = nullptr;
    std::string error_;
};

}  // namespace pelko::scores
