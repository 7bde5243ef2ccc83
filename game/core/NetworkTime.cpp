/*
 * Reads the time a web server reports in its Date header and hands it to a callback. The request
 * coroutine awaits the GET, then a chain of conditions sorts out a failed request, an absent
 * header and a header the strict parser refuses, so the result holds a time only on the last
 * branch. Every outcome ends in the same single callback.
 */
#include "game/core/NetworkTime.h"

#include <array>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/net/HttpService.h"

namespace pelko {

namespace {

// Indexed by weekday::c_encoding(), where Sunday is 0, so the order must stay.
constexpr std::array<std::string_view, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Accepts bare digits only, so a sign or a space fails. Callers pass at most four characters,
// which keeps out from overflowing.
bool Digits(std::string_view s, int& out) {
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return !s.empty();
}

}  // namespace

// The length is tested first, so every fixed index and substr below stays inside the text.
std::optional<std::chrono::system_clock::time_point> ParseHttpDate(std::string_view s) {
    using namespace std::chrono;
    // "Mon, 03 Mar 2025 09:05:00 GMT"
    if (s.size() != 29 || s.substr(3, 2) != ", " || s[7] != ' ' || s[11] != ' ' || s[16] != ' ' ||
        s[19] != ':' || s[22] != ':' || s.substr(25) != " GMT")
        return std::nullopt;
    int day = 0, yearN = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(s.substr(5, 2), day) || !Digits(s.substr(12, 4), yearN) ||
        !Digits(s.substr(17, 2), hour) || !Digits(s.substr(20, 2), minute) ||
        !Digits(s.substr(23, 2), second))
        return std::nullopt;
    unsigned month = 0;
    for (unsigned i = 0; i < kMonths.size(); ++i)
        if (kMonths[i] == s.substr(8, 3)) month = i + 1;
    // A second of 60 is refused too.
    if (month == 0 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const year_month_day date{year{yearN}, std::chrono::month{month},
                              std::chrono::day{static_cast<unsigned>(day)}};
    // Catches days that the month lacks, such as 30 Feb or day 00, before the conversion to
    // sys_days.
    if (!date.ok()) return std::nullopt;
    const sys_days days{date};
    // For 03 Mar 2025 the encoding is 1, so the text must begin with "Mon".
    if (kDays[weekday{days}.c_encoding()] != s.substr(0, 3)) return std::nullopt;
    return system_clock::time_point{days + hours{hour} + minutes{minute} + seconds{second}};
}

std::string FormatLocalTime(std::chrono::system_clock::time_point time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// Both parameters are taken by value, so they live in the coroutine frame across the co_await.
eng::Routine FetchNetworkTime(
    std::string url,
    std::function<void(std::optional<std::chrono::system_clock::time_point>)> done) {
    auto req = co_await eng::HttpService::Get(url);
    std::optional<std::chrono::system_clock::time_point> result;
    if (req->isNetworkError || req->isHttpError) {
        eng::Log::Warning("Network time: " + url + ": " + req->error);
    } else if (auto header = req->Header("date"); !header) {
        eng::Log::Warning("Network time: " + url + " sent no Date header");
    } else if (!(result = ParseHttpDate(*header))) {
        eng::Log::Warning("Network time: unreadable Date header '" + *header + "'");
    } else {
        eng::Log::Info("Time Fetched: " + FormatLocalTime(*result));
    }
    // Also runs after a failure, with an empty result; an empty callback is skipped.
    if (done) done(result);
}

}  // namespace pelko
