#pragma once
// How long this process has run: start-up timing that counts everything before main() too
// (the dynamic loader, static constructors). Header-only, so the blank-window bench can use it.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__linux__)
#include <time.h>
#include <unistd.h>
#endif

namespace eng {

// Milliseconds since the process started (Linux; -1 elsewhere), to the kernel clock's tick.
inline long MsSinceProcessStart() {
#if defined(__linux__)
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(rest >> startTicks)) return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double ms = (static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 -
                       static_cast<double>(startTicks) / ticks) *
                      1000.0;
    return static_cast<long>(std::lround(ms));
#else
    return -1;
#endif
}

}  // namespace eng
