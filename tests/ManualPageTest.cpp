// The manual pages name every option their program's --help lists, so a new option cannot ship
// undocumented.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Runs the command through the shell and returns what it printed. Standard error is merged in, so
// help text counts whichever stream it is written to. If no pipe can be opened the result is
// empty, which the caller's minimum count of options then catches.
std::string Output(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

std::set<std::string> Options(const std::string& text) {
    std::set<std::string> found;
    // A match ends at a letter, so "--some-name=" and "--some-name," both give "--some-name". A
    // digit ends it too. Help and page go through the same pattern, so both are cut alike.
    static const std::regex option("--[a-z][a-z-]*[a-z]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// The page as a reader sees its options: roff's "\-" is a plain minus.
std::string PageText(const std::string& file) {
    // A page that cannot be opened comes back as an empty string, which the test asserts against.
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    // Without this, an option written "\-\-help" in the page would not match the pattern in
    // Options.
    return std::regex_replace(s.str(), std::regex(R"(\\-)"), "-");
}

struct ManualCase {
    const char* name;
    const char* page;
    const char* program;
};

class ManualPageTest : public ::testing::TestWithParam<ManualCase> {};

TEST_P(ManualPageTest, NamesEveryOptionOfTheHelp) {
    const ManualCase& c = GetParam();
    const std::string page = PageText(std::string(PELKO_SOURCE_DIR) + "/packaging/" + c.page);
    ASSERT_FALSE(page.empty()) << c.page;
    const std::set<std::string> listed = Options(Output(std::string(c.program) + " --help"));
    // With an empty list the loop below would pass without checking anything, for instance when
    // the program did not run.
    ASSERT_GE(listed.size(), 5u) << "the help of " << c.program << " lists too few options";
    const std::set<std::string> documented = Options(page);
    // Checked one way only: an option named in the page but absent from the help is not reported.
    for (const std::string& option : listed)
        EXPECT_TRUE(documented.count(option)) << c.page << " does not describe " << option;
    for (const char* section : {".SH OPTIONS", ".SH FILES", ".SH ENVIRONMENT", ".SH EXIT STATUS"})
        EXPECT_NE(page.find(section), std::string::npos) << c.page << " has no " << section;
}

// The name becomes part of the test's name, where gtest allows no hyphen, hence the underscore in
// pelko_scores.
INSTANTIATE_TEST_SUITE_P(Pages, ManualPageTest,
                         ::testing::Values(ManualCase{"pelko", "pelko.6", PELKO_BINARY},
                                           ManualCase{"pelko_scores", "pelko-scores.8",
                                                      PELKO_SCORES_BINARY}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
