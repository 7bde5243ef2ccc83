// Game records as a player, a bug report or a score report may hand them over: read strictly,
// a clear reason for any fault, and what is read writes back to the same record.
#include <cstdint>
#include <string>

#include "game/scene/GameRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto record = pelko::RecordFromJson(text, &why);
    if (!record) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    if (record->events.size() > pelko::kMaxRecordEvents) __builtin_trap();
    for (const pelko::RecordEvent& e : record->events)
        if (!pelko::KnownPress(e.press)) __builtin_trap();
    auto again = pelko::RecordFromJson(pelko::RecordToJson(*record), &why);
    if (!again || again->events.size() != record->events.size() ||
        again->games.size() != record->games.size())
        __builtin_trap();
    for (const pelko::RecordedGame& g : record->games) (void)pelko::RecordSummary(g);
    return 0;
}
