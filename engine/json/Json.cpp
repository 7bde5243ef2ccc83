/*
 * Parses JSON text into an ordered document and reads values out of it, turning faults into a
 * JsonError with a source and a place. A file is read whole and handed to the text parser, which
 * runs the library's parser with a callback that keeps a stack of open containers to spot repeated
 * keys. The reader half walks the finished document: a child reader carries the source name and a
 * path grown by one step, so a failure deep inside can still name its full place.
 */
#include "engine/json/Json.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>

namespace eng {
namespace {

// An empty location is left out together with its colon, so a fault without a place reads as
// source, then detail.
std::string Compose(const std::string& source, const std::string& location,
                    const std::string& detail) {
    std::string text = source.empty() ? std::string("<json>") : source;
    if (!location.empty()) text += ": " + location;
    text += ": " + detail;
    return text;
}

// nlohmann prefixes its messages with "[json.exception.parse_error.101] parse error at line 1,
// column 2: "; we report the position ourselves.
std::string StripLibraryPrefix(std::string message) {
    // rfind with start 0 can only match at the very beginning, so this is a prefix test.
    if (message.rfind("[json.exception.", 0) == 0) {
        auto close = message.find("] ");
        if (close != std::string::npos) message.erase(0, close + 2);
    }
    auto at = message.find(" at line ");
    auto colon = at == std::string::npos ? std::string::npos : message.find(": ", at);
    if (at != std::string::npos && colon != std::string::npos) {
        message.erase(at, colon - at);
    }
    return message;
}

std::string PositionOf(std::string_view text, std::size_t byte) {
    // nlohmann counts the offending byte from 1; clamp for errors at the very end.
    std::size_t end = byte == 0 ? 0 : byte - 1;
    if (end > text.size()) end = text.size();
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// Tracks where the parser is so that a duplicate member can be named by its path: a repeated
// key would otherwise silently replace the first entry of a hand-edited dictionary.
class DuplicateGuard {
public:
    explicit DuplicateGuard(std::string source) : source_(std::move(source)) {}

    // The parser calls this for its events as it goes. The depth is not needed because frames_
    // mirrors the open containers, and returning true keeps the parsed value in the document.
    bool operator()(int /*depth*/, nlohmann::detail::parse_event_t event, ordered_json& parsed) {
        using Event = nlohmann::detail::parse_event_t;
        switch (event) {
            case Event::object_start:
                // Counted before the push, so that the new container is an element of its parent
                // and not of itself.
                CountElement();
                frames_.push_back(Frame{true, {}, {}, 0});
                break;
            case Event::array_start:
                CountElement();
                frames_.push_back(Frame{false, {}, {}, 0});
                break;
            case Event::object_end:
            case Event::array_end:
                if (!frames_.empty()) frames_.pop_back();
                break;
            case Event::key: {
                // A key event comes only inside an object, whose object_start has already pushed a
                // frame, so back() is valid.
                Frame& top = frames_.back();
                top.key = parsed.get<std::string>();
                // top.key is set before this check because PathHere() reads it. In [{"a": 1},
                // {"b": 1, "b": 2}] the second b is reported at [1].b.
                if (!top.keys.insert(top.key).second) {
                    throw JsonError(source_, PathHere(), "duplicate member");
                }
                break;
            }
            case Event::value:
                CountElement();
                break;
        }
        return true;
    }

private:
    struct Frame {
        bool isObject;
        std::unordered_set<std::string> keys;
        std::string key;
        std::size_t nextIndex;
    };

    void CountElement() {
        // Only arrays need counting: in an object the current key marks the place, and a value at
        // the root has no frame.
        if (!frames_.empty() && !frames_.back().isObject) ++frames_.back().nextIndex;
    }

    std::string PathHere() const {
        std::string path;
        for (const Frame& f : frames_) {
            if (f.isObject) {
                if (!path.empty()) path += '.';
                path += f.key;
            } else {
                // nextIndex counts the elements begun so far, so the current one is one less: once
                // the second element starts it is 2 and the path shows [1].
                path += '[' + std::to_string(f.nextIndex == 0 ? 0 : f.nextIndex - 1) + ']';
            }
        }
        return path;
    }

    std::string source_;
    std::vector<Frame> frames_;
};

}  // namespace

// The base class is built first, so Compose still sees the full strings before the members move
// them away.
JsonError::JsonError(std::string source, std::string location, std::string detail)
    : std::runtime_error(Compose(source, location, detail)),
      source_(std::move(source)),
      location_(std::move(location)),
      detail_(std::move(detail)) {}

ordered_json ParseJsonText(std::string_view text, std::string_view sourceName) {
    std::string source(sourceName);
    try {
        // A JsonError thrown by the guard is not a library exception, so it passes both handlers
        // with its member path intact. The parse_error handler has to come first because that type
        // derives from exception and is the one that carries a byte position.
        return ordered_json::parse(text.begin(), text.end(), DuplicateGuard(source));
    } catch (const nlohmann::json::parse_error& e) {
        throw JsonError(source, PositionOf(text, e.byte), StripLibraryPrefix(e.what()));
    } catch (const nlohmann::json::exception& e) {
        // e.g. a number too large for a double
        throw JsonError(source, {}, StripLibraryPrefix(e.what()));
    }
}

ordered_json ParseJsonFile(const std::filesystem::path& path, std::string_view sourceName) {
    std::string source = sourceName.empty() ? path.string() : std::string(sourceName);
    std::error_code ec;
    // With an error_code this check does not throw; if it fails it gives false, and the open below
    // decides.
    if (std::filesystem::is_directory(path, ec)) {
        throw JsonError(source, {}, "cannot read " + path.string() + ": it is a directory");
    }
    // Binary mode keeps the bytes as stored, so the offset of a parse error matches the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw JsonError(source, {}, "cannot open " + path.string() + ": " + std::strerror(errno));
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw JsonError(source, {}, "cannot read " + path.string());
    return ParseJsonText(text, source);
}

std::string DescribeJsonType(const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::null:
            return "null";
        case ordered_json::value_t::object:
            return "an object";
        case ordered_json::value_t::array:
            return "an array";
        case ordered_json::value_t::string:
            return "a string";
        case ordered_json::value_t::boolean:
            return "a boolean";
        case ordered_json::value_t::number_integer:
        case ordered_json::value_t::number_unsigned:
        case ordered_json::value_t::number_float:
            return "a number";
        case ordered_json::value_t::binary:
            return "binary data";
        case ordered_json::value_t::discarded:
            return "nothing";
    }
    return "an unknown value";
}

// ordered_json keeps objects and arrays in vectors, so adding or removing entries may move values.
// Readers must not be used across such edits.
JsonReader::JsonReader(const ordered_json& value, std::string source, std::string path)
    : value_(&value), source_(std::move(source)), path_(std::move(path)) {}

bool JsonReader::Has(std::string_view member) const {
    const ordered_json* v = FindMember(member);
    return v && !v->is_null();
}

// A null member still gives a reader here, unlike in TryChild; ReadRequired counts on this to say
// "must not be null".
JsonReader JsonReader::Child(std::string_view member) const {
    const ordered_json* v = FindMember(member);
    if (!v) Fail("missing member \"" + std::string(member) + "\"");
    return JsonReader(*v, source_, MemberPath(member));
}

std::optional<JsonReader> JsonReader::TryChild(std::string_view member) const {
    const ordered_json* v = FindMember(member);
    if (!v || v->is_null()) return std::nullopt;
    return JsonReader(*v, source_, MemberPath(member));
}

JsonReader JsonReader::Element(std::size_t index) const {
    ExpectArray();
    // The const operator[] does not check its range, so this test has to come first.
    if (index >= value_->size()) {
        Fail("no element " + std::to_string(index) + " in an array of " +
             std::to_string(value_->size()));
    }
    return JsonReader((*value_)[index], source_, ElementPath(index));
}

void JsonReader::ExpectObject() const {
    if (!value_->is_object()) TypeMismatch("an object");
}

void JsonReader::ExpectArray() const {
    if (!value_->is_array()) TypeMismatch("an array");
}

void JsonReader::Fail(std::string_view detail) const {
    throw JsonError(source_, path_.empty() ? std::string("(root)") : path_, std::string(detail));
}

// find on a value that is not an object just gives end(), so without ExpectObject a wrong type
// would pass for a missing member.
const ordered_json* JsonReader::FindMember(std::string_view member) const {
    ExpectObject();
    auto it = value_->find(member);
    return it == value_->end() ? nullptr : &*it;
}

// The root has an empty path, so its members start without a dot: "a", then "a.b".
std::string JsonReader::MemberPath(std::string_view member) const {
    if (path_.empty()) return std::string(member);
    std::string path = path_;
    path += '.';
    path += member;
    return path;
}

std::string JsonReader::ElementPath(std::size_t index) const {
    return path_ + '[' + std::to_string(index) + ']';
}

void JsonReader::TypeMismatch(std::string_view expected) const {
    std::string got = DescribeJsonType(*value_);
    // Numbers also show their value, as in "got a number (3)"; other kinds are named by type
    // alone, which keeps large objects out of the message.
    if (value_->is_number()) got += " (" + value_->dump() + ")";
    Fail("expected " + std::string(expected) + ", got " + got);
}

}  // namespace eng
