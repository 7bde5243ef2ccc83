#pragma once
// The network time: the Date header of a configured web server, so that the daily rewards do
// not follow a device clock set forward.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"

namespace pelko {

// "ddd, dd MMM yyyy HH:mm:ss 'GMT'" exactly, English names, universal time; the day name must
// agree with the date. Empty when the text does not match.
std::optional<std::chrono::system_clock::time_point> ParseHttpDate(std::string_view text);
// The device's local time as "yyyy-MM-dd HH:mm:ss".
std::string FormatLocalTime(std::chrono::system_clock::time_point time);

// GETs `url` and hands the time of its Date header to `done`, logging "Time Fetched: " and the
// local time. A failed request or a missing or malformed header is logged as a warning and
// hands over nothing: the caller decides what to fall back to.
eng::Routine FetchNetworkTime(
    std::string url,
    std::function<void(std::optional<std::chrono::system_clock::time_point>)> done);

}  // namespace pelko
