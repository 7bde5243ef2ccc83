/*
 * Runs the shared part of a ping, where isDone() calls Poll() until Answered() fixes the result,
 * and a scripted probe whose pings are answered by game time instead of a network.
 */
#include "engine/net/NetworkProbe.h"

#include <memory>
#include <utility>

#include "engine/core/Time.h"

// The system probe (sockets on the desktop, the page's origin in a browser) is the platform's:
// SystemNetworkProbe.cpp beside this file, or engine/platform/web/.
namespace eng {

Ping::Ping(std::string ip) : ip_(std::move(ip)), started_(std::chrono::steady_clock::now()) {}

Ping::~Ping() = default;

bool Ping::isDone() {
    if (!done_) Poll();
    return done_;
}

// The first call wins: later ones return early, so the measured time stays put. The time is real
// elapsed time, even for a ping answered by game time.
void Ping::Answered() {
    if (done_) return;
    done_ = true;
    timeMs_ = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - started_)
                                   .count());
}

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
    // At game time 10 with answerAfter 2, the ping is answered by the first isDone() at 12 or
    // later.
    if (answerAfter) at = Time::GameTimeExact() + static_cast<double>(*answerAfter);
    return std::make_shared<ScriptedPing>(address, at);
}

}  // namespace eng
