#pragma once
// JSON over nlohmann/json in authored order, and a reader that fills records by member name.
//
// Designers edit these files by hand, so every fault names the file and the full member path
// ("game_data.json: categories.POLITIKA.useClouds: expected a boolean, got a string").
// A missing member or null keeps the field's default; unknown members are ignored.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

namespace eng {

using ordered_json = nlohmann::ordered_json;

class JsonError : public std::runtime_error {
public:
    // `location` is a member path or a text position; either may be empty.
    JsonError(std::string source, std::string location, std::string detail);

    const std::string& Source() const { return source_; }
    const std::string& Location() const { return location_; }
    const std::string& Detail() const { return detail_; }

private:
    std::string source_;
    std::string location_;
    std::string detail_;
};

// Parses a whole document. Syntax errors, duplicate members and unreadable files become a
// JsonError naming `sourceName` and the line and column (or the member path) of the fault.
ordered_json ParseJsonText(std::string_view text, std::string_view sourceName);
// `sourceName` defaults to the path as given.
ordered_json ParseJsonFile(const std::filesystem::path& path, std::string_view sourceName = {});

// "a boolean", "an object", ... for messages.
std::string DescribeJsonType(const ordered_json& value);

class JsonReader {
public:
    JsonReader(const ordered_json& value, std::string source, std::string path = {});
    // The reader points into the document; a temporary would dangle.
    JsonReader(const ordered_json&& value, std::string source, std::string path = {}) = delete;

    const ordered_json& Value() const { return *value_; }
    const std::string& Source() const { return source_; }
    const std::string& Path() const { return path_; }

    // True when the member exists and is not null. Needs an object.
    bool Has(std::string_view member) const;

    // Fills `field` from the member when present and not null; otherwise leaves it alone.
    template <class T>
    void Read(std::string_view member, T& field) const {
        if (const ordered_json* v = FindMember(member)) {
            if (!v->is_null()) JsonReader(*v, source_, MemberPath(member)).ReadValue(field);
        }
    }
    // As Read, but a missing or null member is an error.
    template <class T>
    void ReadRequired(std::string_view member, T& field) const {
        JsonReader child = Child(member);
        if (child.Value().is_null()) child.Fail("must not be null");
        child.ReadValue(field);
    }

    // The member as a reader; a missing member is an error.
    JsonReader Child(std::string_view member) const;
    // The member as a reader, or nothing when it is missing or null.
    std::optional<JsonReader> TryChild(std::string_view member) const;
    // An element of an array; out of range is an error.
    JsonReader Element(std::size_t index) const;

    void ExpectObject() const;
    void ExpectArray() const;

    // Visits the members of an object in authored order: f(const std::string& name, reader).
    template <class F>
    void ForEachMember(F&& f) const {
        ExpectObject();
        for (const auto& [name, v] : value_->items()) {
            f(name, JsonReader(v, source_, MemberPath(name)));
        }
    }
    // Visits the elements of an array in order: f(std::size_t index, reader).
    template <class F>
    void ForEachElement(F&& f) const {
        ExpectArray();
        for (std::size_t i = 0; i < value_->size(); ++i) {
            f(i, JsonReader((*value_)[i], source_, ElementPath(i)));
        }
    }

    // Fills `out` from this reader's own value. Built in: bool, integers (range-checked),
    // floating point, std::string, std::vector, glm vectors. Anything else is read by a
    // `ReadJson(const eng::JsonReader&, T&)` found next to T.
    template <class T>
    void ReadValue(T& out) const {
        if constexpr (std::is_same_v<T, bool>) {
            if (!value_->is_boolean()) TypeMismatch("a boolean");
            out = value_->get<bool>();
        } else if constexpr (std::is_integral_v<T>) {
            out = ReadInteger<T>();
        } else if constexpr (std::is_floating_point_v<T>) {
            out = ReadFloating<T>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!value_->is_string()) TypeMismatch("a string");
            out = value_->get_ref<const std::string&>();
        } else if constexpr (IsVector<T>::value) {
            ExpectArray();
            T result;
            result.reserve(value_->size());
            ForEachElement([&](std::size_t, const JsonReader& element) {
                typename T::value_type item{};
                // A null element stands for "nothing here", the element's default.
                if (!element.Value().is_null()) element.ReadValue(item);
                result.push_back(std::move(item));
            });
            out = std::move(result);
        } else if constexpr (IsGlmVec<T>::value) {
            ReadGlmVec(out);
        } else {
            ReadJson(*this, out);
        }
    }

    // Throws a JsonError at this reader's path.
    [[noreturn]] void Fail(std::string_view detail) const;

private:
    template <class T>
    struct IsVector : std::false_type {};
    template <class T, class A>
    struct IsVector<std::vector<T, A>> : std::true_type {};
    template <class T>
    struct IsGlmVec : std::false_type {};
    template <glm::length_t L, class T, glm::qualifier Q>
    struct IsGlmVec<glm::vec<L, T, Q>> : std::true_type {};

    const ordered_json* FindMember(std::string_view member) const;
    std::string MemberPath(std::string_view member) const;
    std::string ElementPath(std::size_t index) const;
    [[noreturn]] void TypeMismatch(std::string_view expected) const;

    template <class T>
    T ReadInteger() const {
        using Limits = std::numeric_limits<T>;
        auto outOfRange = [&]() {
            Fail("expected an integer from " + std::to_string(Limits::min()) + " to " +
                 std::to_string(Limits::max()) + ", got " + value_->dump());
        };
        if (value_->is_number_unsigned()) {
            auto v = value_->get<std::uint64_t>();
            if (!std::in_range<T>(v)) outOfRange();
            return static_cast<T>(v);
        }
        if (value_->is_number_integer()) {
            auto v = value_->get<std::int64_t>();
            if (!std::in_range<T>(v)) outOfRange();
            return static_cast<T>(v);
        }
        if (value_->is_number_float()) {
            // Tools sometimes write 30.0 for 30; a fraction is a real mistake.
            double d = value_->get<double>();
            if (!std::isfinite(d) || d != std::trunc(d))
                Fail("expected an integer, got " + value_->dump());
            // [min, max + 1) is exact in a double for every integer width.
            double upper = std::ldexp(1.0, Limits::digits);
            double lower = Limits::is_signed ? -upper : 0.0;
            if (d < lower || d >= upper) outOfRange();
            return static_cast<T>(d);
        }
        TypeMismatch("an integer");
    }

    template <class T>
    T ReadFloating() const {
        if (!value_->is_number()) TypeMismatch("a number");
        double d = value_->get<double>();
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
            Fail("number " + value_->dump() + " is too large");
        }
        return static_cast<T>(d);
    }

    // [x, y, ...] or {"x": .., "y": ..} (colours may name r, g, b, a); a missing object member
    // keeps the component's default.
    template <glm::length_t L, class T, glm::qualifier Q>
    void ReadGlmVec(glm::vec<L, T, Q>& out) const {
        static constexpr const char* kXyzw[] = {"x", "y", "z", "w"};
        static constexpr const char* kRgba[] = {"r", "g", "b", "a"};
        if (value_->is_array()) {
            if (value_->size() != static_cast<std::size_t>(L)) {
                Fail("expected an array of " + std::to_string(L) + " numbers, got " +
                     std::to_string(value_->size()) + " elements");
            }
            glm::vec<L, T, Q> result = out;
            for (glm::length_t i = 0; i < L; ++i) {
                Element(static_cast<std::size_t>(i)).ReadValue(result[i]);
            }
            out = result;
            return;
        }
        if (!value_->is_object()) TypeMismatch("an array or an object");
        glm::vec<L, T, Q> result = out;
        for (glm::length_t i = 0; i < L; ++i) {
            Read(kXyzw[i], result[i]);
            Read(kRgba[i], result[i]);
        }
        out = result;
    }

    const ordered_json* value_;
    std::string source_;
    std::string path_;
};

}  // namespace eng
