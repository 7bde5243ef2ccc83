#pragma once
// The nine quiz subjects; the names are the Georgian subject names in Latin transliteration.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelko {

enum class GameSubjectType : std::int32_t {
    POLITIKA = 0,
    ISTORIA = 1,
    MECNIEREBA = 2,
    AMERIKEBI = 3,
    EVROPEBI = 4,
    ABSURDI = 5,
    EKONOMIKA = 6,
    JANDACVA = 7,
    KIBER_USAFRTXOEBA = 8,
};

// Every value in numeric order.
inline constexpr std::array<GameSubjectType, 9> kAllGameSubjectTypes = {
    GameSubjectType::POLITIKA,  GameSubjectType::ISTORIA,  GameSubjectType::MECNIEREBA,
    GameSubjectType::AMERIKEBI, GameSubjectType::EVROPEBI, GameSubjectType::ABSURDI,
    GameSubjectType::EKONOMIKA, GameSubjectType::JANDACVA, GameSubjectType::KIBER_USAFRTXOEBA,
};

namespace detail {
inline constexpr std::array<std::string_view, 9> kGameSubjectTypeNames = {
    "POLITIKA", "ISTORIA",   "MECNIEREBA", "AMERIKEBI",         "EVROPEBI",
    "ABSURDI",  "EKONOMIKA", "JANDACVA",   "KIBER_USAFRTXOEBA",
};
}  // namespace detail

// The enumeration name ("POLITIKA"); a value outside the enumeration gives its number.
inline std::string ToString(GameSubjectType subject) {
    auto n = static_cast<std::int32_t>(subject);
    if (n >= 0 && n < static_cast<std::int32_t>(detail::kGameSubjectTypeNames.size())) {
        return std::string(detail::kGameSubjectTypeNames[static_cast<std::size_t>(n)]);
    }
    return std::to_string(n);
}

// Exact, case-sensitive match of an enumeration name.
inline bool TryParse(std::string_view name, GameSubjectType& out) {
    for (std::size_t i = 0; i < detail::kGameSubjectTypeNames.size(); ++i) {
        if (detail::kGameSubjectTypeNames[i] == name) {
            out = kAllGameSubjectTypes[i];
            return true;
        }
    }
    return false;
}

inline std::optional<GameSubjectType> TryParseGameSubjectType(std::string_view name) {
    GameSubjectType value{};
    if (TryParse(name, value)) return value;
    return std::nullopt;
}

}  // namespace pelko
