#include "CommandLine.h"

#include <charconv>

namespace pelko {
namespace {
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}
}  // namespace

std::string UsageText() {
    return "Usage: pelko [options]\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "  --data-dir DIR         keep player data in DIR\n"
           "  --content-base URL     fetch question documents relative to URL\n"
           "  --headless             run without a window or sound device\n"
           "  --frames N             with --headless: run N frames, then exit\n"
           "  --seed S               seed of the game's random source\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v) return std::nullopt;
            long n = 0;
            if (!ParseNumber(*v, n) || n < 0) {
                error = "--frames needs a whole number of frames, got '" + *v + "'";
                return std::nullopt;
            }
            cl.frames = n;
        } else if (a == "--data-dir") {
            const std::string* v = value("--data-dir");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            cl.dataDir = *v;
        } else if (a == "--content-base") {
            const std::string* v = value("--content-base");
            if (!v) return std::nullopt;
            cl.contentBase = *v;
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, cl.seed)) {
                error = "--seed needs a whole number, got '" + *v + "'";
                return std::nullopt;
            }
            cl.seedGiven = true;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (cl.frames && !cl.headless) {
        error = "--frames needs --headless";
        return std::nullopt;
    }
    return cl;
}

}  // namespace pelko
