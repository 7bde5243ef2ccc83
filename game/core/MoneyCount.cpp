/*
 * Keeps a coin amount as a double mantissa paired with a letter suffix, and converts that pair to
 * text, to a numbered step and back. Setting a number divides it by 1000 until it fits, moving the
 * stored suffix one place along for each division. Comparison looks at the suffixes first and at
 * the mantissas only on a tie, so it depends on amounts being normalised. Addition and subtraction
 * turn suffixes into step numbers, scale both operands to the larger step and rebuild a normalised
 * amount from the result.
 */
#include "game/core/MoneyCount.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Log.h"

namespace pelko {
namespace {

constexpr const char* kBadValue = "Incorrect Money Value";
// Steps 1..26; K, M, B and T keep their places as thousand to trillion.
constexpr std::string_view kSingleSteps = "KMBTACDEFGHIJLNOPQRSUVWXYZ";

bool IsSuffixLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// The empty suffix passes, since it stands for plain units.
bool IsValidSuffix(std::string_view s) {
    return std::all_of(s.begin(), s.end(), IsSuffixLetter);
}

// Length first, then bytes: for letter strings this is the spreadsheet-column order.
int CompareShortlex(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

std::string FormatMoneyNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (std::fabs(value) >= 1e15) {
        // No tenths survive at this size; print the whole number.
        char buf[400];
        // The largest double has 309 digits before the point, so the buffer holds any finite value
        // with its sign.
        std::snprintf(buf, sizeof buf, "%.0f", std::round(value));
        return buf;
    }
    // std::round rounds halves away from zero.
    auto tenths = static_cast<long long>(std::round(value * 10.0));
    // The sign comes from the rounded tenths, not from value, so -0.04 prints as "0" and not "-0".
    bool negative = tenths < 0;
    // Negating in unsigned arithmetic is defined for every long long, including the lowest one.
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(tenths)
                                            : static_cast<unsigned long long>(tenths);
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / 10);
    if (magnitude % 10 != 0) {
        out += '.';
        out += static_cast<char>('0' + magnitude % 10);
    }
    return out;
}

MoneyCount::MoneyCount(std::int64_t num) {
    SetNumValue(static_cast<double>(num));
}

MoneyCount::MoneyCount(std::string str) {
    SetStringValue(std::move(str));
}

MoneyCount::MoneyCount(std::int64_t num, std::string str) {
    SetNumValue(static_cast<double>(num));
    SetStringValue(std::move(str));
}

void MoneyCount::SetNumValue(double v) {
    if (!std::isfinite(v)) {
        // Infinity would never drop below 1000 and NaN compares with nothing.
        eng::Log::Error(kBadValue);
        return;
    }
    // v counts in units of the suffix already stored: on an amount in "K", setting 2500 gives 2.5
    // and "M". Callers that mean plain units clear the suffix first.
    _numValue = v;
    while (_numValue >= 1000.0) {
        _numValue /= 1000.0;
        _stringValue = NextStringValue(_stringValue);
    }
}

void MoneyCount::SetStringValue(std::string s) {
    for (char c : s)
        if (!IsSuffixLetter(c)) eng::Log::Error(kBadValue);
    _stringValue = std::move(s);
}

void MoneyCount::SetValue(int num, std::string str) {
    _stringValue.clear();
    SetNumValue(num);
    SetStringValue(std::move(str));
}

void MoneyCount::SetValueWithPower(int num, int pow) {
    // The suffix is replaced anyway; normalise from plain units so an old suffix is not walked.
    _stringValue.clear();
    SetNumValue(num);
    SetStringValue(PowToStringValue(pow));
}

std::string MoneyCount::PowToStringValue(int pow) {
    if (pow == 0) return "";
    if (pow < 1 || pow > 26) return "Z";
    return std::string(1, kSingleSteps[static_cast<size_t>(pow - 1)]);
}

// The switch covers the places where the single letters leave alphabetical order. K, M, B and T
// come first, so A jumps to C, J to L, L to N and S to U. Other values go to the loop, which adds
// one from the right with a carry: "AZ" becomes "BA", and "Z" becomes "AA".
std::string MoneyCount::NextStringValue(std::string_view value) {
    if (value.empty()) return "K";
    if (value.size() == 1) {
        switch (value[0]) {
            case 'K':
                return "M";
            case 'M':
                return "B";
            case 'B':
                return "T";
            case 'T':
                return "A";
            case 'A':
                return "C";
            case 'J':
                return "L";
            case 'L':
                return "N";
            case 'S':
                return "U";
            default:
                break;
        }
    }
    std::string result(value);
    for (size_t i = result.size(); i-- > 0;) {
        char c = result[i];
        if (c >= 'A' && c <= 'Y') {
            result[i] = static_cast<char>(c + 1);
            return result;
        }
        if (c == 'Z') {
            result[i] = 'A';
            if (i == 0) return "A" + result;
            continue;
        }
        eng::Log::Error(kBadValue);
    }
    // Reached only when the first character is not a capital letter and no letter after it could
    // take the step. The input is returned as it came, without any carries made in result.
    return std::string(value);
}

std::string MoneyCount::ConvertMoney(std::int64_t amountLong) {
    // Negative amounts also leave here, printed whole with no suffix.
    if (amountLong < 1000) return FormatMoneyNumber(static_cast<double>(amountLong));
    auto value = static_cast<double>(amountLong);
    std::string suffix;
    do {
        suffix = NextStringValue(suffix);
        value /= 1000.0;
    } while (value >= 1000.0);
    return FormatMoneyNumber(value) + suffix;
}

std::int64_t MoneyCount::SuffixStep(std::string_view suffix) {
    if (suffix.empty()) return 0;
    if (!IsValidSuffix(suffix)) return -1;
    // The table holds all 26 capitals and the suffix has been validated, so find always succeeds.
    if (suffix.size() == 1) return static_cast<std::int64_t>(kSingleSteps.find(suffix[0])) + 1;
    // Two letters and more count like spreadsheet columns: AA is 27, exactly its step.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t n = 0;
    for (char c : suffix) {
        // Checked before multiplying, so that n * 26 + 26 still fits in 64 bits.
        if (n > (kMax - 26) / 26) return -1;
        n = n * 26 + (c - 'A' + 1);
    }
    return n;
}

std::string MoneyCount::StepToSuffix(std::int64_t step) {
    if (step <= 0) return "";
    if (step <= 26) return PowToStringValue(static_cast<int>(step));
    std::string out;
    for (std::int64_t n = step; n > 0; n /= 26) {
        // The letters stand for 1 to 26 with no zero digit, so one is taken off before each
        // division. Step 28 becomes 27, giving 'B' and leaving 1, which becomes 0 and gives 'A':
        // "AB".
        --n;
        out.insert(out.begin(), static_cast<char>('A' + n % 26));
    }
    return out;
}

int MoneyCount::CompareSuffix(std::string_view a, std::string_view b) {
    bool va = IsValidSuffix(a);
    bool vb = IsValidSuffix(b);
    if (va != vb) return va ? 1 : -1;
    if (!va) return CompareShortlex(a, b);
    // Single letters need their step numbers because byte order misplaces them: "K" is step 1 and
    // "B" is step 3.
    if (a.size() <= 1 && b.size() <= 1) {
        std::int64_t sa = SuffixStep(a);
        std::int64_t sb = SuffixStep(b);
        return sa < sb ? -1 : (sa > sb ? 1 : 0);
    }
    // Every multi-letter suffix comes after every single letter; among them shortlex is the order.
    return CompareShortlex(a, b);
}

std::string MoneyCount::ToString() const {
    return FormatMoneyNumber(_numValue) + _stringValue;
}

// Compares the doubles exactly, so amounts that print alike can differ: 1.51K and 1.52K both show
// as "1.5K".
bool MoneyCount::Equals(const MoneyCount& other) const {
    return _numValue == other._numValue && _stringValue == other._stringValue;
}

bool operator>(const MoneyCount& a, const MoneyCount& b) {
    int c = MoneyCount::CompareSuffix(a._stringValue, b._stringValue);
    // The mantissa matters only within one suffix: 1K ranks above 999 plain units although 1 is
    // the smaller number.
    if (c == 0) return a._numValue > b._numValue;
    return c > 0;
}

bool operator>=(const MoneyCount& a, const MoneyCount& b) {
    return a.Equals(b) || a > b;
}
bool operator<(const MoneyCount& a, const MoneyCount& b) {
    return b > a;
}
bool operator<=(const MoneyCount& a, const MoneyCount& b) {
    return a.Equals(b) || b > a;
}

MoneyCount MoneyCount::FromScaled(double value, std::int64_t step) {
    MoneyCount out;
    // Written as a negated test so that NaN is caught together with zero and negatives.
    if (!(value > 0.0) || !std::isfinite(value)) return out;
    while (value >= 1000.0) {
        value /= 1000.0;
        ++step;
    }
    // Stops at step 0, so a fraction of a plain unit stays below 1. For 2M - 1.5M the value 0.5 at
    // step 2 becomes 500 at step 1, "500K".
    while (value < 1.0 && step > 0) {
        value *= 1000.0;
        --step;
    }
    out._numValue = value;
    out._stringValue = StepToSuffix(step);
    return out;
}

namespace {

std::int64_t StepForArithmetic(const std::string& suffix) {
    std::int64_t step = MoneyCount::SuffixStep(suffix);
    if (step < 0) {
        eng::Log::Error(kBadValue);
        return 0;
    }
    return step;
}

// a and b expressed in units of the larger of their two steps.
void Align(const MoneyCount& a, const MoneyCount& b, double& va, double& vb, std::int64_t& top) {
    std::int64_t sa = StepForArithmetic(a.StringValue());
    std::int64_t sb = StepForArithmetic(b.StringValue());
    top = std::max(sa, sb);
    // The exponent is zero or negative, so scaling only shrinks an operand and cannot overflow.
    // For 1.5M + 250K the top step is 2, and the operands become 1.5 and 0.25.
    va = a.NumValue() * std::pow(1000.0, static_cast<double>(sa - top));
    vb = b.NumValue() * std::pow(1000.0, static_cast<double>(sb - top));
}

}  // namespace

MoneyCount operator+(const MoneyCount& a, const MoneyCount& b) {
    double va = 0.0, vb = 0.0;
    std::int64_t top = 0;
    Align(a, b, va, vb, top);
    return MoneyCount::FromScaled(va + vb, top);
}

MoneyCount operator-(const MoneyCount& a, const MoneyCount& b) {
    double va = 0.0, vb = 0.0;
    std::int64_t top = 0;
    Align(a, b, va, vb, top);
    return MoneyCount::FromScaled(va - vb, top);
}

}  // namespace pelko
