#pragma once
// Is the internet there? A ping of an address, and the device's reachability.
//
//   auto ping = probe.StartPing("content.example.org:443");  // returns at once
//   ... each frame: if (ping->isDone()) ...     // polls without blocking
//
// The system probe sends an ICMP echo where the system allows unprivileged ping sockets
// (Linux's ping_group_range, Android, macOS), else it opens a TCP connection to the address:
// any answer from the host (accepted or refused) counts. Nothing blocks: a host name is looked
// up on a short-lived thread, and the socket is polled whenever isDone() is asked, on the
// caller's (main) thread.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

enum class NetworkReachability {
    NotReachable,                    // no network at all (airplane mode)
    ReachableViaCarrierDataNetwork,  // mobile data
    ReachableViaLocalAreaNetwork,    // Wi-Fi, cable
};

// One ping in flight. isDone() stays false while no answer came; a ping that failed to go out
// simply never becomes done.
class Ping {
public:
    explicit Ping(std::string ip);
    virtual ~Ping();
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    const std::string& ip() const { return ip_; }
    bool isDone();
    // Round trip in milliseconds once done, else -1.
    int time() const { return timeMs_; }

protected:
    // Looks for the answer without waiting; calls Answered() when it has come.
    virtual void Poll() {}
    void Answered();
    std::chrono::steady_clock::time_point started() const { return started_; }

private:
    std::string ip_;
    std::chrono::steady_clock::time_point started_;
    bool done_ = false;
    int timeMs_ = -1;
};

class NetworkProbe {
public:
    virtual ~NetworkProbe() = default;
    virtual std::shared_ptr<Ping> StartPing(const std::string& address) = 0;
    virtual NetworkReachability internetReachability() const = 0;
};

struct SystemProbeOptions {
    bool allowIcmp = true;  // false: always the TCP connect
    int tcpPort = 53;       // where an address without a port is connected to
};

class SystemNetworkProbe : public NetworkProbe {
public:
    explicit SystemNetworkProbe(SystemProbeOptions options = {}) : options_(options) {}
    // A numeric IPv4 or IPv6 address or a host name (looked up off the main thread), with an
    // optional ":port" for the TCP connect ("[v6]:port"); anything else is logged as an error
    // and never answers.
    std::shared_ptr<Ping> StartPing(const std::string& address) override;
    // Reachable when some interface other than loopback is up with an address.
    NetworkReachability internetReachability() const override;

private:
    SystemProbeOptions options_;
};

// A probe whose answers are set by the caller: tests, headless runs, the autoplay bot.
class ScriptedNetworkProbe : public NetworkProbe {
public:
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    // Seconds of game time after which a ping is answered; empty: never.
    std::optional<float> answerAfter = 0.0f;
    // Every address pinged, in order.
    std::vector<std::string> pinged;

    std::shared_ptr<Ping> StartPing(const std::string& address) override;
    NetworkReachability internetReachability() const override { return reachability; }
};

}  // namespace eng
