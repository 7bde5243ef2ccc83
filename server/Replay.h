#pragma once
// A game record played again by the game itself (`pelko --headless --replay`), in a folder of
// its own, bounded in time: what it scored, and whether the game ended as the record says.
#include <string>

namespace pelko::scores {

struct ReplayVerdict {
    enum class Kind {
        Same,     // the game ended as recorded; `score` is its last game's
        Differs,  // it ended otherwise: the record was changed, or is of other rules
        Bad,      // not a record
        Failed,   // the replay could not be run or took too long: no verdict
    } kind = Kind::Failed;
    long long score = -1;
    std::string detail;
};

ReplayVerdict ReplayRecord(const std::string& command, const std::string& recordJson,
                           int timeoutSeconds);

}  // namespace pelko::scores
