/*
 * Hands each log line to the live captures and, when allowed, to stderr. The captures form a stack
 * linked through previous_, with g_capture as its top, so they must be destroyed in the reverse
 * order of their creation.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace eng {
namespace {
LogCapture* g_capture = nullptr;
LogLevel g_stderrLevel = LogLevel::Info;
bool g_quiet = false;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    bool toStderr = !g_quiet && level >= g_stderrLevel;
    for (LogCapture* c = g_capture; c; c = c->previous_) {
        c->entries_.push_back({level, std::string(text)});
        // One capture without echo anywhere in the chain keeps the line off stderr, even if the
        // others echo; the level and quiet settings do not affect what captures store.
        if (!c->echo_) toStderr = false;
    }
    if (toStderr) {
        // A string_view need not end in a null character, so its length is passed as the
        // precision.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
}

void Log::SetStderrLevel(LogLevel level) { g_stderrLevel = level; }
void Log::SetQuiet(bool quiet) { g_quiet = quiet; }

LogCapture::LogCapture(bool echoToStderr) : echo_(echoToStderr), previous_(g_capture) {
    g_capture = this;
}

LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::Contains(std::string_view needle, LogLevel level) const {
    for (const auto& e : entries_)
        if (e.level == level && e.text.find(needle) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(std::string_view needle) const {
    for (const auto& e : entries_)
        if (e.text.find(needle) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (e.level == level) ++n;
    return n;
}

}  // namespace eng
