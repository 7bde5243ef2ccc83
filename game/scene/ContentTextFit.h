#pragma once
// Whether the texts of a question document fit where the quiz shows them: every statement, boss
// question and answer is laid out with the game's fonts in the real boxes (QuizTextBoxes), and
// each one that would have to shrink below its box's floor, and so be cut, is a fault naming its
// file and path. The check runs at a player's text size `scale` (the validator: the largest, so
// what fits there fits at every size).
#include <string>
#include <vector>

namespace pelko {

// The largest text size a player can choose, as a scale.
float LargestTextScale();

std::vector<std::string> CheckTextFit(const std::string& text, const std::string& source,
                                      bool bossDocument, float scale = LargestTextScale());

}  // namespace pelko
