// The social network's and score service's answers as the game reads them: the device-code
// answer, every token answer, graph answers and leaderboard answers. Nothing may crash, and
// what is accepted must hold what the game relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/services/DeviceFlowSocialNetwork.h"
#include "engine/services/Leaderboards.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const long status = 100 + data[0] * 2;
    using namespace eng::services;
    try {
        DeviceCodeAnswer a = ParseDeviceCodeAnswer(body);
        if (a.userCode.empty() || a.deviceCode.empty() || a.interval < 0 || a.interval > 60 ||
            a.expiresIn < 1 || a.expiresIn > 3600 ||
            !(a.verificationUri.starts_with("https://") ||
              a.verificationUri.starts_with("http://")))
            std::abort();
    } catch (const std::runtime_error&) {
    }
    TokenAnswer t = ParseTokenAnswer(status, body);
    if (t.kind == TokenAnswer::Kind::Token && t.accessToken.empty()) std::abort();
    if (t.kind != TokenAnswer::Kind::Token && !t.accessToken.empty()) std::abort();
    // A refusal's reason is shown in the log: it never carries the token or raw control bytes.
    for (char c : t.error)
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    GraphResult g = ParseGraphAnswer(false, status, "", body);
    if (!g.error && !g.fields.is_object()) std::abort();
    try {
        ScoreBoard b = ParseBoardAnswer(body);
        for (const auto& e : b.entries)
            if (CleanPlayerName(e.player) != e.player) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
