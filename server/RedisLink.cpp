/*
 * Keeps one hiredis connection alive and runs batches of commands over it. Pipeline() hands a
 * batch to Send(), which gets a context from Get(), queues the whole batch and then reads the
 * replies in order. Get() reuses ctx_ while it is healthy and otherwise connects anew, first
 * asking the sentinels through Discover() when some are configured. A transport failure ends in
 * Drop(), so the next Get() starts from nothing, and the reason stays in error_.
 */
#include "server/RedisLink.h"

#include <cstring>

namespace pelko::scores {
namespace {

// Splits milliseconds into seconds and microseconds: 2500 gives {2, 500000}.
timeval Timeout(int ms) {
    return timeval{ms / 1000, (ms % 1000) * 1000};
}

// Returns a connected context that the caller must free, or nullptr. hiredis reports a failed
// connection through a context with err set, which still has to be freed here. The same timeout
// bounds the connect and, through redisSetTimeout, the later reads and writes.
redisContext* Connect(const std::string& host, int port, int ms) {
    redisContext* c = redisConnectWithTimeout(host.c_str(), port, Timeout(ms));
    if (!c) return nullptr;
    if (c->err) {
        redisFree(c);
        return nullptr;
    }
    redisSetTimeout(c, Timeout(ms));
    return c;
}

// Passes each argument with its length, so spaces or zero bytes in it cannot split or cut the
// command. The Reply is empty when the exchange itself failed, so test it before its type.
Reply Command(redisContext* c, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    return Reply(static_cast<redisReply*>(
        redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data())));
}

}  // namespace

void RedisLink::Drop() {
    // Clearing ctx_ makes a second Drop(), or the one in the destructor, harmless.
    if (ctx_) redisFree(ctx_);
    ctx_ = nullptr;
}

bool RedisLink::Discover(std::string& host, int& port) {
    // The first sentinel that answers names the primary.
    for (const auto& [sh, sp] : address_.sentinels) {
        // A sentinel gets at most 500 ms, so that a dead one does not use up the whole timeout
        // before the next is asked.
        redisContext* s = Connect(sh, sp, std::min(address_.timeoutMs, 500));
        if (!s) continue;
        Reply r = Command(s, {"SENTINEL", "get-master-addr-by-name", address_.master});
        // The reply has its own memory, so it outlives the context it came from.
        redisFree(s);
        // A sentinel that does not know this master answers nil, which fails the array test and
        // moves on to the next sentinel.
        if (r && r->type == REDIS_REPLY_ARRAY && r->elements == 2 &&
            r->element[0]->type == REDIS_REPLY_STRING &&
            r->element[1]->type == REDIS_REPLY_STRING) {
            host.assign(r->element[0]->str, r->element[0]->len);
            port = std::atoi(std::string(r->element[1]->str, r->element[1]->len).c_str());
            return port > 0;
        }
    }
    error_ = "no sentinel names a primary for " + address_.master;
    return false;
}

redisContext* RedisLink::Get() {
    // hiredis cannot go on with a context once err is set, so it is replaced instead of reused.
    if (ctx_ && ctx_->err) Drop();
    if (ctx_) return ctx_;
    // With sentinels configured, Discover() overwrites both values; without them the fixed address
    // stands.
    std::string host = address_.host;
    int port = address_.port;
    if (!address_.sentinels.empty() && !Discover(host, port)) return nullptr;
    ctx_ = Connect(host, port, address_.timeoutMs);
    if (!ctx_) {
        error_ = "cannot connect to Redis at " + host + ":" + std::to_string(port);
        return nullptr;
    }
    if (!address_.sentinels.empty()) {
        // Sentinel may name a server that has just been turned into a replica: ask it.
        Reply role = Command(ctx_, {"ROLE"});
        // ROLE answers an array whose first element is "master" on a primary.
        if (!role || role->type != REDIS_REPLY_ARRAY || role->elements < 1 ||
            role->element[0]->type != REDIS_REPLY_STRING ||
            std::string(role->element[0]->str, role->element[0]->len) != "master") {
            error_ = "the server Sentinel named is not the primary (yet)";
            Drop();
            return nullptr;
        }
    }
    return ctx_;
}

std::vector<Reply> RedisLink::Pipeline(const std::vector<std::vector<std::string>>& commands) {
    // Taken before Send(), which may drop or open the link. Only a link that was already open can
    // have gone stale, so a failure on a fresh one is not tried again. The second Send() repeats
    // the whole batch, so commands must bear being run twice.
    const bool wasOpen = ctx_ != nullptr;
    auto out = Send(commands);
    if (out.empty() && wasOpen) out = Send(commands);
    return out;
}

std::vector<Reply> RedisLink::Send(const std::vector<std::vector<std::string>>& commands) {
    redisContext* c = Get();
    if (!c) return {};
    for (const auto& cmd : commands) {
        // These arrays may go at the end of the pass, because hiredis copies the formatted command
        // into its output buffer.
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const auto& a : cmd) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        if (redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data()) !=
            REDIS_OK) {
            // The text lives in the context, so it is copied before Drop() frees it.
            error_ = c->errstr;
            Drop();
            return {};
        }
    }
    std::vector<Reply> out;
    bool demoted = false;
    // Reads exactly one reply per command. A reply left unread would be taken for the answer to a
    // later batch, which is why a failure halfway drops the connection.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        void* r = nullptr;
        if (redisGetReply(c, &r) != REDIS_OK || !r) {
            error_ = c->err ? c->errstr : "no reply";
            Drop();
            return {};
        }
        Reply reply(static_cast<redisReply*>(r));
        // These errors come from a server that cannot serve as the primary now. The replies are
        // still returned, and the drop waits until after the loop because c is needed for the
        // remaining reads.
        if (reply->type == REDIS_REPLY_ERROR && (std::strncmp(reply->str, "READONLY", 8) == 0 ||
                                                 std::strncmp(reply->str, "LOADING", 7) == 0 ||
                                                 std::strncmp(reply->str, "MASTERDOWN", 10) == 0)) {
            error_ = std::string(reply->str, reply->len);
            demoted = true;
        }
        out.push_back(std::move(reply));
    }
    if (demoted) Drop();  // the next call asks Sentinel again
    return out;
}

}  // namespace pelko::scores
