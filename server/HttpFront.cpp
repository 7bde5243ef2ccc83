/*
 * Turns bytes from non-blocking sockets into requests for a handler and sends its responses back,
 * with one epoll thread owning the connections. OnReadable fills a connection's buffer, Advance
 * parses it and queues a job, a worker in Work runs the handler, and TakeDone passes the finished
 * bytes to Queue and OnWritable. The job and result queues each have their own mutex, and an
 * eventfd wakes the loop when a result is ready. conns_ and perAddress_ have no lock, so only the
 * loop thread may touch them while it runs. Queue, OnWritable, EarlyAnswer and Advance can end in
 * Close, which destroys the Conn, so callers must not use their reference afterwards.
 */
#include "server/HttpFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "server/ScoreRequest.h"

namespace pelko::scores {
namespace {

using Clock = std::chrono::steady_clock;

// Folds ASCII letters only, whatever the locale, so other bytes pass through unchanged. Header
// names are stored in this form, which lets Header and HasHeader compare them exactly.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Strips spaces and tabs at both ends; the result is a view into the caller's buffer and lives no
// longer than it. A value of blanks alone becomes empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Accepts a non-empty run of visible ASCII without separators, the form HTTP requires of methods
// and header names. "Host " fails on its trailing space, so a blank before the colon makes the
// whole header malformed, as does a continuation line that starts with a blank.
bool Token(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(c >= '!' && c <= '~') || c == ':' || c == '(' || c == ')' || c == ',' || c == '/' ||
            c == ';' || c == '<' || c == '>' || c == '=' || c == '?' || c == '@' || c == '[' ||
            c == ']' || c == '\\' || c == '"' || c == '{' || c == '}')
            return false;
    return true;
}

// Gives the numeric address that serves as the key of perAddress_ and is matched against
// exemptAddresses. An address family other than IPv4 or IPv6 gives an empty string.
std::string PeerOf(const sockaddr_storage& ss) {
    char host[INET6_ADDRSTRLEN] = {0};
    if (ss.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(ss).sin_addr, host, sizeof host);
    } else if (ss.ss_family == AF_INET6) {
        const auto& a6 = reinterpret_cast<const sockaddr_in6&>(ss);
        if (IN6_IS_ADDR_V4MAPPED(&a6.sin6_addr))
            inet_ntop(AF_INET, &a6.sin6_addr.s6_addr[12], host, sizeof host);
        else
            inet_ntop(AF_INET6, &a6.sin6_addr, host, sizeof host);
    }
    return host;
}

}  // namespace

// One open connection, held by unique_ptr in conns_, so its address stays the same when the map
// rehashes. Only the loop thread reads or writes it; workers get copies of fd and serial instead.
struct HttpFront::Conn {
    int fd = -1;
    // The kernel reuses descriptor numbers, so a late result is matched by this number too: an
    // answer meant for a closed connection must not reach a new one with the same fd.
    std::uint64_t serial = 0;
    std::string peer;
    // Bytes received and not yet consumed; it may already hold the start of the next request
    // behind the current one.
    std::string in;
    std::string out;
    std::size_t outSent = 0;
    // The usual cycle is Head, Body, Handling, Writing, Idle, then Head again with the next bytes.
    // Draining is the last stage of a connection that is to be closed: the answer is out and input
    // is only discarded.
    enum class State { Idle, Head, Body, Handling, Writing, Draining } state = State::Idle;
    std::size_t drained = 0;
    bool closeAfterWrite = false;
    // When Sweep acts on the connection. Each state sets its own limit on entry, except Handling,
    // during which the value is ignored.
    Clock::time_point deadline;
    Clock::time_point started;
    // The head of the request being read.
    HttpRequest request;
    // Length of the head including its blank line, so also the offset of the body within the input
    // buffer.
    std::size_t headLength = 0;
    std::size_t bodyLength = 0;
    bool keepAlive = true;
};

std::string HttpRequest::Header(std::string_view lowerName) const {
    for (const auto& [k, v] : headers)
        if (k == lowerName) return v;
    return {};
}

bool HttpRequest::HasHeader(std::string_view lowerName) const {
    for (const auto& h : headers)
        if (h.first == lowerName) return true;
    return false;
}

// Scans the pairs in order and returns the first match, so later duplicates are ignored. For
// "a=1&b=2" and the name "b", the first pass leaves "b=2" as the rest and the second returns "2".
std::optional<std::string> HttpRequest::Param(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        std::size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        std::size_t eq = pair.find('=');
        auto key = PercentDecode(pair.substr(0, eq));
        // A key with a malformed escape matches no name and is skipped, without failing the whole
        // query.
        if (!key || *key != name) continue;
        auto value = PercentDecode(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
        // A parameter that is present but has no '=' or a malformed value comes back as an empty
        // string; nullopt is kept for an absent one.
        return value ? value : std::optional<std::string>(std::string());
    }
    return std::nullopt;
}

std::optional<std::string> PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // Gives the digit's value, or -1 for anything that is not hexadecimal.
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%') {
            // Both digits must lie inside the string. "%41" has size 3, so index 2 is still valid
            // and 4 * 16 + 1 = 65 gives 'A'; "%4" is refused.
            if (i + 2 >= s.size()) return std::nullopt;
            int h = hex(s[i + 1]), l = hex(s[i + 2]);
            if (h < 0 || l < 0) return std::nullopt;
            out += static_cast<char>(h * 16 + l);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 415:
            return "Unsupported Media Type";
        case 422:
            return "Unprocessable Content";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Unknown";
    }
}

// Content-Length is always computed from the body, since on a kept connection it is what tells the
// client where this response ends. The handler's extra headers should therefore not carry another
// one.
std::string SerializeResponse(const HttpResponse& r) {
    std::string s = "HTTP/1.1 " + std::to_string(r.status) + " ";
    s += ReasonPhrase(r.status);
    s += "\r\n";
    if (!r.contentType.empty()) s += "Content-Type: " + r.contentType + "\r\n";
    s += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    for (const auto& [k, v] : r.headers) s += k + ": " + v + "\r\n";
    if (r.close) s += "Connection: close\r\n";
    s += "\r\n";
    s += r.body;
    return s;
}

HttpFront::HttpFront(FrontOptions options, Handler handler, Observer observer)
    : options_(std::move(options)), handler_(std::move(handler)), observer_(std::move(observer)) {}

HttpFront::~HttpFront() {
    Stop();
}

// The listening socket, epoll and the eventfd are all set up before the first thread starts,
// because the threads use these descriptors without a lock.
bool HttpFront::Start() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The bind address must be a numeric literal: no name lookup takes place, so a host name makes
    // Start return false.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* res = nullptr;
    const std::string port = std::to_string(options_.port);
    if (getaddrinfo(options_.bind.c_str(), port.c_str(), &hints, &res) != 0 || !res) return false;
    listenFd_ = socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    // Lets a restarted server bind its port while old connections are still in TIME_WAIT.
    if (listenFd_ >= 0) setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const bool bound = listenFd_ >= 0 && bind(listenFd_, res->ai_addr, res->ai_addrlen) == 0 &&
                       listen(listenFd_, options_.backlog) == 0;
    freeaddrinfo(res);
    if (!bound) {
        if (listenFd_ >= 0) close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // Asks the kernel for the port in use, which with a configured port of 0 is the only way to
    // learn the one chosen.
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&ss), &len);
    port_ = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(ss).sin6_port
                                           : reinterpret_cast<sockaddr_in&>(ss).sin_port);
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listenFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    ev.data.fd = wakeFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
    stopping_ = false;
    // At least one worker runs even when the option is zero or negative; otherwise queued jobs
    // would wait forever.
    for (int i = 0; i < std::max(1, options_.workers); ++i)
        workers_.emplace_back([this] { Work(); });
    loop_ = std::thread([this] { Loop(); });
    return true;
}

// Ends the threads first and only then frees what they use. Jobs still queued are dropped without
// an answer, while a handler already running is waited for. A second call, or one without a start,
// returns at once. It must not be called from the handler or the observer, since a thread cannot
// join itself.
void HttpFront::Stop() {
    if (!loop_.joinable() && workers_.empty()) return;
    // The flag is set before the empty lock below. A worker that saw it as false holds the mutex
    // until it sleeps, so taking the mutex once ensures the notification comes after that and is
    // not lost.
    stopping_ = true;
    { std::lock_guard lock(jobsMutex_); }
    jobsReady_.notify_all();
    // Gets the loop out of epoll_wait at once instead of at the end of its 50 ms timeout.
    if (wakeFd_ >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
    }
    if (loop_.joinable()) loop_.join();
    for (auto& w : workers_) w.join();
    workers_.clear();
    for (auto& [fd, c] : conns_) close(fd);
    conns_.clear();
    perAddress_.clear();
    jobs_.clear();
    done_.clear();
    for (int* fd : {&listenFd_, &epollFd_, &wakeFd_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

// Body of each worker thread. Several run at once, so the handler must cope with concurrent calls.
// The mutex is held only to take a job, never while the handler runs.
void HttpFront::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(jobsMutex_);
            jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResponse res;
        try {
            res = handler_(job.request);
        } catch (const std::exception&) {
            // An exception from the handler becomes a plain 500, so the worker survives and its
            // text does not reach the client.
            res = HttpResponse{500, "application/json", ErrorJson("internal error"), {}, false};
        }
        // The response is serialized here, off the loop thread. The request's strings can be moved
        // out because the handler has finished with them.
        Done d{job.fd,
               job.serial,
               SerializeResponse(res),
               res.close,
               res.status,
               std::move(job.request.method),
               std::move(job.request.path),
               std::move(job.request.peer),
               job.started};
        {
            std::lock_guard lock(doneMutex_);
            done_.push_back(std::move(d));
        }
        // Written after the result is in the list, so the loop finds it when it wakes. Several
        // writes may merge into one wake-up, which is enough because TakeDone empties the whole
        // list.
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
    }
}

// Replaces the set of events rather than adding to it, so callers pass everything they still want.
void HttpFront::Watch(Conn& c, unsigned events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = c.fd;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &ev);
}

// The one place where a connection ends while the loop runs: it gives back the address's slot,
// removes the descriptor and destroys the Conn. An unknown fd is ignored.
void HttpFront::Close(int fd) {
    auto it = conns_.find(fd);
    if (it == conns_.end()) return;
    auto pa = perAddress_.find(it->second->peer);
    if (pa != perAddress_.end() && --pa->second <= 0) perAddress_.erase(pa);
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    conns_.erase(it);
    // Accept stops listening for events at the connection limit; the first close that brings the
    // count below it turns them on again. Without this the server would take no more clients.
    if (!accepting_ && static_cast<int>(conns_.size()) < options_.maxConnections) {
        accepting_ = true;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = listenFd_;
        epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &ev);
    }
}

void HttpFront::Accept() {
    // Bounded per turn so that a flood of connections cannot starve the ones already open.
    for (int n = 0; n < 256; ++n) {
        if (static_cast<int>(conns_.size()) >= options_.maxConnections) {
            // The kernel's queue holds the rest until a connection closes.
            accepting_ = false;
            epoll_event ev{};
            // epoll is level-triggered here, so a waiting client would otherwise wake the loop
            // again and again while nobody can be accepted.
            ev.events = 0;
            ev.data.fd = listenFd_;
            epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &ev);
            return;
        }
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&ss), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // EAGAIN, or out of descriptors: try again next turn
        std::string peer = PeerOf(ss);
        const bool exempt =
            std::find(options_.exemptAddresses.begin(), options_.exemptAddresses.end(), peer) !=
            options_.exemptAddresses.end();
        // The lookup creates an entry of zero for a new address, and the reference is used both
        // for the check and for the increment. With the default cap of 32, the 33rd simultaneous
        // connection is refused.
        int& count = perAddress_[peer];
        if (!exempt && count >= options_.maxConnectionsPerAddress) {
            ++refused_;
            if (count == 0) perAddress_.erase(peer);
            close(fd);
            continue;
        }
        ++count;
        int yes = 1;
        // Sends small answers at once instead of letting the kernel hold them back to fill a
        // packet.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        c->serial = nextSerial_++;
        c->peer = std::move(peer);
        c->deadline = Clock::now() + std::chrono::milliseconds(options_.headerDeadlineMs);
        c->state = Conn::State::Head;  // a new connection owes its first request at once
        c->started = Clock::now();
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.fd = fd;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
        conns_.emplace(fd, std::move(c));
    }
}

// Takes over the response and tries to send it right away, since the socket can usually accept it
// without waiting for an event. The write deadline covers the whole response and is not extended
// by partial progress.
void HttpFront::Queue(Conn& c, std::string bytes, bool close) {
    c.out = std::move(bytes);
    c.outSent = 0;
    c.closeAfterWrite = close;
    c.state = Conn::State::Writing;
    c.deadline = Clock::now() + std::chrono::milliseconds(options_.writeDeadlineMs);
    OnWritable(c);
}

// Answers a request that is not going to reach a worker and reports it to the observer itself, as
// no result will pass through TakeDone.
void HttpFront::EarlyAnswer(Conn& c, int status, std::string_view message) {
    HttpResponse r{status, "application/json", ErrorJson(message), {}, true};
    if (observer_) {
        Exchange e{c.request.method, c.request.path, c.peer, status,
                   std::chrono::duration<double, std::milli>(Clock::now() - c.started).count()};
        observer_(e);
    }
    // Whatever is left of this request is never parsed: the connection ends with the answer
    // (and what the client still sends is read and dropped, so the answer is not lost to a
    // reset).
    c.in.clear();
    Queue(c, SerializeResponse(r), true);
}

// Sends until all is out or the socket is full. If the kernel takes 200 of 300 bytes, outSent
// becomes 200 and the next round, now or on a later event, goes on from there.
void HttpFront::OnWritable(Conn& c) {
    const int fd = c.fd;
    while (c.outSent < c.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; the default SIGPIPE
        // would end the process.
        ssize_t n = send(fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
        if (n > 0) {
            c.outSent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Watch(c, EPOLLOUT | EPOLLRDHUP);
            return;
        }
        Close(fd);
        return;
    }
    if (c.closeAfterWrite || !c.keepAlive) {
        // Closes only the sending side, so the client sees the end of the answer. A full close
        // with unread input could reset the connection and destroy the answer before the client
        // has read it.
        shutdown(fd, SHUT_WR);
        c.state = Conn::State::Draining;
        c.in.clear();
        c.deadline = Clock::now() + std::chrono::milliseconds(1000);
        Watch(c, EPOLLIN | EPOLLRDHUP);
        return;
    }
    c.out.clear();
    c.outSent = 0;
    c.state = Conn::State::Idle;
    c.request = HttpRequest{};
    c.deadline = Clock::now() + std::chrono::milliseconds(options_.keepAliveMs);
    Watch(c, EPOLLIN | EPOLLRDHUP);
    // These bytes were already read from the socket, so no further event would announce them. This
    // must stay the last step, because Advance may destroy the connection.
    if (!c.in.empty()) Advance(c);  // a pipelined request
}

void HttpFront::OnReadable(Conn& c) {
    char buf[8192];
    const int fd = c.fd;
    if (c.state == Conn::State::Draining) {
        for (;;) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            // Discarding stops when 64 KiB have come in over the whole drain, or when Sweep finds
            // the one-second deadline passed, so a client that keeps sending cannot hold the
            // connection open.
            if (n > 0 && (c.drained += static_cast<std::size_t>(n)) < 65536) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            Close(fd);
            return;
        }
    }
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            c.in.append(buf, static_cast<std::size_t>(n));
            // Never more than one request's worth is buffered.
            if (c.in.size() > options_.maxHead + options_.maxBody + 16) break;
            continue;
        }
        if (n == 0) {
            Close(fd);
            return;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        Close(fd);
        return;
    }
    Advance(c);
}

// Moves the request as far as the buffered bytes allow and can pass from Idle to Handling in one
// call. Incomplete input just returns, and the next read starts the check again. Each early answer
// must be followed by a return, as the connection may be gone.
void HttpFront::Advance(Conn& c) {
    const auto now = Clock::now();
    // The header deadline of a later request counts from its first byte, not from the end of the
    // previous answer.
    if (c.state == Conn::State::Idle && !c.in.empty()) {
        c.state = Conn::State::Head;
        c.started = now;
        c.deadline = now + std::chrono::milliseconds(options_.headerDeadlineMs);
    }
    if (c.state == Conn::State::Head) {
        std::size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (c.in.size() > options_.maxHead)
                EarlyAnswer(c, 431, "the request head is too large");
            return;
        }
        // A complete head can also be too large when it arrives within one batch of reads, so the
        // limit is checked again with the four bytes of the blank line included.
        if (end + 4 > options_.maxHead) return EarlyAnswer(c, 431, "the request head is too large");
        std::string_view head(c.in.data(), end);
        HttpRequest& r = c.request;
        r = HttpRequest{};
        r.peer = c.peer;
        std::size_t lineEnd = head.find("\r\n");
        std::string_view line = head.substr(0, lineEnd);
        std::size_t sp1 = line.find(' ');
        // For "GET / HTTP/1.1" the spaces are at 3 and 5, which gives "GET", "/" and "HTTP/1.1". A
        // further space would fall into the version and fail the comparison below.
        std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
        if (sp2 == std::string_view::npos) return EarlyAnswer(c, 400, "malformed request line");
        std::string_view method = line.substr(0, sp1);
        std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
        std::string_view version = line.substr(sp2 + 1);
        if (!Token(method) || target.empty() || target.front() != '/' ||
            (version != "HTTP/1.1" && version != "HTTP/1.0"))
            return EarlyAnswer(c, 400, "malformed request line");
        r.method = method;
        r.target = target;
        std::size_t q = target.find('?');
        r.path = target.substr(0, q);
        if (q != std::string_view::npos) r.query = target.substr(q + 1);
        std::string_view rest =
            lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
        while (!rest.empty()) {
            std::size_t e = rest.find("\r\n");
            std::string_view h = rest.substr(0, e);
            rest = e == std::string_view::npos ? std::string_view() : rest.substr(e + 2);
            std::size_t colon = h.find(':');
            if (colon == std::string_view::npos || !Token(h.substr(0, colon)))
                return EarlyAnswer(c, 400, "malformed header");
            r.headers.emplace_back(Lower(h.substr(0, colon)),
                                   std::string(Trim(h.substr(colon + 1))));
        }
        const std::string connection = Lower(r.Header("connection"));
        // HTTP/1.1 stays open unless told to close, HTTP/1.0 closes unless asked to stay. The
        // value must match as a whole: a list such as "close, te" does not count as "close".
        c.keepAlive = version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
        // Chunked bodies are not decoded, so where this request ends is unknown. Answering and
        // closing keeps its body from being read as the next request.
        if (r.HasHeader("transfer-encoding"))
            return EarlyAnswer(c, 501, "only bodies with a Content-Length are accepted");
        std::optional<std::size_t> length;
        for (const auto& [k, v] : r.headers) {
            if (k != "content-length") continue;
            // Digits only: no sign, no space, no second differing value.
            if (v.empty() || v.size() > 19 ||
                !std::all_of(v.begin(), v.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                return EarlyAnswer(c, 400, "Content-Length must be a whole number");
            // Nineteen digits always fit in 64 bits, as 9999999999999999999 is below 2^64, so the
            // conversion cannot throw. Repeated headers pass only if their numbers agree.
            std::size_t n = std::stoull(v);
            if (length && *length != n) return EarlyAnswer(c, 400, "conflicting Content-Length");
            length = n;
        }
        c.bodyLength = length.value_or(0);
        if (c.bodyLength > options_.maxBody) return EarlyAnswer(c, 413, "the body is too large");
        c.headLength = end + 4;
        c.state = Conn::State::Body;
        const double seconds = static_cast<double>(c.bodyLength) / options_.bodyBytesPerSecond;
        // With the defaults, a body of 512 bytes gets 1 s of grace plus 512 / 1024 = 0.5 s, so 1.5
        // s in all from the moment the head was parsed.
        c.deadline =
            now + std::chrono::milliseconds(options_.bodyGraceMs) +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        // The client waits for permission before sending its body. The interim reply is needed
        // only if no byte of the body is here yet.
        if (c.bodyLength > 0 && Lower(r.Header("expect")) == "100-continue" &&
            c.in.size() == c.headLength) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
        }
    }
    if (c.state == Conn::State::Body) {
        if (c.in.size() < c.headLength + c.bodyLength) return;
        c.request.body = c.in.substr(c.headLength, c.bodyLength);
        // Only this request is removed; what follows stays in the buffer until OnWritable has sent
        // the answer.
        c.in.erase(0, c.headLength + c.bodyLength);
        c.state = Conn::State::Handling;
        // Reading pauses while the request is handled. So a connection has at most one job at a
        // time, and answers go out in the order of the requests.
        Watch(c, EPOLLRDHUP);
        std::unique_lock lock(jobsMutex_);
        if (jobs_.size() >= options_.maxQueued) {
            // The lock must be released before Queue: sending the answer can lead straight into
            // Advance for a pipelined request, which takes the same mutex again.
            lock.unlock();
            HttpResponse busy{503,
                              "application/json",
                              ErrorJson("busy; try again"),
                              {{"Retry-After", "1"}},
                              false};
            if (observer_) observer_({c.request.method, c.request.path, c.peer, 503, 0});
            // The body has been consumed in full, so the connection can stay open for a retry,
            // unlike after an early answer.
            return Queue(c, SerializeResponse(busy), false);
        }
        jobs_.push_back(Job{c.fd, c.serial, std::move(c.request), c.started});
        c.request = HttpRequest{};
        lock.unlock();
        jobsReady_.notify_one();
    }
}

// Swaps the list out under the lock, so workers are not held up while the observer runs and
// answers are sent. With nothing finished it does nothing.
void HttpFront::TakeDone() {
    std::vector<Done> done;
    {
        std::lock_guard lock(doneMutex_);
        done.swap(done_);
    }
    for (Done& d : done) {
        // The exchange is reported even if the client has left, because the handler did run. Its
        // views point into this result and are valid only during the call. The observer runs on
        // the loop thread, so a slow one delays all connections.
        if (observer_) {
            Exchange e{d.method, d.path, d.peer, d.status,
                       std::chrono::duration<double, std::milli>(Clock::now() - d.started).count()};
            observer_(e);
        }
        auto it = conns_.find(d.fd);
        if (it == conns_.end() || it->second->serial != d.serial) continue;  // it went away
        Queue(*it->second, std::move(d.bytes), d.close);
    }
}

// Enforces the deadlines. Late descriptors are collected first, since answering or closing erases
// from conns_ and would invalidate the iteration. Requests being handled are exempt, so a slow
// handler does not cost the client its answer.
void HttpFront::Sweep(Clock::time_point now) {
    std::vector<int> late;
    for (auto& [fd, c] : conns_)
        if (c->state != Conn::State::Handling && now > c->deadline) late.push_back(fd);
    for (int fd : late) {
        auto it = conns_.find(fd);
        if (it == conns_.end()) continue;
        Conn& c = *it->second;
        if (c.state == Conn::State::Head || c.state == Conn::State::Body) {
            ++timedOut_;
            EarlyAnswer(c, 408, "the request did not arrive in time");
        } else {
            Close(fd);  // idle keep-alive, or a reader too slow to take its answer
        }
    }
}

// Runs on its own thread until Stop. The 50 ms timeout makes sure deadlines are checked even when
// no socket has any activity.
void HttpFront::Loop() {
    epoll_event events[256];
    auto lastSweep = Clock::now();
    while (!stopping_) {
        int n = epoll_wait(epollFd_, events, 256, 50);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listenFd_) {
                Accept();
                continue;
            }
            if (fd == wakeFd_) {
                std::uint64_t v;
                // Reading resets the eventfd's counter to zero; left unread it would stay readable
                // and the loop would spin.
                [[maybe_unused]] auto r = read(wakeFd_, &v, sizeof v);
                TakeDone();
                continue;
            }
            // An earlier event of the same batch may have closed this connection, so it is looked
            // up again and not assumed to exist.
            auto it = conns_.find(fd);
            if (it == conns_.end()) continue;
            Conn& c = *it->second;
            const unsigned ev = events[i].events;
            if (c.state == Conn::State::Writing && (ev & EPOLLOUT)) {
                OnWritable(c);
            } else if (ev & EPOLLIN) {
                OnReadable(c);
            } else if (ev & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) {
                // A client that hung up while its request is handled still gets it done (its
                // report stored); the answer then has nowhere to go.
                if (c.state != Conn::State::Handling)
                    Close(fd);
                else
                    Watch(c, 0);
            }
        }
        TakeDone();
        const auto now = Clock::now();
        // Every Sweep walks all connections, so under heavy traffic it runs at most about once per
        // 50 ms, and a deadline may be noticed that much late.
        if (now - lastSweep > std::chrono::milliseconds(50)) {
            Sweep(now);
            lastSweep = now;
        }
    }
}

}  // namespace pelko::scores
