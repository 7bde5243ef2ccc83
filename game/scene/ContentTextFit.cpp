/*
 * Parses a question document and lays out its texts with the default fonts, returning one line for
 * each text that is still clipped in its box. A statement is tried in two boxes, a boss question
 * and its answers in one box each. Entries of the wrong shape are passed over without a fault,
 * because the document checks in ContentValidator.cpp report those.
 */
#include "game/scene/ContentTextFit.h"

#include <cmath>
#include <exception>
#include <iterator>

#include "engine/json/Json.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextBlock.h"
#include "game/core/AppData.h"
#include "game/scene/QuizTextBoxes.h"

namespace pelko {
namespace {

std::string Size(glm::vec2 s) {
    return std::to_string(static_cast<int>(s.x)) + " x " + std::to_string(static_cast<int>(s.y));
}

// The fault line for `text` in `box`, or empty when it fits (shrunk or not).
std::string Misfit(eng::FontLibrary& fonts, const std::string& text, const QuizTextBox& box,
                   const std::string& at, float scale) {
    const glm::vec2 size = box.SizeAt(scale);
    eng::TextLayout l = eng::LayoutText(fonts, text, false, box.Style(scale), size);
    if (!l.clipped) return {};
    // Rounding matters here: a scale of 1.15 times 100 may land just under 115 as a float, and a
    // plain cast would then print 114.
    return at + ": does not fit " + box.name + " (" + Size(size) + " px) even at " +
           std::to_string(box.MinSize(scale)) + " px (text size " +
           std::to_string(static_cast<int>(std::lround(scale * 100.0f))) +
           " %); a player would see it cut";
}

// The statement of a true/false entry: the text without its answer character.
std::string Statement(const std::string& entry) {
    // The entry must not be empty, or the subtraction wraps around. The loop steps back over UTF-8
    // continuation bytes (10xxxxxx), so a multi-byte last character is cut off whole.
    std::size_t cut = entry.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(entry[cut]) & 0xC0) == 0x80) --cut;
    return entry.substr(0, cut);
}

}  // namespace

// Takes the last entry of kTextSizes, so that table has to stay in ascending order. An entry of
// 150 would give 1.5.
float LargestTextScale() {
    return static_cast<float>(AppData::kTextSizes[std::size(AppData::kTextSizes) - 1]) / 100.0f;
}

std::vector<std::string> CheckTextFit(const std::string& text, const std::string& source,
                                      bool bossDocument, float scale) {
    std::vector<std::string> faults;
    eng::ordered_json doc;
    try {
        doc = eng::ParseJsonText(text, source);
    } catch (const std::exception&) {
        return faults;  // the document checks report it
    }
    if (!doc.is_array()) return faults;
    auto fonts = eng::FontLibrary::Default();
    if (!fonts || !fonts->Ready()) {
        // Without fonts nothing can be measured, so this is a fault; an empty result would read as
        // if every text fitted.
        faults.push_back(source + ": the fonts cannot be loaded to check the text sizes");
        return faults;
    }
    auto add = [&faults](std::string line) {
        if (!line.empty()) faults.push_back(std::move(line));
    };
    for (std::size_t i = 0; i < doc.size(); ++i) {
        std::string at = source + ": [" + std::to_string(i) + "]";
        const eng::ordered_json& item = doc[i];
        if (!bossDocument) {
            // Two bytes at least, which also meets what Statement needs.
            if (!item.is_string() || item.get_ref<const std::string&>().size() < 2) continue;
            std::string statement = Statement(item.get_ref<const std::string&>());
            // Both lines carry the same path; the box name inside them tells which one is too
            // small.
            add(Misfit(*fonts, statement, StatementTextBox(), at, scale));
            add(Misfit(*fonts, statement, TruthStatementTextBox(), at, scale));
            continue;
        }
        if (!item.is_object()) continue;
        auto question = item.find("text");
        if (question != item.end() && question->is_string())
            add(Misfit(*fonts, question->get<std::string>(), BossQuestionTextBox(), at + ".text",
                       scale));
        auto answers = item.find("answers");
        if (answers == item.end() || !answers->is_array()) continue;
        for (std::size_t a = 0; a < answers->size(); ++a) {
            const auto& answer = (*answers)[a];
            if (!answer.is_string()) continue;
            add(Misfit(*fonts, answer.get<std::string>(), BossAnswerTextBox(),
                       at + ".answers[" + std::to_string(a) + "]", scale));
        }
    }
    return faults;
}

}  // namespace pelko
