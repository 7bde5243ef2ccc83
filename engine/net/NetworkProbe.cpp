#include "engine/net/NetworkProbe.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#if !defined(_WIN32)
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace eng {

Ping::Ping(std::string ip) : ip_(std::move(ip)), started_(std::chrono::steady_clock::now()) {}

Ping::~Ping() = default;

bool Ping::isDone() {
    if (!done_) Poll();
    return done_;
}

void Ping::Answered() {
    if (done_) return;
    done_ = true;
    timeMs_ = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - started_)
                                   .count());
}

#if !defined(_WIN32)

namespace {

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
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

std::uint16_t Checksum(const unsigned char* data, std::size_t n) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (n % 2) sum += static_cast<std::uint32_t>(data[n - 1] << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

class SocketPing : public Ping {
public:
    SocketPing(const std::string& address, const SystemProbeOptions& options) : Ping(address) {
        if (!ParseAddress(address, options.tcpPort)) {
            Log::Error("Ping: '" + address + "' is not a numeric IPv4 or IPv6 address");
            return;
        }
        if (options.allowIcmp && StartIcmp()) return;
        StartTcp();
    }

protected:
    void Poll() override {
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
        sequence_ = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(this) & 0xffff);
        packet[6] = static_cast<unsigned char>(sequence_ >> 8);
        packet[7] = static_cast<unsigned char>(sequence_ & 0xff);
        std::memcpy(packet + 8, "pelkoping", 8);
        // The kernel fills in the identifier (and the checksum of ICMPv6).
        const std::uint16_t sum = Checksum(packet, sizeof packet);
        packet[2] = static_cast<unsigned char>(sum >> 8);
        packet[3] = static_cast<unsigned char>(sum & 0xff);
        if (::sendto(fd.get(), packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&addr_),
                     addrLen_) < 0) {
            if (errno == EACCES || errno == EPERM) return false;
            Log::Info("Ping: " + ip() + " unreachable: " + std::strerror(errno));
            return true;  // it went nowhere: never answered
        }
        fd_ = std::move(fd);
        icmp_ = true;
        return true;
    }

    void PollIcmp() {
        unsigned char buf[1500];
        for (;;) {
            ssize_t n = ::recv(fd_.get(), buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0) return;  // nothing (more) yet, or an error: keep waiting
            const unsigned char reply = family_ == AF_INET ? 0 : 129;
            if (n >= 8 && buf[0] == reply &&
                (static_cast<std::uint16_t>(buf[6] << 8 | buf[7])) == sequence_) {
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
        if (::poll(&p, 1, 0) <= 0) return;
        int err = 0;
        socklen_t len = sizeof err;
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
    if (::getifaddrs(&list) != 0) return NetworkReachability::ReachableViaLocalAreaNetwork;
    bool any = false;
    for (ifaddrs* a = list; a && !any; a = a->ifa_next) {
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

namespace {

class ScriptedPing : public Ping {
public:
    ScriptedPing(std::string ip, std::optional<double> answerAt)
        : Ping(std::move(ip)), answerAt_(answerAt) {}

protected:
    void Poll() override {
        if (answerAt_ && Time::GameTimeExact() >= *answerAt_) Answered();
    }

private:
    std::optional<double> answerAt_;
};

}  // namespace

std::shared_ptr<Ping> ScriptedNetworkProbe::StartPing(const std::string& address) {
    pinged.push_back(address);
    std::optional<double> at;
    if (answerAfter) at = Time::GameTimeExact() + static_cast<double>(*answerAfter);
    return std::make_shared<ScriptedPing>(address, at);
}

}  // namespace eng
