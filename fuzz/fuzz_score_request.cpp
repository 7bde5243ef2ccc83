// pelko-scores' request rules: whatever a client sends, an accepted report holds a valid
// board, id, name and score, and the rest is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/ScoreRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    using namespace pelko::scores;
    ParseError err;
    auto r = ParseReport(body, err);
    if (r) {
        if (!ValidBoardName(r->board) || !ValidReportId(r->id) || !ValidPlayerName(r->player) ||
            r->score < 0 || r->score > kMaxScore || body.size() > kMaxBody)
            std::abort();
    } else if (err.message.empty()) {
        std::abort();
    }
    auto limit = ParseLimit(body.substr(0, 8));
    if (limit && (*limit < 1 || *limit > kMaxLimit)) std::abort();
    ValidBoardName(body);
    ValidPlayerName(body);
    return 0;
}
