// The configuration reader on arbitrary text: a clear error or a record, never a crash.
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "game/core/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::Log::SetQuiet(true);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto json = eng::ParseJsonText(text, "fuzz.json");
        pelko::GameData::FromJson(json, "fuzz.json");
    } catch (const eng::JsonError&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
