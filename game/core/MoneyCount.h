#pragma once
// An amount of coins written as a mantissa below 1000 and a letter suffix for its power of 1000:
// "" units, "K", "M", "B", "T", then A, C..J, L, N..S, U..Z, then AA, AB, .. ZZ, AAA, ...
#include <cstdint>
#include <string>
#include <string_view>

namespace pelko {

class MoneyCount {
public:
    MoneyCount() = default;
    explicit MoneyCount(std::int64_t num);
    explicit MoneyCount(std::string str);
    // Callers pass num below 1000: the suffix that normalising num produces is replaced by str.
    MoneyCount(std::int64_t num, std::string str);

    double NumValue() const { return _numValue; }
    // Stores v and normalises it below 1000, advancing the suffix one step per factor of 1000.
    // A non-finite v is refused (logged) and leaves the amount as it was.
    void SetNumValue(double v);

    const std::string& StringValue() const { return _stringValue; }
    // Stored as given; every character outside A..Z is logged once.
    void SetStringValue(std::string s);

    void SetValue(int num, std::string str);
    void SetValueWithPower(int num, int pow);

    // The suffix of step pow for 0..26, "Z" for any other pow.
    static std::string PowToStringValue(int pow);
    // The suffix one step after value.
    static std::string NextStringValue(std::string_view value);
    // The whole amount with a suffix, e.g. 1500000 -> "1.5M"; below 1000 no suffix.
    static std::string ConvertMoney(std::int64_t amountLong);

    // The step of a suffix in the sequence ("" 0, "K" 1, .. "Z" 26, "AA" 27, ...); -1 for a suffix
    // with a character outside A..Z or too long to count in 64 bits.
    static std::int64_t SuffixStep(std::string_view suffix);
    // The suffix of any step >= 0 (the inverse of SuffixStep); "" for a negative step.
    static std::string StepToSuffix(std::int64_t step);
    // Orders suffixes by their place in the sequence: <0, 0 or >0. Suffixes with invalid
    // characters rank below every valid one (and among themselves by length, then bytes).
    static int CompareSuffix(std::string_view a, std::string_view b);

    // Mantissa with at most one decimal ("0.#", '.' as separator), then the suffix.
    std::string ToString() const;

    bool Equals(const MoneyCount& other) const;
    bool operator==(const MoneyCount& other) const { return Equals(other); }

    friend bool operator>(const MoneyCount& a, const MoneyCount& b);
    friend bool operator>=(const MoneyCount& a, const MoneyCount& b);
    friend bool operator<(const MoneyCount& a, const MoneyCount& b);
    friend bool operator<=(const MoneyCount& a, const MoneyCount& b);

    // Both operands are brought to the larger step, combined and renormalised (the result
    // steps down again when it falls below 1). Coins never go below zero: a result of zero or
    // less is 0 with no suffix. An operand with an invalid suffix counts as plain units.
    friend MoneyCount operator+(const MoneyCount& a, const MoneyCount& b);
    friend MoneyCount operator-(const MoneyCount& a, const MoneyCount& b);

private:
    static MoneyCount FromScaled(double value, std::int64_t step);

    double _numValue = 0.0;
    std::string _stringValue;
};

// "0.#": at most one decimal, rounded half away from zero, no trailing ".0".
std::string FormatMoneyNumber(double value);

}  // namespace pelko
