// pelko_translit: Georgian to Latin letters for the game's "Latin" language.
//
//   pelko_translit --all CONTENT_DIR     regenerate questions/Latin/* and locale.json's Latin
//   column pelko_translit --check CONTENT_DIR   exit 1 listing every generated file that is out of
//   date pelko_translit TEXT...               print the transliteration of TEXT
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "tools/Transliterate.h"

namespace {

constexpr const char* kUsage =
    "usage: pelko_translit --all CONTENT_DIR\n"
    "       pelko_translit --check CONTENT_DIR\n"
    "       pelko_translit TEXT...\n";

// Returns the process exit code: 0 for success, 1 only when --check finds stale files, and 2 for
// bad usage. main also returns 2 for a caught exception, so a script can tell stale content from a
// failed run.
int Run(int argc, char** argv) {
    using namespace pelko::tools;
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--all" || command == "--check") {
        // Exactly one directory is accepted, so argc is 3: program name, command, directory.
        if (argc != 3) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        if (command == "--all") {
            const auto written = RegenerateContent(argv[2]);
            for (const auto& path : written) std::printf("wrote %s\n", path.string().c_str());
            std::printf("%zu file(s) written\n", written.size());
            return 0;
        }
        const auto differing = CheckContent(argv[2]);
        // Paths go to stdout and the summary below to stderr, so a pipe receives just the list.
        for (const auto& path : differing) std::printf("out of date: %s\n", path.string().c_str());
        if (differing.empty()) return 0;
        std::fprintf(stderr, "%zu file(s) differ; run pelko_translit --all %s\n", differing.size(),
                     argv[2]);
        return 1;
    }
    // The size test keeps command[1] in range. A bare "--" is rejected too, while a single-dash
    // word such as "-x" falls through and is transliterated.
    if (command.size() > 1 && command[0] == '-' && command[1] == '-') {
        std::fprintf(stderr, "unknown option %s\n%s", argv[1], kUsage);
        return 2;
    }
    // Starts at argv[1] because command is itself the first word of the text. Arguments "a" and
    // "b" become "a b", with no leading or trailing space added.
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    std::printf("%s\n", TransliterateGeorgian(text).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelko_translit: %s\n", e.what());
        return 2;
    }
}
