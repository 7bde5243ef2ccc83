/*
 * Builds the strings the online screens show and share: cleaned player names, phrases with a value
 * filled in, and the Georgian share sentences.
 */
#include "game/meta/OnlineText.h"

#include "engine/services/GameServices.h"

namespace pelko {

std::string DisplayName(const std::string& name, bool forRichText, std::size_t maxCodepoints) {
    std::string clean = eng::services::CleanPlayerName(name, maxCodepoints);
    if (!forRichText) return clean;
    // A zero-width space after '<' leaves no tag for the rich-text reader to find.
    std::string out;
    for (char c : clean) {
        out += c;
        if (c == '<') out += "\u200b";
    }
    return out;
}

std::string FormatPhrase(const std::string& format, const std::string& value) {
    std::string out = format;
    // The search resumes behind the inserted value, so a value that itself contains "{0}" is not
    // expanded again and the loop ends: "{0}/{0}" with "7" becomes "7/7".
    for (std::size_t at = out.find("{0}"); at != std::string::npos;
         at = out.find("{0}", at + value.size()))
        out.replace(at, 3, value);
    return out;
}

std::string ScoreShareText(const std::string& pageAddress, std::int64_t score) {
    return pageAddress + "\n" + "მე ავაგროვე " + std::to_string(score) +
           " ქულა პელკოში! მოდი და შემეჯიბრე!";
}

std::string BalanceShareText(std::int64_t balance) {
    return "მე მაქვს " + std::to_string(balance) + " ქულა პელკოში! მოდი და შემეჯიბრე!";
}

}  // namespace pelko
