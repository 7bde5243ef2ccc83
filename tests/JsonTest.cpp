/*
 * Pins how JSON text is parsed and how its values are read into typed fields. ParseJsonText or
 * ParseJsonFile builds an ordered document, and a JsonReader pairs that document with a source
 * name. Child, Element and ForEachMember give readers that carry their path, which is how an error
 * can say "source: path: detail". Expected failures go through ErrorOf, which turns the thrown
 * JsonError into text, so most checks compare whole messages and their wording is part of the
 * contract.
 */
#include "engine/json/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using eng::JsonError;
using eng::JsonReader;
using eng::ordered_json;

// The message of the JsonError that `f` throws, or "" when it throws none.
std::string ErrorOf(const std::function<void()>& f) {
    // Only JsonError is turned into text. An exception of another type escapes, and gtest then
    // fails the test that called this.
    try {
        f();
    } catch (const JsonError& e) {
        return e.what();
    }
    return "";
}

TEST(JsonParseTest, KeepsAuthoredMemberOrder) {
    // The names are deliberately out of alphabetical order: a sorting map would give alpha, mid,
    // zeta and fail the comparison below.
    ordered_json doc = eng::ParseJsonText(R"({"zeta": 1, "alpha": 2, "mid": 3})", "order.json");
    std::vector<std::string> names;
    for (const auto& [name, value] : doc.items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"zeta", "alpha", "mid"}));
}

TEST(JsonParseTest, SyntaxErrorsNameTheSourceAndPosition) {
    struct Case {
        const char* text;
        // Only the start of the message is fixed. Rows that end in "column " leave the exact
        // column open, since it depends on where the parser gives up.
        std::string expectedStart;
    };
    // In the second row the parser stops at the closing bracket after the stray comma, the 13th
    // character of the text. The last row shows that a complete object followed by more text is
    // still an error.
    const Case cases[] = {
        {"{\n  \"a\": 1,\n  \"b\": tru\n}", "bad.json: line 3, column "},
        {"{\"a\": [1, 2,]}", "bad.json: line 1, column 13: parse error"},
        {"", "bad.json: line 1, column 1: parse error"},
        {"{\"a\": 1} trailing", "bad.json: line 1, column "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string message = ErrorOf([&] { eng::ParseJsonText(c.text, "bad.json"); });
        // rfind with a start of 0 can match only at index 0, so this is a starts-with test.
        EXPECT_EQ(message.rfind(c.expectedStart, 0), 0u) << message;
        // The JSON library begins its own messages with this tag. It must not reach the user, who
        // should see only the source, position and reason.
        EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;
    }
}

TEST(JsonParseTest, DuplicateMemberIsAnErrorNamingItsPath) {
    // The repeated "5" sits in the second element of the list, so the path has index 1. The check
    // has to work at depth and not just on the top object.
    std::string message = ErrorOf([] {
        eng::ParseJsonText(R"({"list": [{"x": 1}, {"combo": {"5": 1, "5": 2}}]})", "dup.json");
    });
    EXPECT_EQ(message, "dup.json: list[1].combo.5: duplicate member");
    // The same name in different objects is fine.
    EXPECT_NO_THROW(eng::ParseJsonText(R"({"a": {"x": 1}, "b": {"x": 2}, "x": 3})", "ok.json"));
}

TEST(JsonParseTest, NumberTooLargeForADoubleIsAnError) {
    // The largest double is about 1.8e308, so 1e999 has no finite value. It must be refused rather
    // than become infinity.
    std::string message = ErrorOf([] { eng::ParseJsonText(R"({"a": 1e999})", "big.json"); });
    EXPECT_EQ(message.rfind("big.json: ", 0), 0u) << message;
    EXPECT_NE(message.find("1e999"), std::string::npos) << message;
}

TEST(JsonParseTest, UnreadableFileNamesIt) {
    std::string message = ErrorOf([] { eng::ParseJsonFile("/nonexistent/dir/thing.json"); });
    EXPECT_NE(message.find("/nonexistent/dir/thing.json"), std::string::npos) << message;
    // A folder passed as the file must be named as such, not reported as a syntax error or an
    // empty document.
    message = ErrorOf([] { eng::ParseJsonFile(PELKO_TEST_FIXTURES); });
    EXPECT_NE(message.find("directory"), std::string::npos) << message;
}

// One member "v" read into a field of the given kind.
struct ReadCase {
    const char* json;  // the value of "v"
    // Reads and checks in one call, so rows with different field types can share one table.
    std::function<void(const JsonReader&)> read;
    std::string expectedError;  // "" when the read must succeed
};

// The type of the argument picks the field type and so the conversion under test: 2.0f reads a
// float, 1e300 a double. When Read throws, the comparison is never reached, so in failing rows the
// argument serves only to choose the type.
template <class T>
std::function<void(const JsonReader&)> ReadsAs(T expected) {
    return [expected](const JsonReader& r) {
        T field{};
        r.Read("v", field);
        EXPECT_EQ(field, expected);
    };
}

TEST(JsonReaderTest, ReadsAndRejectsByFieldType) {
    // The integer rows probe both sides of each limit. 30.0 is accepted because it is whole, while
    // 1.5 is not. 18446744073709551615 must not wrap to -1. 9223372036854775808.0 is one past the
    // 64-bit maximum, which a double cannot hold exactly, so comparing against the rounded maximum
    // would wrongly let it in. 1e300 fits a double but not a float.
    const ReadCase cases[] = {
        {"true", ReadsAs(true), ""},
        {"\"yes\"", ReadsAs(false), "t.json: v: expected a boolean, got a string"},
        {"1", ReadsAs(false), "t.json: v: expected a boolean, got a number (1)"},
        {"42", ReadsAs(42), ""},
        {"-2147483648", ReadsAs(INT32_MIN), ""},
        {"2147483647", ReadsAs(INT32_MAX), ""},
        {"30.0", ReadsAs(30), ""},
        {"1.5", ReadsAs(0), "t.json: v: expected an integer, got 1.5"},
        {"3000000000", ReadsAs(0),
         "t.json: v: expected an integer from -2147483648 to 2147483647, got 3000000000"},
        {"-2147483649", ReadsAs(0),
         "t.json: v: expected an integer from -2147483648 to 2147483647, got -2147483649"},
        {"18446744073709551615", ReadsAs(std::int64_t{0}),
         "t.json: v: expected an integer from -9223372036854775808 to 9223372036854775807, got "
         "18446744073709551615"},
        {"-2147483648.0", ReadsAs(INT32_MIN), ""},
        {"2147483648.0", ReadsAs(0),
         "t.json: v: expected an integer from -2147483648 to 2147483647, got 2147483648.0"},
        {"9223372036854775808.0", ReadsAs(std::int64_t{0}),
         "t.json: v: expected an integer from -9223372036854775808 to 9223372036854775807, got "
         "9.223372036854776e+18"},
        {"\"3\"", ReadsAs(0), "t.json: v: expected an integer, got a string"},
        {"2", ReadsAs(2.0f), ""},
        {"0.25", ReadsAs(0.25f), ""},
        {"1e300", ReadsAs(0.0f), "t.json: v: number 1e+300 is too large"},
        {"1e300", ReadsAs(1e300), ""},
        {"[]", ReadsAs(0.0f), "t.json: v: expected a number, got an array"},
        {"\"Pelko\"", ReadsAs(std::string("Pelko")), ""},
        {"5", ReadsAs(std::string()), "t.json: v: expected a string, got a number (5)"},
        {"[1, 2, 3]", ReadsAs(std::vector<int>{1, 2, 3}), ""},
        {"[1, null, 3]", ReadsAs(std::vector<int>{1, 0, 3}), ""},
        {"[1, \"x\"]", ReadsAs(std::vector<int>{}),
         "t.json: v[1]: expected an integer, got a string"},
        {"{\"a\": 1}", ReadsAs(std::vector<int>{}), "t.json: v: expected an array, got an object"},
        {"[1, 2]", ReadsAs(glm::vec2(1, 2)), ""},
        {"{\"y\": 3, \"x\": 4}", ReadsAs(glm::vec2(4, 3)), ""},
        {"[1]", ReadsAs(glm::vec2()), "t.json: v: expected an array of 2 numbers, got 1 elements"},
        {"[0.5, 0, 1, 1]", ReadsAs(glm::vec4(0.5f, 0, 1, 1)), ""},
        {"{\"r\": 1, \"g\": 0.5, \"b\": 0, \"a\": 1}", ReadsAs(glm::vec4(1, 0.5f, 0, 1)), ""},
        {"{\"g\": \"green\"}", ReadsAs(glm::vec4()),
         "t.json: v.g: expected a number, got a string"},
        {"\"red\"", ReadsAs(glm::vec4()),
         "t.json: v: expected an array or an object, got a string"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.json);
        // The value is pasted into an object, so 1.5 becomes {"v": 1.5}. Parsing happens outside
        // ErrorOf: a row with malformed JSON fails the test instead of matching an expected error.
        ordered_json doc = eng::ParseJsonText(std::string("{\"v\": ") + c.json + "}", "t.json");
        JsonReader reader(doc, "t.json");
        EXPECT_EQ(ErrorOf([&] { c.read(reader); }), c.expectedError);
    }
}

TEST(JsonReaderTest, MissingNullAndUnknownMembersLeaveFieldsAlone) {
    ordered_json doc = eng::ParseJsonText(R"({"n": null, "other": "x"})", "t.json");
    JsonReader reader(doc, "t.json");
    // The fields start with values other than their defaults, so a read that reset them to zero or
    // cleared the list would be noticed.
    int missing = 7;
    float nulled = 2.5f;
    std::vector<int> list{1, 2};
    glm::vec4 colour(1, 0, 0, 1);
    reader.Read("absent", missing);
    reader.Read("n", nulled);
    reader.Read("absent", list);
    reader.Read("n", colour);
    EXPECT_EQ(missing, 7);
    EXPECT_EQ(nulled, 2.5f);
    EXPECT_EQ(list, (std::vector<int>{1, 2}));
    EXPECT_EQ(colour, glm::vec4(1, 0, 0, 1));
    // A null member counts as absent, which agrees with Read leaving the field alone.
    EXPECT_FALSE(reader.Has("n"));
    EXPECT_TRUE(reader.Has("other"));

    // A colour object without alpha keeps the alpha it had.
    ordered_json partial = eng::ParseJsonText(R"({"c": {"r": 0, "g": 1, "b": 0}})", "t.json");
    // The colour enters as (1, 0, 0, 1). Three components are overwritten and alpha stays 1.
    JsonReader(partial, "t.json").Read("c", colour);
    EXPECT_EQ(colour, glm::vec4(0, 1, 0, 1));
}

TEST(JsonReaderTest, ErrorsCarryTheFullPath) {
    ordered_json doc = eng::ParseJsonText(
        R"({"outer": {"inner": [{"flag": true}, {"flag": "no"}]}, "list": 3})", "deep.json");
    JsonReader root(doc, "deep.json");
    JsonReader second = root.Child("outer").Child("inner").Element(1);
    // Path holds the position inside the document only; the source name is added when an error is
    // built.
    EXPECT_EQ(second.Path(), "outer.inner[1]");

    bool flag = false;
    std::string message = ErrorOf([&] { second.Read("flag", flag); });
    EXPECT_EQ(message, "deep.json: outer.inner[1].flag: expected a boolean, got a string");
    // The message above has already proved that this read throws. The second call looks at the
    // separate parts from which that message is joined.
    try {
        second.Read("flag", flag);
    } catch (const JsonError& e) {
        EXPECT_EQ(e.Source(), "deep.json");
        EXPECT_EQ(e.Location(), "outer.inner[1].flag");
        EXPECT_EQ(e.Detail(), "expected a boolean, got a string");
    }

    // At the top there is no path to print, so the message shows (root) in its place.
    EXPECT_EQ(ErrorOf([&] { root.Child("nothing"); }),
              "deep.json: (root): missing member \"nothing\"");
    // The error is placed at the array, because the element asked for has no value to point to.
    EXPECT_EQ(ErrorOf([&] { root.Child("outer").Child("inner").Element(5); }),
              "deep.json: outer.inner: no element 5 in an array of 2");
    // The complaint names the list itself and not list.x, since the value that should have been an
    // object is the number.
    EXPECT_EQ(ErrorOf([&] { root.Child("list").Read("x", flag); }),
              "deep.json: list: expected an object, got a number (3)");
    // Unlike Read, which skips a missing member, ReadRequired throws.
    EXPECT_EQ(ErrorOf([&] { root.ReadRequired("missing", flag); }),
              "deep.json: (root): missing member \"missing\"");
    EXPECT_FALSE(root.TryChild("missing").has_value());
}

TEST(JsonReaderTest, VisitsMembersInAuthoredOrder) {
    ordered_json doc = eng::ParseJsonText(R"({"m": {"b": 1, "a": 2, "c": 3}})", "t.json");
    std::vector<std::string> seen;
    JsonReader(doc, "t.json")
        .Child("m")
        .ForEachMember([&](const std::string& name, const JsonReader& value) {
            // Joining name and path checks both at once: the visitor's reader for b must already
            // know that it sits at m.b.
            seen.push_back(name + "@" + value.Path());
        });
    EXPECT_EQ(seen, (std::vector<std::string>{"b@m.b", "a@m.a", "c@m.c"}));
}

}  // namespace
