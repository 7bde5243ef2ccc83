/*
 * Serves the leaderboard over HTTP and keeps its data in Redis. Start or Run goes through Bind,
 * which registers the routes and claims the port before the server listens. A request first passes
 * the rate limiter, then its handler validates the input, sends a pipeline on the worker thread's
 * own Redis connection and turns the replies into JSON. Redis failures come back as an empty reply
 * list, which the handlers answer with 503. The buckets are the state that workers share and
 * change, under bucketsMutex_.
 */
#include "server/ScoreServer.h"

#include <hiredis/hiredis.h>
#include <httplib.h>

#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/ScoreRequest.h"

namespace pelko::scores {
namespace {

struct ReplyDeleter {
    // Freeing an array reply frees its elements too, so pointers into a reply must not outlive its
    // Reply.
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// One Redis connection per worker thread (a hiredis context is not shared between threads);
// it reconnects after any failure.
class Redis {
public:
    Redis(std::string host, int port) : host_(std::move(host)), port_(port) {}
    ~Redis() { Drop(); }

    // Returns a usable context or null. A hiredis context that has recorded an error cannot be
    // used again, so it is replaced here.
    redisContext* Get() {
        if (ctx_ && ctx_->err) Drop();
        if (!ctx_) {
            // Two seconds, used for connecting and then for reads and writes, so a hanging Redis
            // cannot hold a worker forever.
            timeval tv{2, 0};
            ctx_ = redisConnectWithTimeout(host_.c_str(), port_, tv);
            if (!ctx_ || ctx_->err) {
                Drop();
                return nullptr;
            }
            redisSetTimeout(ctx_, tv);
        }
        return ctx_;
    }
    void Drop() {
        if (ctx_) redisFree(ctx_);
        ctx_ = nullptr;
    }
    // Sends `commands` in one round trip; their replies, or empty when the link failed. A link
    // that went stale while idle (Redis restarted) is replaced once.
    std::vector<Reply> Pipeline(const std::vector<std::vector<std::string>>& commands) {
        // A retry makes sense just for a link that was open before; a failed new connection would
        // most likely fail again. The first attempt may already have been carried out, so commands
        // sent through here must bear repeating, as ZADD GT and HSET with the same values do.
        const bool wasOpen = ctx_ != nullptr;
        auto out = Send(commands);
        if (out.empty() && wasOpen) out = Send(commands);
        return out;
    }

private:
    // Queues the commands in hiredis's buffer, then reads one reply for each, in order; the first
    // read also flushes the buffer. The result has as many replies as there are commands, or none.
    std::vector<Reply> Send(const std::vector<std::vector<std::string>>& commands) {
        redisContext* c = Get();
        if (!c) return {};
        for (const auto& cmd : commands) {
            // Arguments go out with explicit lengths, so spaces or quotes in a player's name
            // cannot split or alter a command.
            std::vector<const char*> argv;
            std::vector<size_t> lens;
            for (const auto& a : cmd) {
                argv.push_back(a.data());
                lens.push_back(a.size());
            }
            if (redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(),
                                       lens.data()) != REDIS_OK) {
                Drop();
                return {};
            }
        }
        std::vector<Reply> out;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            void* r = nullptr;
            if (redisGetReply(c, &r) != REDIS_OK || !r) {
                // The connection is dropped because replies still on their way would otherwise be
                // taken as answers to the next pipeline.
                Drop();
                return {};
            }
            out.emplace_back(static_cast<redisReply*>(r));
        }
        return out;
    }

    std::string host_;
    int port_;
    redisContext* ctx_ = nullptr;
};

// The connection is built on a thread's first use and lives as long as the thread. It is rebuilt
// if the same thread is asked for another host or port. The reference must stay on the calling
// thread.
Redis& ThreadRedis(const ServerOptions& o) {
    thread_local std::unique_ptr<Redis> redis;
    thread_local std::string key;
    std::string want = o.redisHost + ":" + std::to_string(o.redisPort);
    if (!redis || key != want) {
        redis = std::make_unique<Redis>(o.redisHost, o.redisPort);
        key = want;
    }
    return *redis;
}

// The report transaction touches this key and NamesKey's together, and a Redis cluster allows that
// for keys in one slot. Keep the braces the same in both.
std::string ScoresKey(const std::string& board) {
    return "pelko:{" + board + "}:scores";
}
std::string NamesKey(const std::string& board) {
    return "pelko:{" + board + "}:names";
}

void Json(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json");
}

// Covers a missing reply and an error reply; callers still check the type before reading elements,
// integers or strings.
bool IsError(const Reply& r) {
    return !r || r->type == REDIS_REPLY_ERROR;
}

}  // namespace

ScoreServer::ScoreServer(ServerOptions options)
    : options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {}

ScoreServer::~ScoreServer() {
    // The serving thread and the route handlers use this object, so they must be finished before
    // the members go.
    Stop();
}

// Takes one token from the client's bucket, or returns false when less than one is left. With the
// defaults, a new client can send 40 requests at once, the next is refused, and a token returns
// every 1/20 s. A rate of zero or less turns the limit off; a burst below 1 would refuse
// everything.
bool ScoreServer::Allow(const std::string& client) {
    if (options_.ratePerSecond <= 0) return true;
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(bucketsMutex_);
    if (buckets_.size() > 100000) {
        // Forget clients that have been quiet long enough to have a full bucket again.
        std::erase_if(buckets_, [&](const auto& kv) {
            // With the defaults this means idle for more than 40 / 20 = 2 seconds. Dropping such a
            // bucket changes nothing for the client, since a new one starts full.
            return std::chrono::duration<double>(now - kv.second.at).count() *
                       options_.ratePerSecond >
                   options_.burst;
        });
    }
    auto [it, fresh] = buckets_.try_emplace(client, Bucket{options_.burst, now});
    Bucket& b = it->second;
    if (!fresh) {
        double dt = std::chrono::duration<double>(now - b.at).count();
        // Time is credited before the token check, so refused requests do not lose the fraction
        // gained so far.
        b.tokens = std::min(options_.burst, b.tokens + dt * options_.ratePerSecond);
        b.at = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

void ScoreServer::Routes() {
    httplib::Server& s = *http_;
    s.set_payload_max_length(kMaxBody);
    s.set_read_timeout(5, 0);
    s.set_write_timeout(5, 0);
    s.set_keep_alive_max_count(1000);
    s.set_keep_alive_timeout(options_.keepAliveSeconds);
    s.set_tcp_nodelay(true);  // answers are small: no waiting for a delayed ACK
    const int threads = options_.threads;
    // The server takes ownership of the pool returned here.
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Runs ahead of the routes, so a refused request never reaches Redis. Health checks count
    // against the limit too.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (!Allow(ClientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"),
                                 options_.trustedProxies))) {
            res.set_header("Retry-After", "1");
            Json(res, 429, ErrorJson("too many requests"));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    s.Get("/v1/health", [this](const httplib::Request&, httplib::Response& res) {
        auto r = ThreadRedis(options_).Pipeline({{"PING"}});
        if (r.empty() || IsError(r[0]))
            return Json(res, 503, ErrorJson("the store is unavailable"));
        Json(res, 200, R"({"status":"ok"})");
    });

    s.Post("/v1/scores", [this](const httplib::Request& req, httplib::Response& res) {
        auto type = req.get_header_value("Content-Type");
        // Tests the prefix, so "application/json; charset=utf-8" is accepted as well.
        if (type.rfind("application/json", 0) != 0)
            return Json(res, 415, ErrorJson("the body must be application/json"));
        ParseError err;
        auto report = ParseReport(req.body, err);
        if (!report) return Json(res, 400, ErrorJson(err.message));
        // One transaction: the best score and the shown name move together.
        auto r = ThreadRedis(options_).Pipeline(
            {{"MULTI"},
             {"ZADD", ScoresKey(report->board), "GT", std::to_string(report->score), report->id},
             {"HSET", NamesKey(report->board), report->id, report->player},
             {"EXEC"}});
        // MULTI and EXEC bracket the two writes, whose own replies merely say they were queued. A
        // command refused while queueing makes EXEC reply with an error, and a transaction that
        // ran replies with an array. The name is written even when GT keeps an older, higher
        // score.
        if (r.size() != 4 || IsError(r[0]) || IsError(r[3]) || r[3]->type != REDIS_REPLY_ARRAY)
            return Json(res, 503, ErrorJson("the store is unavailable; try again"));
        Json(res, 200, R"({"status":"stored"})");
    });

    s.Get(R"(/v1/boards/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::string board = req.matches[1];
        // The name becomes part of the Redis keys, where a brace would disturb the hash tag.
        if (!ValidBoardName(board)) return Json(res, 400, ErrorJson("unknown board name"));
        auto limit = ParseLimit(req.has_param("limit") ? req.get_param_value("limit") : "");
        if (!limit) return Json(res, 400, ErrorJson("'limit' must be 1 to 100"));
        // An empty "player" value is treated like an absent one: no row is marked or added.
        std::string me = req.has_param("player") ? req.get_param_value("player") : "";
        if (!me.empty() && !ValidPlayerId(me))
            return Json(res, 400, ErrorJson("'player' must be 16 lowercase hex digits"));
        Redis& redis = ThreadRedis(options_);
        // The range includes both ends, so a limit of 10 asks for 0 to 9.
        std::vector<std::vector<std::string>> cmds = {
            {"ZREVRANGE", ScoresKey(board), "0", std::to_string(*limit - 1), "WITHSCORES"}};
        // These land in r[1], r[2] and r[3], which therefore exist just when me is not empty; the
        // own-row code below relies on that order.
        if (!me.empty()) {
            cmds.push_back({"ZREVRANK", ScoresKey(board), me});
            cmds.push_back({"ZSCORE", ScoresKey(board), me});
            cmds.push_back({"HGET", NamesKey(board), me});
        }
        auto r = redis.Pipeline(cmds);
        if (r.size() != cmds.size() || IsError(r[0]) || r[0]->type != REDIS_REPLY_ARRAY)
            return Json(res, 503, ErrorJson("the store is unavailable; try again"));
        std::vector<std::string> ids;
        std::vector<std::string> scores;
        // WITHSCORES gives a flat list of id, score, id, score, hence the step of 2.
        for (size_t i = 0; i + 1 < r[0]->elements; i += 2) {
            ids.emplace_back(r[0]->element[i]->str, r[0]->element[i]->len);
            scores.emplace_back(r[0]->element[i + 1]->str, r[0]->element[i + 1]->len);
        }
        std::vector<std::string> names(ids.size());
        // The names need a second round trip because the ids are known only now. HMGET without
        // fields is an error, so an empty board skips it.
        if (!ids.empty()) {
            std::vector<std::string> hm = {"HMGET", NamesKey(board)};
            hm.insert(hm.end(), ids.begin(), ids.end());
            auto n = redis.Pipeline({hm});
            if (n.size() != 1 || IsError(n[0]) || n[0]->type != REDIS_REPLY_ARRAY)
                return Json(res, 503, ErrorJson("the store is unavailable; try again"));
            // HMGET answers in the order of the ids, with nil for an unknown one, whose name then
            // stays empty.
            for (size_t i = 0; i < names.size() && i < n[0]->elements; ++i)
                if (n[0]->element[i]->type == REDIS_REPLY_STRING)
                    names[i].assign(n[0]->element[i]->str, n[0]->element[i]->len);
        }
        nlohmann::json out = {{"board", board}, {"entries", nlohmann::json::array()}};
        bool meListed = false;
        for (size_t i = 0; i < ids.size(); ++i) {
            bool mine = !me.empty() && ids[i] == me;
            meListed = meListed || mine;
            out["entries"].push_back({{"rank", i + 1},
                                      {"player", names[i]},
                                      {"score", std::stoll(scores[i])},
                                      {"mine", mine}});
        }
        // The player's own row under the top when it is not among them.
        if (!me.empty() && !meListed && r[1]->type == REDIS_REPLY_INTEGER &&
            r[2]->type == REDIS_REPLY_STRING) {
            // ZREVRANK counts from 0, so a reply of 41 is shown as rank 42. For a player not on
            // the board it replies nil, which the type check above turns into no extra row.
            out["entries"].push_back(
                {{"rank", r[1]->integer + 1},
                 {"player", r[3]->type == REDIS_REPLY_STRING ? std::string(r[3]->str, r[3]->len)
                                                             : std::string()},
                 {"score", std::stoll(std::string(r[2]->str, r[2]->len))},
                 {"mine", true}});
        }
        Json(res, 200, out.dump());
    });

    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // This handler also sees error responses the routes have made themselves; the test keeps
        // their messages and fills in those the HTTP library leaves without a body.
        if (res.body.empty()) {
            const char* m = res.status == 413   ? "the body is too large"
                            : res.status == 404 ? "no such address"
                                                : "bad request";
            Json(res, res.status, ErrorJson(m));
        }
    });
}

// Registers the routes each time it is called, so use Start or Run once per object. On failure
// with a fixed port, port_ stays -1.
bool ScoreServer::Bind() {
    Routes();
    if (options_.port == 0) {
        port_ = http_->bind_to_any_port(options_.bind.c_str());
        return port_ > 0;
    }
    if (!http_->bind_to_port(options_.bind.c_str(), options_.port)) return false;
    port_ = options_.port;
    return true;
}

bool ScoreServer::Start() {
    if (!Bind()) return false;
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // Waits up to about a second (500 times 2 ms) for the loop to come up, so that a Stop() soon
    // after normally meets a running server. True is returned even if the wait runs out.
    for (int i = 0; i < 500 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

bool ScoreServer::Run() {
    if (!Bind()) return false;
    return http_->listen_after_bind();
}

// Stopping comes before joining, as the thread returns once the server stops listening. A second
// call finds nothing to join. Do not call it from the serving thread, which would wait for itself.
// After Run there is no thread, and stop() alone ends the loop.
void ScoreServer::Stop() {
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace pelko::scores
