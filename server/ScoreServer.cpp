/*
 * Serves leaderboards over HTTP with Redis as the store. HttpFront passes each request to
 * State::Handle(), which routes it, applies the rate limit and calls the method for that path;
 * State::Observe() then counts and logs the finished exchange. A report is parsed, its score set
 * against the age of the player's identity, its record replayed if it has one, and written by one
 * Lua script that checks the proof. State holds the limiters, counters and token cache that worker
 * threads share, while each thread has a Redis link of its own. ScoreServer starts and stops the
 * front around that state.
 */
#include "server/ScoreServer.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "server/RedisLink.h"
#include "server/Replay.h"

namespace pelko::scores {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The report, in one round trip and one atomic step: the proof checked against the identity
// (ARGV[7], the digest of the secret: comparing digests leaks nothing of the secret) and its
// age against the least a game of this score needs (ARGV[8] now, ARGV[9] that age, in ms);
// then the best score kept, the name with it, the identity kept alive by its use, and the
// board cut back to its size (with the names of those who fell off).
constexpr const char* kReportScript = R"lua(
local p = redis.call('HMGET', KEYS[3], 'secret', 'created')
if not p[1] or not p[2] then return -1 end
if p[1] ~= ARGV[7] then return -2 end
if tonumber(ARGV[8]) - tonumber(p[2]) < tonumber(ARGV[9]) then return -3 end
redis.call('ZADD', KEYS[1], 'GT', ARGV[2], ARGV[1])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
redis.call('EXPIRE', KEYS[3], ARGV[5])
if ARGV[6] == '1' and tonumber(redis.call('ZSCORE', KEYS[1], ARGV[1])) == tonumber(ARGV[2]) then
  redis.call('HSET', KEYS[4], ARGV[1], ARGV[2])
end
local cap = tonumber(ARGV[4])
local n = redis.call('ZCARD', KEYS[1])
if n > cap then
  local gone = redis.call('ZRANGE', KEYS[1], 0, n - cap - 1)
  redis.call('ZREMRANGEBYRANK', KEYS[1], 0, n - cap - 1)
  for i = 1, #gone, 1000 do
    redis.call('HDEL', KEYS[2], unpack(gone, i, math.min(i + 999, #gone)))
    redis.call('HDEL', KEYS[4], unpack(gone, i, math.min(i + 999, #gone)))
  end
end
return 1
)lua";

// An identity is written once: its creation time (the start of the plausible-score clock)
// never moves. Answers the time it was created.
constexpr const char* kIdentityScript = R"lua(
local c = redis.call('HGET', KEYS[1], 'created')
if c then return c end
redis.call('HSET', KEYS[1], 'secret', ARGV[1], 'created', ARGV[2], 'kind', ARGV[3])
redis.call('EXPIRE', KEYS[1], ARGV[4])
return ARGV[2]
)lua";

// The braces are the Redis Cluster hash tag: only the text inside them picks the slot, so the keys
// of one board stay together.
std::string ScoresKey(const std::string& board) {
    return "pelko:{" + board + "}:scores";
}
std::string NamesKey(const std::string& board) {
    return "pelko:{" + board + "}:names";
}
std::string VerifiedKey(const std::string& board) {
    return "pelko:{" + board + "}:verified";
}
// Names the hash that holds an identity's 'secret', 'created' and 'kind'.
std::string PlayerKey(const std::string& id) {
    return "pelko:player:" + id;
}

HttpResponse Json(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Counts an empty Reply as an error too. A nil from Redis is not an error here, so callers still
// check the type they need.
bool IsError(const Reply& r) {
    return !r || r->type == REDIS_REPLY_ERROR;
}

// Writes the high half of each byte first, so 0xA3 becomes "a3" and n bytes give 2n characters.
std::string Hex(const unsigned char* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Gives 64 lowercase digits. Guest secrets and social tokens both pass through here, so neither is
// kept as it came.
std::string Sha256Hex(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    return Hex(md, len);
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> b(bytes);
    // Throws instead of going on with bytes that were not filled: ids and secrets must not be
    // predictable.
    if (RAND_bytes(b.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("no entropy");
    return Hex(b.data(), bytes);
}

bool SameSecret(const std::string& a, const std::string& b) {
    // CRYPTO_memcmp takes the same time wherever the first difference lies. It needs equal
    // lengths, hence the size test first.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

long long NowMs() {
    // Uses the system clock because these times are stored in Redis and compared later, perhaps by
    // another process; a steady clock's values mean nothing outside the machine's current run.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The bearer token of an Authorization header; empty when there is none.
std::string Bearer(const HttpRequest& req) {
    std::string h = req.Header("authorization");
    // "bearer " is 7 characters long, so anything under 8 holds no token. The scheme is compared
    // without regard to case. A token over 4096 characters is treated like a missing one.
    if (h.size() < 8) return {};
    std::string scheme = h.substr(0, 7);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
    if (scheme != "bearer ") return {};
    std::string token = h.substr(7);
    while (!token.empty() && token.front() == ' ') token.erase(0, 1);
    if (token.size() > 4096) return {};
    return token;
}

// application/json, optionally with charset=utf-8, and nothing else.
bool JsonType(const std::string& value) {
    // Blanks go and letters become lowercase before the comparison, so "Application/JSON;
    // charset=UTF-8" passes. Any other parameter makes the type unacceptable.
    std::string v;
    for (char c : value)
        if (c != ' ' && c != '\t')
            v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v == "application/json" || v == "application/json;charset=utf-8";
}

// The token count is the one that held at the moment `at`; what has flowed in since is added when
// the key is next used.
struct TokenBucket {
    double tokens;
    SteadyClock::time_point at;
};

// Token buckets by key; forgets keys whose bucket is full again.
class Buckets {
public:
    Buckets(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
    bool Take(const std::string& key) {
        // A rate of zero or less switches this limit off.
        if (perSecond_ <= 0) return true;
        auto now = SteadyClock::now();
        std::lock_guard lock(mutex_);
        // Past 100000 keys, drops those idle for long enough to be full again. A forgotten key
        // starts with a full bucket on its return, so the sweep gives nobody more than they had.
        if (map_.size() > 100000) {
            std::erase_if(map_, [&](const auto& kv) {
                return std::chrono::duration<double>(now - kv.second.at).count() * perSecond_ >
                       burst_;
            });
        }
        auto [it, fresh] = map_.try_emplace(key, TokenBucket{burst_, now});
        TokenBucket& b = it->second;
        if (!fresh) {
            double dt = std::chrono::duration<double>(now - b.at).count();
            // With 2 tokens per second, a burst of 5 and 0.5 left, 1.5 seconds later there are 0.5
            // + 3 = 3.5. The minimum keeps a long pause from saving up more than the burst.
            b.tokens = std::min(burst_, b.tokens + dt * perSecond_);
            b.at = now;
        }
        // A refused request takes nothing, so trying again and again does not push back the moment
        // the next token is ready.
        if (b.tokens < 1.0) return false;
        b.tokens -= 1.0;
        return true;
    }

private:
    double perSecond_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, TokenBucket> map_;
};

// Upper bounds of the latency histogram in seconds. They must stay in rising order, since
// Observe() stops at the first bound that fits and MetricsText() adds the counts up in this order.
constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                             0.1,   0.25,   0.5,   1.0,  2.5,   5.0};

}  // namespace

// What the request handlers share. The callbacks given to HttpFront hold it by shared_ptr, and it
// outlasts a stop and restart, so counters, limits and the token cache carry on. Members used by
// several threads are atomic, guarded by a mutex or left unchanged after construction.
struct ScoreServer::State {
    explicit State(const ServerOptions& o)
        : options(o),
          limits(o.ratePerSecond, o.burst),
          newPerAddress(o.newPlayersPerHour / 3600.0, std::max(1.0, o.newPlayersPerHour)),
          newTotal(o.newPlayersPerHourTotal / 3600.0, std::max(1.0, o.newPlayersPerHourTotal)) {
        store.host = o.redisHost;
        store.port = o.redisPort;
        store.sentinels = o.sentinels;
        store.master = o.redisMaster;
        // A negative option means "choose": one replica must confirm when sentinels are
        // configured, because a failover could lose a write held by the primary alone, and none
        // otherwise.
        minReplicas = o.minReplicas >= 0 ? o.minReplicas : (o.sentinels.empty() ? 0 : 1);
        // Counts the State objects of this process, starting from 1, so each has a number that is
        // not used again. Link() depends on this.
        static std::atomic<std::uint64_t> serials{0};
        serial = ++serials;
    }

    ServerOptions options;
    StoreAddress store;
    int minReplicas = 0;
    std::uint64_t serial = 0;
    Buckets limits;
    // Refills at the hourly number divided by 3600 per second and holds at least one token: with
    // 0.5 per hour the bucket would otherwise stop at half a token and admit nobody.
    Buckets newPerAddress;
    Buckets newTotal;

    // Indexed by the status code itself, so 404 is counted in slot 404.
    std::array<std::atomic<std::uint64_t>, 600> byStatus{};
    // Each slot counts its own range only; the last one takes what exceeds the largest bound.
    // MetricsText() makes the running totals.
    std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> latency{};
    std::atomic<std::uint64_t> latencyMicros{0};
    std::atomic<std::uint64_t> storeErrors{0};
    std::atomic<std::uint64_t> rateLimited{0};
    // Replays under way now, held to options.replaysAtOnce by Score().
    std::atomic<int> replaysRunning{0};
    std::atomic<std::uint64_t> replays{0}, replaysRefused{0};
    std::mutex logMutex;
    // Borrowed from ScoreServer, which owns the front and sets this back to null before destroying
    // it.
    std::atomic<HttpFront*> front{nullptr};

    struct Verified {
        std::string networkId;
        SteadyClock::time_point until;
    };
    // Guards socialCache only and is not held during the request to the network.
    std::mutex socialMutex;
    std::unordered_map<std::string, Verified> socialCache;  // by SHA-256 of the token

    RedisLink& Link() {
        // One link per thread, because a hiredis context must not be shared. The link is rebuilt
        // when the thread last served another State, whose store may be elsewhere; a State's
        // memory address could be reused, its serial is not. Repeated calls in one request return
        // the same link, so LastError() belongs to the Pipeline() just made.
        thread_local std::unique_ptr<RedisLink> link;
        thread_local std::uint64_t owner = 0;
        if (!link || owner != serial) {
            link = std::make_unique<RedisLink>(store);
            owner = serial;
        }
        return *link;
    }

    void Log(const nlohmann::json& line) {
        if (!options.log) return;
        // Paths and other request text may hold invalid UTF-8, on which dump() throws by default;
        // the replace handler substitutes those bytes instead.
        std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        s += '\n';
        // The line is built before locking and written in one call, so lines from different
        // threads do not mix.
        std::lock_guard lock(logMutex);
        std::fwrite(s.data(), 1, s.size(), options.log);
        std::fflush(options.log);
    }

    void StoreFailed(const char* what, const std::string& error) {
        // Counted even when no log is configured, so the metric does not depend on logging.
        ++storeErrors;
        Log({{"event", "store_failure"}, {"during", what}, {"error", error}});
    }

    void Observe(const Exchange& e) {
        // The range test keeps an odd status from indexing outside the array.
        if (e.status >= 100 && e.status < 600) ++byStatus[static_cast<std::size_t>(e.status)];
        const double s = e.milliseconds / 1000.0;
        // Finds the first bound that is not below s: 0.03 seconds passes five bounds and lands in
        // slot 5, whose bound is 0.05. Ten seconds passes all twelve and lands in the extra slot
        // 12.
        std::size_t b = 0;
        while (b < kBuckets.size() && s > kBuckets[b]) ++b;
        ++latency[b];
        // Kept as whole microseconds so that an integer atomic can hold the sum; 12.5 ms adds
        // 12500.
        latencyMicros += static_cast<std::uint64_t>(e.milliseconds * 1000.0);
        if (!options.log) return;
        char when[32];
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        Log({{"time", when},
             {"method", std::string(e.method)},
             {"path", std::string(e.path)},
             {"status", e.status},
             {"ms", std::round(e.milliseconds * 100) / 100},
             {"peer", std::string(e.peer)}});
    }

    // Who holds a social token, asked of the network's graph (and remembered a while).
    std::optional<std::string> SocialHolder(const std::string& token) {
        // Without a configured graph no token can be checked, so social players are turned away.
        if (options.socialGraph.empty()) return std::nullopt;
        const std::string key = Sha256Hex(token);
        const auto now = SteadyClock::now();
        {
            // The inner block releases the lock before the network is asked. Two threads may then
            // ask about the same token at once; the later answer overwrites the earlier one.
            std::lock_guard lock(socialMutex);
            auto it = socialCache.find(key);
            if (it != socialCache.end() && it->second.until > now) return it->second.networkId;
        }
        // httplib's client takes only scheme, host and port, so the base is cut at the first slash
        // after "://", and the rest goes in front of the request path. A trailing slash is removed
        // so that a path of "/v1/" yields "/v1/me" and not "/v1//me".
        std::string base = options.socialGraph;
        std::size_t scheme = base.find("://");
        std::size_t slash = base.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        std::string origin = slash == std::string::npos ? base : base.substr(0, slash);
        std::string prefix = slash == std::string::npos ? "" : base.substr(slash);
        while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
        httplib::Client cli(origin);
        // The worker thread waits for this answer, so both phases get short limits.
        cli.set_connection_timeout(2, 0);
        cli.set_read_timeout(3, 0);
        // Keeps the player's token from being sent on to wherever a redirect points; a redirect
        // counts as a failed check below.
        cli.set_follow_location(false);
        auto res = cli.Get((prefix + "/me?fields=id").c_str(),
                           httplib::Headers{{"Authorization", "Bearer " + token}});
        // An unreachable network and a rejected token look alike to the caller. Neither is cached,
        // so the next request asks again.
        if (!res || res->status != 200) return std::nullopt;
        auto j = nlohmann::json::parse(res->body, nullptr, false);
        if (!j.is_object() || !j.contains("id")) return std::nullopt;
        std::string id;
        // Accepts the id as a string or as an integer. Any other type leaves it empty, and then
        // "s-" alone is too short for ValidSocialId().
        if (j["id"].is_string())
            id = j["id"].get<std::string>();
        else if (j["id"].is_number_unsigned() || j["id"].is_number_integer())
            id = std::to_string(j["id"].get<long long>());
        if (!ValidSocialId("s-" + id)) return std::nullopt;
        std::lock_guard lock(socialMutex);
        // Bounds the memory: expired entries go first, and if that frees nothing the whole cache
        // goes. A lost entry costs only another question to the network.
        if (socialCache.size() >= 10000) {
            std::erase_if(socialCache, [&](const auto& kv) { return kv.second.until <= now; });
            if (socialCache.size() >= 10000) socialCache.clear();
        }
        socialCache[key] = {id, now + std::chrono::seconds(options.socialCacheSeconds)};
        return id;
    }

    // Writes an identity if it is new; its creation time in ms, or nullopt when the store
    // failed. With replicas required, it is on one before it is handed out.
    std::optional<long long> Identity(const std::string& id, const std::string& secretHash,
                                      const char* kind, int ttlSeconds) {
        // The script writes only when the identity is missing. For one that exists it returns the
        // stored creation time and leaves secret, kind and expiry alone, so calling this again for
        // a social player does not restart the clock.
        std::vector<std::vector<std::string>> cmds = {{"EVAL", kIdentityScript, "1", PlayerKey(id),
                                                       secretHash, std::to_string(NowMs()), kind,
                                                       std::to_string(ttlSeconds)}};
        // WAIT counts the replicas that have the writes of its own connection, so it must travel
        // in the same pipeline as the write.
        if (minReplicas > 0)
            cmds.push_back(
                {"WAIT", std::to_string(minReplicas), std::to_string(options.replicaWaitMs)});
        auto r = Link().Pipeline(cmds);
        // The size is checked first, because a failed link returns no replies at all and r[0]
        // would not exist.
        if (r.size() != cmds.size() || IsError(r[0]) || r[0]->type != REDIS_REPLY_STRING) {
            StoreFailed("identity",
                        r.empty() ? Link().LastError() : (r[0] && r[0]->str ? r[0]->str : ""));
            return std::nullopt;
        }
        // WAIT answers how many replicas confirmed, which may be fewer than asked once its time is
        // up. The identity may then exist on the primary although the caller is told it failed.
        if (minReplicas > 0 && (r[1]->type != REDIS_REPLY_INTEGER || r[1]->integer < minReplicas)) {
            StoreFailed("identity", "no replica took it in time");
            return std::nullopt;
        }
        return std::atoll(std::string(r[0]->str, r[0]->len).c_str());
    }

    // The least an identity must have existed for a game of `score` to fit in its life (the
    // grace for a game begun just before included), in ms; -1 when no game could reach it.
    long long MinAgeMs(std::int64_t score) const {
        // A score within reach of the grace period alone needs no age. One out of reach even in
        // 1e9 seconds, where MaxReachableScore() stops counting time, gets -1.
        const double grace = options.gameGraceSeconds;
        if (MaxReachableScore(options.rules, grace) >= score) return 0;
        if (MaxReachableScore(options.rules, 1e9) < score) return -1;
        // Bisection in which hi can reach the score and lo cannot; the two tests above establish
        // that for the first pair. Narrowing 1e9 seconds to a millisecond takes about 40 halvings,
        // so 64 is only a ceiling. With the default rules and no grace, a score of 700 needs three
        // answers (120 x 6 = 720), so the result is about 3 seconds.
        double lo = 0, hi = 1e9;  // seconds beyond the grace
        for (int i = 0; i < 64 && hi - lo > 1e-3; ++i) {
            const double mid = (lo + hi) / 2;
            (MaxReachableScore(options.rules, mid + grace) >= score ? hi : lo) = mid;
        }
        // Takes hi and rounds up, so the age returned is one at which the score can be reached.
        return static_cast<long long>(std::ceil(hi * 1000.0));
    }

    bool KnownBoard(const std::string& board) const {
        // Only configured boards count, so a client cannot create new keys in Redis by inventing
        // names.
        return std::find(options.boards.begin(), options.boards.end(), board) !=
               options.boards.end();
    }

    HttpResponse Handle(const HttpRequest& req);
    HttpResponse Health();
    HttpResponse NewPlayer(const HttpRequest& req, const std::string& client);
    HttpResponse Score(const HttpRequest& req);
    HttpResponse Board(const HttpRequest& req, const std::string& board);
    std::string MetricsText() const;
};

// Settles path and method first, then answers /metrics, then charges the rate limit, then calls
// the method for the path. Requests with a wrong path or method therefore take no token.
HttpResponse ScoreServer::State::Handle(const HttpRequest& req) {
    struct Route {
        const char* path;
        const char* method;
    };
    static const Route kRoutes[] = {{"/v1/health", "GET"},
                                    {"/metrics", "GET"},
                                    {"/v1/players", "POST"},
                                    {"/v1/scores", "POST"}};
    // Stays null while no route matches, which means 404; a match with another method gets 405 and
    // the Allow header.
    const char* allowed = nullptr;
    std::string board;
    if (req.path.rfind("/v1/boards/", 0) == 0) {
        allowed = "GET";
        // "/v1/boards/" is 11 characters long. The rest may be empty or contain slashes; Board()
        // refuses such names.
        board = req.path.substr(11);
    } else {
        for (const Route& r : kRoutes)
            if (req.path == r.path) allowed = r.method;
    }
    if (!allowed) return Json(404, ErrorJson("no such address"));
    if (req.method != allowed) {
        HttpResponse r = Json(405, ErrorJson(std::string("use ") + allowed));
        r.headers.push_back({"Allow", allowed});
        return r;
    }
    // Answered before the limiter, so that collecting metrics is not throttled and does not use up
    // a client's tokens.
    if (req.path == "/metrics") {
        HttpResponse r = Json(200, MetricsText());
        r.contentType = "text/plain; version=0.0.4";
        return r;
    }
    const std::string client =
        ClientAddress(req.peer, req.Header("x-forwarded-for"), options.trustedProxies);
    // The key is the client behind a trusted proxy, not the proxy, or all players behind it would
    // share one bucket.
    if (!limits.Take(client)) {
        ++rateLimited;
        HttpResponse r = Json(429, ErrorJson("too many requests"));
        r.headers.push_back({"Retry-After", "1"});
        return r;
    }
    if (req.path == "/v1/health") return Health();
    if (req.path == "/v1/players") return NewPlayer(req, client);
    if (req.path == "/v1/scores") return Score(req);
    // Only a board path is left here, since the four fixed ones have been dealt with.
    return Board(req, board);
}

HttpResponse ScoreServer::State::Health() {
    // Uses the calling thread's own link, so a success also shows that this thread can reach the
    // store. A failure adds to the store error counter like any other.
    auto r = Link().Pipeline({{"PING"}});
    if (r.empty() || IsError(r[0])) {
        StoreFailed("health", r.empty() ? Link().LastError() : std::string(r[0]->str, r[0]->len));
        return Json(503, ErrorJson("the store is unavailable"));
    }
    return Json(200, R"({"status":"ok"})");
}

// A bearer token leads to the social path, its absence to a new guest. Only guests are charged to
// the new-player limits, since a social identity is tied to an account and asking twice creates
// nothing new.
HttpResponse ScoreServer::State::NewPlayer(const HttpRequest& req, const std::string& client) {
    const std::string token = Bearer(req);
    if (!token.empty()) {
        // A social player: the network says who holds the token.
        if (!JsonType(req.Header("content-type")))
            return Json(415, ErrorJson("the body must be application/json"));
        // Malformed JSON gives a discarded value, which is not an object and so ends in the 400
        // answer.
        auto j = nlohmann::json::parse(req.body, nullptr, false);
        if (!j.is_object() || !j.contains("network_id") || !j["network_id"].is_string() ||
            !ValidSocialId("s-" + j["network_id"].get<std::string>()))
            return Json(400, ErrorJson("'network_id' must be the social network's id"));
        auto holder = SocialHolder(token);
        // A valid token is not enough: it must belong to the id the body claims.
        if (!holder || *holder != j["network_id"].get<std::string>())
            return Json(403, ErrorJson("the social network does not vouch for this id"));
        const std::string id = "s-" + *holder;
        // The secret is stored empty, because the network's answer is the proof here. The short
        // lifetime given now is replaced by playerSeconds when the first report is taken.
        if (!Identity(id, "", "social", options.unusedPlayerSeconds))
            return Json(503, ErrorJson("the store is unavailable; try again"));
        return Json(201, nlohmann::json{{"id", id}}.dump());
    }
    // The address is charged first, and if it has no token left the shared bucket is not touched.
    // The empty key makes newTotal one bucket for everyone.
    if (!newPerAddress.Take(client) || !newTotal.Take("")) {
        ++rateLimited;
        HttpResponse r = Json(429, ErrorJson("too many new players from here; try later"));
        r.headers.push_back({"Retry-After", "600"});
        return r;
    }
    // 8 random bytes give the 16 hex digits that ValidPlayerId() expects, 32 give a secret of 64
    // digits. The answer below is the only place where the secret appears in clear, so a player
    // who loses it cannot get it back.
    const std::string id = RandomHex(8);
    const std::string secret = RandomHex(32);
    // Only a digest is stored: a copy of the store cannot be used to report for anyone.
    if (!Identity(id, Sha256Hex(secret), "guest", options.unusedPlayerSeconds))
        return Json(503, ErrorJson("the store is unavailable; try again"));
    return Json(201, nlohmann::json{{"id", id}, {"secret", secret}}.dump());
}

// Goes from cheap checks to costly ones: type, body, board, presence of a token, plausibility,
// proof, replay, write. A replay starts a process, so it must stay behind the proof.
HttpResponse ScoreServer::State::Score(const HttpRequest& req) {
    if (!JsonType(req.Header("content-type")))
        return Json(415, RefusedJson("the body must be application/json"));
    ParseError err;
    auto report = ParseReport(req.body, err,
                              options.replayCommand.empty() ? kMaxBody : options.maxRecordBytes);
    if (!report) return Json(400, RefusedJson(err.message));
    if (!KnownBoard(report->board)) return Json(404, RefusedJson("no such board"));
    const std::string token = Bearer(req);
    if (token.empty()) {
        HttpResponse r = Json(401, ErrorJson("a report needs the player's proof"));
        r.headers.push_back({"WWW-Authenticate", "Bearer"});
        return r;
    }
    // The script compares this with the stored 'secret'. Left empty it matches a social identity,
    // whose holder has been confirmed by then.
    std::string secretHash;  // what the identity must hold: a guest's digest, "" for social
    // Worked out once and used by the checks below and, as ARGV[9], by the script.
    long long minAgeMs = MinAgeMs(report->score);
    if (minAgeMs < 0) return Json(422, RefusedJson("no game could reach this score"));
    // The form of the id chooses the kind of proof: the network vouches for "s-" ids, a stored
    // digest for guests.
    if (ValidSocialId(report->id)) {
        auto holder = SocialHolder(token);
        if (!holder || "s-" + *holder != report->id)
            return Json(403, ErrorJson("the proof is not this player's"));
        // Creates the identity if it is new or has expired. Its age then starts at zero, so a
        // score that needs more than the grace period is refused until enough time has passed.
        auto created = Identity(report->id, "", "social", options.unusedPlayerSeconds);
        if (!created) return Json(503, ErrorJson("the store is unavailable; try again"));
        if (NowMs() - *created < minAgeMs)
            return Json(422, RefusedJson("no game could reach this score yet"));
    } else {
        secretHash = Sha256Hex(token);
        // A record is replayed only for a player who proved who it is (the report's own write
        // checks again); a report without one is checked in its write.
        if (!report->record.empty()) {
            // Reads only; the script repeats both checks at the write, because the identity may
            // expire while the replay runs.
            auto r = Link().Pipeline({{"HMGET", PlayerKey(report->id), "secret", "created"}});
            if (r.size() != 1 || IsError(r[0]) || r[0]->type != REDIS_REPLY_ARRAY ||
                r[0]->elements != 2) {
                StoreFailed("proof", r.empty() ? Link().LastError() : "unexpected reply");
                return Json(503, ErrorJson("the store is unavailable; try again"));
            }
            // HMGET answers nil for both fields when the identity does not exist.
            if (r[0]->element[0]->type != REDIS_REPLY_STRING ||
                r[0]->element[1]->type != REDIS_REPLY_STRING)
                return Json(403, ErrorJson("unknown player"));
            std::string stored(r[0]->element[0]->str, r[0]->element[0]->len);
            if (!SameSecret(stored, secretHash))
                return Json(403, ErrorJson("the proof is not this player's"));
            const long long created =
                std::atoll(std::string(r[0]->element[1]->str, r[0]->element[1]->len).c_str());
            if (NowMs() - created < minAgeMs)
                return Json(422, RefusedJson("no game could reach this score yet"));
        }
    }
    bool verified = false;
    if (!report->record.empty()) {
        // The game's own rules play the record again: only the score they give is taken.
        if (report->recordScore != report->score)
            return Json(422, RefusedJson("the record is of another score"));
        // Counts first and compares afterwards, so two threads cannot both take the last place.
        // With a limit of 2 and two running, a third makes it 3, takes its own count back and
        // answers 503.
        if (++replaysRunning > options.replaysAtOnce) {
            --replaysRunning;
            HttpResponse r = Json(503, ErrorJson("busy replaying records; try again"));
            r.headers.push_back({"Retry-After", "2"});
            return r;
        }
        // Holds this worker thread until the replay ends, so replaysAtOnce also limits how many
        // workers can be tied up here.
        ReplayVerdict v =
            ReplayRecord(options.replayCommand, report->record, options.replaySeconds);
        --replaysRunning;
        ++replays;
        // Failed says nothing about the record, so the answer invites another try and the player
        // is not blamed.
        if (v.kind == ReplayVerdict::Kind::Failed) {
            Log({{"event", "replay_failure"}, {"error", v.detail}});
            return Json(503, ErrorJson("the record cannot be replayed now; try again"));
        }
        if (v.kind == ReplayVerdict::Kind::Bad) return Json(400, RefusedJson(v.detail));
        // Even a record that replays as recorded is refused if its score is not the one reported.
        if (v.kind == ReplayVerdict::Kind::Differs || v.score != report->score) {
            ++replaysRefused;
            return Json(422, RefusedJson("the record does not replay to this score"));
        }
        verified = true;
    }
    // The order must match the script: KEYS are scores, names, player and verified; ARGV are id,
    // score, name, board size, lifetime, verified flag, digest, time and least age. With a board
    // size of 100 and 103 members, the script removes ranks 0 to 2, the three lowest, along with
    // their names and verified marks.
    std::vector<std::vector<std::string>> cmds = {
        {"EVAL", kReportScript, "4", ScoresKey(report->board), NamesKey(report->board),
         PlayerKey(report->id), VerifiedKey(report->board), report->id,
         std::to_string(report->score), report->player, std::to_string(options.boardSize),
         std::to_string(options.playerSeconds), verified ? "1" : "0", secretHash,
         std::to_string(NowMs()), std::to_string(minAgeMs)}};
    if (minReplicas > 0)
        cmds.push_back(
            {"WAIT", std::to_string(minReplicas), std::to_string(options.replicaWaitMs)});
    // Pipeline() may send this batch twice. That does no harm, since ZADD with GT keeps the higher
    // score and the other writes set the same values again.
    auto r = Link().Pipeline(cmds);
    // The script answers with an integer in every case, 1 when stored and -1 to -3 for its
    // refusals, so any other type is a store failure.
    if (r.size() != cmds.size() || IsError(r[0]) || r[0]->type != REDIS_REPLY_INTEGER) {
        StoreFailed("report", r.empty()   ? Link().LastError()
                              : r[0]->str ? std::string(r[0]->str, r[0]->len)
                                          : "unexpected reply");
        return Json(503, ErrorJson("the store is unavailable; try again"));
    }
    if (r[0]->integer == -1) return Json(403, ErrorJson("unknown player"));
    if (r[0]->integer == -2) return Json(403, ErrorJson("the proof is not this player's"));
    // No game lasts longer than the identity that reports it has existed.
    if (r[0]->integer == -3) return Json(422, RefusedJson("no game could reach this score yet"));
    if (minReplicas > 0 && (r[1]->type != REDIS_REPLY_INTEGER || r[1]->integer < minReplicas)) {
        // Kept on the primary only: not acknowledged, so the game sends it again (the best
        // score is kept, so a second copy changes nothing).
        StoreFailed("report", "no replica took it in time");
        return Json(503, ErrorJson("not yet safe; try again"));
    }
    // The same answer covers a score below the player's best, which changes no rank, and one that
    // fell off the end of a full board. "verified" speaks of this report, not of the best score
    // kept.
    return Json(200,
                verified ? R"({"status":"stored","verified":true})" : R"({"status":"stored"})");
}

// Uses two round trips: the first gets the top ids and scores and the asking player's own values,
// the second looks up names and verified marks, which needs those ids.
HttpResponse ScoreServer::State::Board(const HttpRequest& req, const std::string& board) {
    if (!ValidBoardName(board) || !KnownBoard(board)) return Json(404, ErrorJson("no such board"));
    // A missing parameter becomes an empty text, for which ParseLimit() gives 10.
    auto limit = ParseLimit(req.Param("limit").value_or(""));
    if (!limit) return Json(400, ErrorJson("'limit' must be 1 to 100"));
    std::string me = req.Param("player").value_or("");
    if (!me.empty() && !ValidReportId(me))
        return Json(400, ErrorJson("'player' must be a player's id"));
    RedisLink& redis = Link();
    // ZREVRANGE includes its end index, so a limit of 10 asks for 0 to 9.
    std::vector<std::vector<std::string>> cmds = {
        {"ZREVRANGE", ScoresKey(board), "0", std::to_string(*limit - 1), "WITHSCORES"}};
    // These replies land in r[1] to r[4] in this order, and exist only when a player was given;
    // the last block relies on both.
    if (!me.empty()) {
        cmds.push_back({"ZREVRANK", ScoresKey(board), me});
        cmds.push_back({"ZSCORE", ScoresKey(board), me});
        cmds.push_back({"HGET", NamesKey(board), me});
        cmds.push_back({"HGET", VerifiedKey(board), me});
    }
    auto r = redis.Pipeline(cmds);
    if (r.size() != cmds.size() || IsError(r[0]) || r[0]->type != REDIS_REPLY_ARRAY) {
        StoreFailed("board", r.empty() ? redis.LastError() : "unexpected reply");
        return Json(503, ErrorJson("the store is unavailable; try again"));
    }
    std::vector<std::string> ids, scores;
    // WITHSCORES gives one flat list of member, score, member, score, hence the step of two.
    for (size_t i = 0; i + 1 < r[0]->elements; i += 2) {
        ids.emplace_back(r[0]->element[i]->str, r[0]->element[i]->len);
        scores.emplace_back(r[0]->element[i + 1]->str, r[0]->element[i + 1]->len);
    }
    // Same length and order as ids. An entry stays empty when Redis has no value for it.
    std::vector<std::string> names(ids.size()), checked(ids.size());
    // HMGET without a field is an error in Redis, so an empty board skips the second round trip.
    if (!ids.empty()) {
        std::vector<std::string> hm = {"HMGET", NamesKey(board)};
        hm.insert(hm.end(), ids.begin(), ids.end());
        std::vector<std::string> hv = {"HMGET", VerifiedKey(board)};
        hv.insert(hv.end(), ids.begin(), ids.end());
        auto n = redis.Pipeline({hm, hv});
        if (n.size() != 2 || IsError(n[0]) || n[0]->type != REDIS_REPLY_ARRAY || IsError(n[1]) ||
            n[1]->type != REDIS_REPLY_ARRAY) {
            StoreFailed("board", n.empty() ? redis.LastError() : "unexpected reply");
            return Json(503, ErrorJson("the store is unavailable; try again"));
        }
        for (size_t i = 0; i < names.size() && i < n[0]->elements; ++i)
            if (n[0]->element[i]->type == REDIS_REPLY_STRING)
                names[i].assign(n[0]->element[i]->str, n[0]->element[i]->len);
        for (size_t i = 0; i < checked.size() && i < n[1]->elements; ++i)
            if (n[1]->element[i]->type == REDIS_REPLY_STRING)
                checked[i].assign(n[1]->element[i]->str, n[1]->element[i]->len);
    }
    nlohmann::json out = {{"board", board}, {"entries", nlohmann::json::array()}};
    bool meListed = false;
    for (size_t i = 0; i < ids.size(); ++i) {
        bool mine = !me.empty() && ids[i] == me;
        meListed = meListed || mine;
        // The verified mark holds the score that was replayed and counts only while it equals the
        // best one. If 500 was verified and 800 later arrived without a record, the row shows 800
        // and not verified, with no need to delete the old mark.
        out["entries"].push_back(
            {{"rank", i + 1},
             {"player", names[i]},
             {"tag", PlayerTag(ids[i])},
             {"score", std::stoll(scores[i])},
             {"verified", !checked[i].empty() && std::stoll(checked[i]) == std::stoll(scores[i])},
             {"mine", mine}});
    }
    // The player's own row under the top when it is not among them.
    if (!me.empty() && !meListed && r[1]->type == REDIS_REPLY_INTEGER &&
        r[2]->type == REDIS_REPLY_STRING) {
        // ZREVRANK counts from 0, hence the + 1. A player who is not on the board gets nil for
        // rank and score and therefore no row.
        out["entries"].push_back(
            {{"rank", r[1]->integer + 1},
             {"player",
              r[3]->type == REDIS_REPLY_STRING ? std::string(r[3]->str, r[3]->len) : std::string()},
             {"tag", PlayerTag(me)},
             {"score", std::stoll(std::string(r[2]->str, r[2]->len))},
             // Its own row says whether its score is verified, as the rows above it do.
             {"verified",
              r[4]->type == REDIS_REPLY_STRING &&
                  std::string(r[4]->str, r[4]->len) == std::string(r[2]->str, r[2]->len)},
             {"mine", true}});
    }
    return Json(200, out.dump());
}

// Writes the Prometheus text format. Counters are read one by one while requests go on, so the
// figures may lie a few requests apart.
std::string ScoreServer::State::MetricsText() const {
    std::string s;
    s += "# HELP pelko_scores_requests_total Requests answered, by status.\n";
    s += "# TYPE pelko_scores_requests_total counter\n";
    // Lists only the statuses that have occurred; codes start at 100, so the lower slots are
    // skipped.
    for (std::size_t i = 100; i < byStatus.size(); ++i)
        if (auto n = byStatus[i].load())
            s += "pelko_scores_requests_total{status=\"" + std::to_string(i) + "\"} " +
                 std::to_string(n) + "\n";
    s += "# HELP pelko_scores_request_duration_seconds Time from a request's first byte to its "
         "answer.\n";
    s += "# TYPE pelko_scores_request_duration_seconds histogram\n";
    // Prometheus expects each bucket to include the smaller ones: counts of 3, 2 and 1 are written
    // as 3, 5 and 6.
    std::uint64_t cumulative = 0;
    // Runs one past the last bound, to the slot written as +Inf.
    for (std::size_t b = 0; b <= kBuckets.size(); ++b) {
        cumulative += latency[b].load();
        char le[32];
        if (b < kBuckets.size())
            std::snprintf(le, sizeof le, "%g", kBuckets[b]);
        else
            std::snprintf(le, sizeof le, "+Inf");
        s += std::string("pelko_scores_request_duration_seconds_bucket{le=\"") + le + "\"} " +
             std::to_string(cumulative) + "\n";
    }
    char sum[64];
    // Turns microseconds back into seconds: 1500000 becomes 1.500000.
    std::snprintf(sum, sizeof sum, "%.6f", static_cast<double>(latencyMicros.load()) / 1e6);
    s += std::string("pelko_scores_request_duration_seconds_sum ") + sum + "\n";
    // Uses the running total instead of a counter of its own, so that it equals the +Inf bucket,
    // as the format demands.
    s += "pelko_scores_request_duration_seconds_count " + std::to_string(cumulative) + "\n";
    s += "# HELP pelko_scores_store_errors_total Redis calls that failed.\n";
    s += "# TYPE pelko_scores_store_errors_total counter\n";
    s += "pelko_scores_store_errors_total " + std::to_string(storeErrors.load()) + "\n";
    s += "# HELP pelko_scores_rate_limited_total Requests refused by a rate limit.\n";
    s += "# TYPE pelko_scores_rate_limited_total counter\n";
    s += "pelko_scores_rate_limited_total " + std::to_string(rateLimited.load()) + "\n";
    s += "# HELP pelko_scores_replays_total Game records replayed, and those that did not "
         "give their score.\n";
    s += "# TYPE pelko_scores_replays_total counter\n";
    s += "pelko_scores_replays_total " + std::to_string(replays.load()) + "\n";
    s += "pelko_scores_replays_refused_total " + std::to_string(replaysRefused.load()) + "\n";
    // Null while the server is not running; these two figures are then left out.
    if (HttpFront* f = front.load()) {
        s += "# HELP pelko_scores_connections_refused_total Connections closed at once: their "
             "address held too many.\n";
        s += "# TYPE pelko_scores_connections_refused_total counter\n";
        s += "pelko_scores_connections_refused_total " + std::to_string(f->RefusedConnections()) +
             "\n";
        s += "# HELP pelko_scores_requests_timed_out_total Requests cut off for arriving too "
             "slowly.\n";
        s += "# TYPE pelko_scores_requests_timed_out_total counter\n";
        s += "pelko_scores_requests_timed_out_total " + std::to_string(f->TimedOut()) + "\n";
    }
    return s;
}

// State takes its own copy of the options, so the handlers do not depend on this object for them.
ScoreServer::ScoreServer(ServerOptions options)
    : options_(std::move(options)), state_(std::make_shared<State>(options_)) {}

ScoreServer::~ScoreServer() {
    Stop();
}

bool ScoreServer::Start() {
    // Makes a second Start() a restart: the old front is gone before a new one asks for the port.
    Stop();
    FrontOptions f;
    f.bind = options_.bind;
    f.port = options_.port;
    f.backlog = options_.backlog;
    f.workers = options_.threads;
    f.headerDeadlineMs = options_.headerDeadlineMs;
    f.bodyBytesPerSecond = options_.bodyBytesPerSecond;
    // The front's body limit follows the same choice as the one in Score(): records need more room
    // and are accepted only with a replay command.
    f.maxBody = options_.replayCommand.empty() ? kMaxBody : options_.maxRecordBytes;
    f.maxConnectionsPerAddress = options_.maxConnectionsPerAddress;
    f.maxConnections = options_.maxConnections;
    f.keepAliveMs = options_.keepAliveSeconds * 1000;
    // Many clients arrive from a proxy's single address, so the proxies are handed over as exempt.
    f.exemptAddresses = options_.trustedProxies;
    // The callbacks capture this copy and not `this`, so the state lives as long as the front can
    // call them.
    auto state = state_;
    front_ = std::make_unique<HttpFront>(
        f, [state](const HttpRequest& r) { return state->Handle(r); },
        [state](const Exchange& e) { state->Observe(e); });
    // Set before the front starts, so that the first request for metrics already finds it; taken
    // back if the start fails.
    state_->front = front_.get();
    if (!front_->Start()) {
        state_->front = nullptr;
        front_.reset();
        return false;
    }
    port_ = front_->Port();
    return true;
}

void ScoreServer::Stop() {
    // The order matters: the front stops first, then the borrowed pointer is cleared, and only
    // then is the front destroyed. With no front running the calls change nothing.
    if (front_) front_->Stop();
    state_->front = nullptr;
    front_.reset();
}

std::string ScoreServer::Metrics() const {
    return state_->MetricsText();
}

}  // namespace pelko::scores
