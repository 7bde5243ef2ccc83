#pragma once
// Level-based formulas for boss health, weapon damage, coin drops and prices. The designer values
// live in CalculatorValues; the scene's Calculator component holds one and forwards to it.
#include <cstdint>
#include <string>

namespace pelko {

struct CalculatorValues {
    int _firstBossHealth = 100;
    int _firstWeaponDamage = 10;
    float _healthIncreseCoefficient = 0.5f;
    float _damageIncreseCoefficient = 0.3f;
    float _bonusMultiplierIncreaseCoefficient = 0.1f;
    int _firstBossValue = 10;
    int _firstUpgradeValue = 50;
    int _firstBulletValue = 20;
    int _firstBottomPanelUpdateValue = 100;
    float _coinsIncreseCoefficient = 1.2f;

    // Single precision, truncated toward zero.
    int getHealth(int LevelID) const;
    int getDamage(int Lvl) const;
    float getBottomPanelMultiplier(int Lvl) const;

    // first ^ ((L + 1) ^ coefficient), both powers in double precision, truncated toward zero.
    std::int64_t getCoinDropCount(int LevelID) const;
    std::int64_t getUpgradePrice(int Lvl) const;
    // The same, but the inner power in single precision; index and bulletsCount do not enter.
    std::int64_t getBulletPrice(int Lvl, int index, int bulletsCount) const;
    std::int64_t getBottomPanelPrice(int Lvl) const;

    // Groups digits in threes from the right with spaces; a length that is a multiple of three
    // also gets a space at the very start ("123456" -> " 123 456").
    static std::string InsertSpaces(std::string s);
};

// Truncation toward zero that saturates instead of being undefined: NaN gives 0, values beyond
// the target range give its nearest end. Huge levels or coefficients overflow the powers.
int TruncateToInt(float value);
std::int64_t TruncateToInt64(double value);

}  // namespace pelko
