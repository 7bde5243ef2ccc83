#pragma once
// Decimal text to float or double with std::from_chars's rules (no leading space or '+', a '.'
// whatever the locale, "inf"/"nan", the value untouched on a fault), and float to its shortest
// text as std::to_chars writes it, for every standard library: some lack the floating-point
// overloads. Integers go straight to std::from_chars.
#include <charconv>
#include <type_traits>

namespace eng {

std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);

template <class T>
    requires std::is_integral_v<T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value);
}

// The shortest text that reads back as the same float, fixed or scientific (the shorter, fixed
// on a tie).
std::to_chars_result ToChars(char* first, char* last, float value);

}  // namespace eng
