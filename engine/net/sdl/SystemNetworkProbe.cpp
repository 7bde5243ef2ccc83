/*
 * Sends one ping without blocking and reports whether this machine has a network. A ping starts in
 * its constructor: a numeric address is sent to at once, a host name is first resolved on a
 * detached thread. Each later Poll advances whatever is pending: it picks up the finished lookup
 * and sends, then checks the ICMP or TCP socket for an answer. A ping that cannot be resolved or
 * sent is logged and stays unanswered. Reachability is judged from the list of network interfaces,
 * without sending anything.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "engine/core/Log.h"
#include "engine/net/NetworkProbe.h"

#if !defined(_WIN32)
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// The desktop's probe: ICMP echo where unprivileged pings are allowed, else a TCP connect.
namespace eng {

#if !defined(_WIN32)

namespace {

// Owns one descriptor and closes it when destroyed, so the early returns in StartIcmp and StartTcp
// leak nothing. Copying is deleted because two owners would close the same number twice.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            Close();
            // The source is left at -1, so its destructor does not close the descriptor that now
            // belongs here.
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        // Resetting to -1 makes a second Close, or the destructor after it, do nothing.
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Internet checksum: adds big-endian 16-bit words, folds the carries back in and inverts. A sum of
// 0x18001 folds to 0x8001 + 1 = 0x8002 and gives 0x7FFD.
std::uint16_t Checksum(const unsigned char* data, std::size_t n) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (n % 2) sum += static_cast<std::uint32_t>(data[n - 1] << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// "host", "host:port", "[v6]:port" or a bare IPv6 address; the port is 0 when none is given.
bool SplitHostPort(const std::string& address, std::string& host, int& port) {
    port = 0;
    std::string portText;
    if (!address.empty() && address.front() == '[') {
        auto close = address.find(']');
        if (close == std::string::npos) return false;
        host = address.substr(1, close - 1);
        if (close + 1 < address.size()) {
            if (address[close + 1] != ':') return false;
            portText = address.substr(close + 2);
        }
    } else if (std::count(address.begin(), address.end(), ':') == 1) {
        auto colon = address.find(':');
        host = address.substr(0, colon);
        portText = address.substr(colon + 1);
    } else {
        // With no colon, or more than one, the whole text is the host: "::1" keeps its colons and
        // gets no port.
        host = address;
    }
    if (host.empty() || host.size() > 253) return false;
    // Letters, digits, dots and hyphens (and colons of an IPv6 address): nothing else reaches
    // the resolver.
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
        if (!ok) return false;
    }
    if (!portText.empty()) {
        port = 0;
        for (char c : portText) {
            // Testing the range before the multiplication keeps long digit strings from
            // overflowing: port is at most 65535 here, so the next value is at most 655359.
            if (c < '0' || c > '9' || port > 65535) return false;
            port = port * 10 + (c - '0');
        }
        // "host:0" is refused, so a port of 0 after success means that no port was given; "host:"
        // with nothing behind the colon also ends that way.
        if (port < 1 || port > 65535) return false;
    }
    return true;
}

// A name lookup on a thread of its own: getaddrinfo blocks, the frame must not. The thread
// keeps the result alive by itself, so a ping given up early never waits for it.
struct Lookup {
    // The worker writes the other fields first and then stores this with release order. Poll must
    // load it with acquire order before it reads them, as they are not atomic themselves.
    std::atomic<bool> ready{false};
    bool found = false;
    sockaddr_storage addr{};
    socklen_t addrLen = 0;
    int family = AF_INET;
    std::string error;

    static std::shared_ptr<Lookup> Start(const std::string& host, int port) {
        auto lookup = std::make_shared<Lookup>();
        // Everything is captured by value, since the thread is detached and can outlive both the
        // caller's strings and the ping.
        std::thread([lookup, host, port] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            // Naming one socket type keeps getaddrinfo from listing the same address once per
            // type; just the first entry is used below.
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* list = nullptr;
            const std::string service = std::to_string(port);
            int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
            if (rc == 0 && list) {
                std::memcpy(&lookup->addr, list->ai_addr, list->ai_addrlen);
                lookup->addrLen = static_cast<socklen_t>(list->ai_addrlen);
                lookup->family = list->ai_family;
                lookup->found = true;
            } else {
                lookup->error = ::gai_strerror(rc);
            }
            if (list) ::freeaddrinfo(list);
            lookup->ready.store(true, std::memory_order_release);
        }).detach();
        return lookup;
    }
};

// Its state is in two members: lookup_ is set while a name is being resolved, and fd_ is valid
// while an answer is awaited. With neither, Poll has nothing to do.
class SocketPing : public Ping {
public:
    SocketPing(const std::string& address, const SystemProbeOptions& options)
        : Ping(address), allowIcmp_(options.allowIcmp) {
        std::string host;
        int port = 0;
        if (!SplitHostPort(address, host, port)) {
            Log::Error("Ping: '" + address + "' is not a host or an address");
            return;
        }
        if (port == 0) port = options.tcpPort;
        if (!ParseAddress(host, port)) {
            lookup_ = Lookup::Start(host, port);  // a host name: looked up without blocking
            return;
        }
        Send();
    }

protected:
    void Send() {
        // True from StartIcmp means the attempt is settled, even if the packet could not be
        // delivered; TCP is tried only when ping sockets are unavailable or forbidden.
        if (allowIcmp_ && StartIcmp()) return;
        StartTcp();
    }

    void Poll() override {
        if (lookup_) {
            if (!lookup_->ready.load(std::memory_order_acquire)) return;
            // Moving the pointer out empties lookup_, so the next Poll goes on to the socket,
            // while the local copy keeps the result alive until this call returns.
            std::shared_ptr<Lookup> done = std::move(lookup_);
            if (!done->found) {
                Log::Info("Ping: cannot find " + ip() + ": " + done->error);
                return;
            }
            std::memcpy(&addr_, &done->addr, sizeof addr_);
            addrLen_ = done->addrLen;
            family_ = done->family;
            Send();
            return;
        }
        if (!fd_.valid()) return;
        if (icmp_) {
            PollIcmp();
        } else {
            PollTcp();
        }
    }

private:
    bool ParseAddress(const std::string& address, int port) {
        std::memset(&addr_, 0, sizeof addr_);
        auto* v4 = reinterpret_cast<sockaddr_in*>(&addr_);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr_);
        if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(static_cast<std::uint16_t>(port));
            addrLen_ = sizeof(sockaddr_in);
            family_ = AF_INET;
            return true;
        }
        if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(static_cast<std::uint16_t>(port));
            addrLen_ = sizeof(sockaddr_in6);
            family_ = AF_INET6;
            return true;
        }
        return false;
    }

    // False when the system does not allow unprivileged ping sockets.
    bool StartIcmp() {
        const int proto =
            family_ == AF_INET ? static_cast<int>(IPPROTO_ICMP) : static_cast<int>(IPPROTO_ICMPV6);
        Fd fd(::socket(family_, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, proto));
        if (!fd.valid()) return false;
        unsigned char packet[16] = {};
        packet[0] = family_ == AF_INET ? 8 : 128;  // echo request
        // The low 16 bits of this object's address serve as the sequence number: an address ending
        // in 0x5678 puts 0x56 and 0x78 in bytes 6 and 7. PollIcmp compares replies with it.
        sequence_ = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(this) & 0xffff);
        packet[6] = static_cast<unsigned char>(sequence_ >> 8);
        packet[7] = static_cast<unsigned char>(sequence_ & 0xff);
        std::memcpy(packet + 8, "pelkoping", 8);
        // The kernel fills in the identifier (and the checksum of ICMPv6).
        const std::uint16_t sum = Checksum(packet, sizeof packet);
        // Bytes 2 and 3 had to be zero while the sum was taken, so it is stored only now.
        packet[2] = static_cast<unsigned char>(sum >> 8);
        packet[3] = static_cast<unsigned char>(sum & 0xff);
        if (::sendto(fd.get(), packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&addr_),
                     addrLen_) < 0) {
            if (errno == EACCES || errno == EPERM) return false;
            Log::Info("Ping: " + ip() + " unreachable: " + std::strerror(errno));
            return true;  // it went nowhere: never answered
        }
        // The socket is kept only after a successful send, because Poll takes a valid fd_ to mean
        // that a reply is due.
        fd_ = std::move(fd);
        icmp_ = true;
        return true;
    }

    void PollIcmp() {
        unsigned char buf[1500];
        for (;;) {
            // Reads until the socket is empty, so unrelated packets queued ahead of the matching
            // reply do not delay it to a later Poll.
            ssize_t n = ::recv(fd_.get(), buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0) return;  // nothing (more) yet, or an error: keep waiting
            const unsigned char reply = family_ == AF_INET ? 0 : 129;
            if (n >= 8 && buf[0] == reply &&
                (static_cast<std::uint16_t>(buf[6] << 8 | buf[7])) == sequence_) {
                // Closed before the answer is reported, so later Polls find no socket and cannot
                // report it twice.
                fd_.Close();
                Answered();
                return;
            }
        }
    }

    void StartTcp() {
        Fd fd(::socket(family_, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!fd.valid()) {
            Log::Error(std::string("Ping: no socket: ") + std::strerror(errno));
            return;
        }
        // A connection can succeed or be refused at once, for example to the local machine. errno
        // is read only when connect failed.
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr_), addrLen_) == 0 ||
            errno == ECONNREFUSED) {
            Answered();
            return;
        }
        if (errno != EINPROGRESS) {
            Log::Info("Ping: " + ip() + " unreachable: " + std::strerror(errno));
            return;
        }
        fd_ = std::move(fd);
    }

    void PollTcp() {
        pollfd p{fd_.get(), POLLOUT, 0};
        // The zero time-out makes this a mere check; while the connection is pending, the next
        // Poll tries again.
        if (::poll(&p, 1, 0) <= 0) return;
        int err = 0;
        socklen_t len = sizeof err;
        // The socket turns writable on failure as well as on success, so SO_ERROR has to tell
        // which it was.
        if (::getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
        fd_.Close();
        // A refusal is an answer too: the host is there.
        if (err == 0 || err == ECONNREFUSED) {
            Answered();
        } else {
            Log::Info("Ping: " + ip() + " unreachable: " + std::strerror(err));
        }
    }

    sockaddr_storage addr_{};
    socklen_t addrLen_ = 0;
    int family_ = AF_INET;
    bool allowIcmp_ = true;
    std::shared_ptr<Lookup> lookup_;
    bool icmp_ = false;
    std::uint16_t sequence_ = 0;
    Fd fd_;
};

}  // namespace

std::shared_ptr<Ping> SystemNetworkProbe::StartPing(const std::string& address) {
    return std::make_shared<SocketPing>(address, options_);
}

NetworkReachability SystemNetworkProbe::internetReachability() const {
    ifaddrs* list = nullptr;
    // If the interfaces cannot be listed, a network is assumed rather than ruled out.
    if (::getifaddrs(&list) != 0) return NetworkReachability::ReachableViaLocalAreaNetwork;
    bool any = false;
    for (ifaddrs* a = list; a && !any; a = a->ifa_next) {
        // Some interfaces have no address, so the null test must come before sa_family is read.
        // Loopback is skipped because it exists without any network.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        any = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    ::freeifaddrs(list);
    return any ? NetworkReachability::ReachableViaLocalAreaNetwork
               : NetworkReachability::NotReachable;
}

#else  // _WIN32: no probe yet; report a network and let the time-out decide.

std::shared_ptr<Ping> SystemNetworkProbe::StartPing(const std::string& address) {
    Log::Warning("Ping: not available on this platform");
    return std::make_shared<Ping>(address);
}

NetworkReachability SystemNetworkProbe::internetReachability() const {
    return NetworkReachability::ReachableViaLocalAreaNetwork;
}

#endif

}  // namespace eng
