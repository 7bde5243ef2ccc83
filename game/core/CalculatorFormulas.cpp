/*
 * Turns a level and the designer's values into health, damage, multipliers and prices. Health and
 * damage grow linearly, while coins and prices use a power whose exponent is itself a power of the
 * level. Results that become integers pass through the saturating truncations, so a huge level
 * gives a limit value instead of an undefined cast.
 */
#include "game/core/CalculatorFormulas.h"

#include <cmath>
#include <limits>

namespace pelko {

int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    // 2^31 is exactly representable as a float; INT_MAX is not.
    constexpr float kLimit = 2147483648.0f;
    // The comparison includes 2^31 itself, which no int can hold; the largest float below it,
    // 2147483520, still converts.
    if (value >= kLimit) return std::numeric_limits<int>::max();
    if (value <= -kLimit) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::int64_t TruncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

namespace {

// L + 1 without int overflow at the top level.
double NextLevel(int level) {
    return static_cast<double>(level) + 1.0;
}

// With first 10 and coefficient 1.2, level 0 gives 10^1 = 10, and level 1 gives 10^(2^1.2), about
// 198.3, so 198.
std::int64_t DoublePowers(int first, int level, float coefficient) {
    double exponent = std::pow(NextLevel(level), static_cast<double>(coefficient));
    return TruncateToInt64(std::pow(static_cast<double>(first), exponent));
}

// Rounding the exponent to float can shift large results, so merging this with DoublePowers would
// change prices.
std::int64_t SinglePrecisionInner(int first, int level, float coefficient) {
    // A float power computed through double and rounded back to float.
    auto base = static_cast<float>(static_cast<std::int64_t>(level) + 1);
    auto exponent =
        static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(coefficient)));
    return TruncateToInt64(std::pow(static_cast<double>(first), static_cast<double>(exponent)));
}

}  // namespace

// With the defaults, level 3 gives (1 + 0.5 * 3) * 100 = 250.
int CalculatorValues::getHealth(int LevelID) const {
    float factor = 1.0f + _healthIncreseCoefficient * static_cast<float>(LevelID);
    return TruncateToInt(factor * static_cast<float>(_firstBossHealth));
}

int CalculatorValues::getDamage(int Lvl) const {
    float factor = 1.0f + _damageIncreseCoefficient * static_cast<float>(Lvl);
    return TruncateToInt(factor * static_cast<float>(_firstWeaponDamage));
}

float CalculatorValues::getBottomPanelMultiplier(int Lvl) const {
    return 1.0f + _bonusMultiplierIncreaseCoefficient * static_cast<float>(Lvl);
}

std::int64_t CalculatorValues::getCoinDropCount(int LevelID) const {
    return DoublePowers(_firstBossValue, LevelID, _coinsIncreseCoefficient);
}

std::int64_t CalculatorValues::getUpgradePrice(int Lvl) const {
    return DoublePowers(_firstUpgradeValue, Lvl, _coinsIncreseCoefficient);
}

std::int64_t CalculatorValues::getBulletPrice(int Lvl, int /*index*/, int /*bulletsCount*/) const {
    return SinglePrecisionInner(_firstBulletValue, Lvl, _coinsIncreseCoefficient);
}

std::int64_t CalculatorValues::getBottomPanelPrice(int Lvl) const {
    return SinglePrecisionInner(_firstBottomPanelUpdateValue, Lvl, _coinsIncreseCoefficient);
}

// Works from the right, so each insertion leaves the indices still to come valid: "1234567" gets
// spaces at 4 and then 1, giving "1 234 567". The signed index lets texts under three characters
// skip the loop.
std::string CalculatorValues::InsertSpaces(std::string s) {
    for (auto i = static_cast<long long>(s.size()) - 3; i >= 0; i -= 3)
        s.insert(static_cast<size_t>(i), 1, ' ');
    return s;
}

}  // namespace pelko
