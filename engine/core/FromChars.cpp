/*
 * Converts between decimal text and floating point through the C library, keeping the results
 * independent of the locale. Reading first measures the number by its own grammar, then gives
 * exactly that stretch to strtof or strtod, so their wider syntax cannot leak in. Writing searches
 * for the fewest digits that read back as the same float, then lays them out both fixed and
 * scientific and keeps the shorter text.
 */
#include "engine/core/FromChars.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The word must be in lower case, since only the input is folded. Input that ends inside the word
// does not match.
bool StartsWithNoCase(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || std::tolower(static_cast<unsigned char>(*p)) != *word) return false;
    return true;
}

// The length of the longest number at `first` in from_chars's general format, 0 for none.
std::size_t NumberLength(const char* first, const char* last) {
    const char* p = first;
    // Only a minus is skipped: a leading '+' or space finds no digit below and gives length 0.
    if (p != last && *p == '-') ++p;
    // The long form is tried first, or "infinity" would stop after its first three letters.
    if (StartsWithNoCase(p, last, "infinity")) return static_cast<std::size_t>(p + 8 - first);
    if (StartsWithNoCase(p, last, "inf")) return static_cast<std::size_t>(p + 3 - first);
    if (StartsWithNoCase(p, last, "nan")) {
        p += 3;
        // "nan(chars)": the parenthesised part counts only when it closes.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        return static_cast<std::size_t>(p - first);
    }
    const char* digits = p;
    while (p != last && IsDigit(*p)) ++p;
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        while (p != last && IsDigit(*p)) ++p;
        any = any || p != fraction;
    }
    // One digit on either side of the point is enough: "5." and ".5" are numbers, "." and "-" are
    // not.
    if (!any) return 0;
    // The exponent is taken only with a digit after its optional sign: "1.5e+x" has length 3,
    // "1.5e+2" has length 6.
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        const char* exponent = q;
        while (q != last && IsDigit(*q)) ++q;
        if (q != exponent) p = q;  // a bare 'e' is not part of the number
    }
    return static_cast<std::size_t>(p - first);
}

// The copy gives strtod the terminator it needs and hides what follows the number: of "0x10" only
// "0" is passed on, so it is not read as hexadecimal. The caller's value is written only on
// success.
template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& value) {
    const std::size_t n = NumberLength(first, last);
    if (n == 0) return {first, std::errc::invalid_argument};
    // strtod reads the locale's decimal point; the text always has '.'.
    std::string text(first, n);
    const char* point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0)
        if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, point);
    // The C functions set errno on a range fault but do not clear it on success, so an old ERANGE
    // would be mistaken for a new one.
    errno = 0;
    char* end = nullptr;
    T parsed;
    if constexpr (std::is_same_v<T, float>)
        parsed = std::strtof(text.c_str(), &end);
    else
        parsed = std::strtod(text.c_str(), &end);
    const std::size_t used = static_cast<std::size_t>(end - text.c_str());
    if (used == 0) return {first, std::errc::invalid_argument};
    // The locale's point may be longer than '.'; map the length back onto the input.
    const std::size_t consumed = used >= text.size() ? n : used;
    // ERANGE alone is not enough to fail, as a library may also report it for a tiny subnormal
    // result that is still usable. Only overflow to infinity or underflow to zero is refused.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == T(0)))
        return {first + consumed, std::errc::result_out_of_range};
    value = parsed;
    return {first + consumed, std::errc()};
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}

std::to_chars_result ToChars(char* first, char* last, float value) {
    std::string out;
    if (std::isnan(value)) {
        out = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        out = value < 0 ? "-inf" : "inf";
    } else if (value == 0.0f) {
        out = std::signbit(value) ? "-0" : "0";
    } else {
        // The fewest significant digits that read back exactly.
        char sci[48];
        // Nine significant digits identify every finite float, so the loop ends with a text that
        // reads back exactly. For 0.1f the first try, "1e-01", already does.
        for (int digits = 1; digits <= 9; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            if (std::strtof(sci, nullptr) == value) break;
        }
        std::string text = sci;
        const bool negative = text.front() == '-';
        if (negative) text.erase(0, 1);
        const auto e = text.find('e');
        const int exponent = std::stoi(text.substr(e + 1));
        std::string mantissa = text.substr(0, e);
        // strtod above ran in the locale's decimal point: take the digits only.
        std::string significant;
        for (char c : mantissa)
            if (c >= '0' && c <= '9') significant += c;
        while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
        std::string scientific = significant.substr(0, 1);
        if (significant.size() > 1) scientific += "." + significant.substr(1);
        scientific += exponent < 0 ? "e-" : "e+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        // The exponent has at least two digits, as in "1e+05".
        if (magnitude < 10) scientific += '0';
        scientific += std::to_string(magnitude);
        std::string fixed;
        const int n = static_cast<int>(significant.size());
        // The exponent is the place of the first digit: 1500 has the digits "15" and exponent 3,
        // so no digit falls behind the point.
        if (exponent >= n - 1) {
            // A whole number: of the texts as short, the exact one (123456792, not ...790).
            char whole[48];
            // The largest float has 39 digits before the point, so the buffer holds any of them.
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
            fixed = whole;
        } else if (exponent >= 0) {
            // For 12.5 the digits are "125" and the exponent is 1: two digits go before the point
            // and one after.
            fixed = significant.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                    significant.substr(static_cast<std::size_t>(exponent + 1));
        } else {
            // For 0.00125 the exponent is -3, which puts two zeros between the point and "125".
            fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + significant;
        }
        // The sign would lengthen both texts equally, so it stays out of the comparison. 100000
        // becomes "1e+05", five characters against six.
        out = (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
    }
    // Checked before copying, so a buffer that is too small is left unwritten.
    if (static_cast<std::size_t>(last - first) < out.size())
        return {last, std::errc::value_too_large};
    // No terminating null is written; the returned pointer marks the end of the text.
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

}  // namespace eng
