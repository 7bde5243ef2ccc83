#pragma once
// Whether the texts of a question document fit where the quiz shows them: every statement, boss
// question and answer is laid out with the game's fonts in the real boxes (QuizTextBoxes), and
// each one that would have to shrink below its box's floor, and so be cut, is a fault naming its
// file and path.
#include <string>
#include <vector>

namespace pelko {

std::vector<std::string> CheckTextFit(const std::string& text, const std::string& source,
                                      bool bossDocument);

}  // namespace pelko
