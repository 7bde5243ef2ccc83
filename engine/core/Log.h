#pragma once
// The engine's log: plain, warning and error lines to stderr, capturable in tests.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Below this level nothing reaches stderr (captures still see everything).
    static void SetStderrLevel(LogLevel level);
    static void SetQuiet(bool quiet);
};

// Collects every log line while alive; captures nest, the innermost also sees lines.
class LogCapture {
public:
    explicit LogCapture(bool echoToStderr = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    bool Contains(std::string_view needle, LogLevel level) const;
    bool Contains(std::string_view needle) const;
    size_t Count(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> entries_;
    bool echo_;
    LogCapture* previous_;
};

}  // namespace eng
