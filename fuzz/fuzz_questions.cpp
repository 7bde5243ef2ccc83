// The question documents as a content server may send them: the game's parsers and the
// validator's checks on arbitrary text. A clear log line or a list, never a crash.
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameManager.h"
#include "game/scene/ContentValidator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::Log::SetQuiet(true);
    static eng::Engine engine;
    static pelko::GameManager* gm =
        engine.GetScene().CreateObject("gm")->AddComponent<pelko::GameManager>();
    std::string text(reinterpret_cast<const char*>(data), size);
    // A document with a fault is refused whole (nullptr).
    if (auto level = gm->ParseCategoryJson(text))
        for (const auto& q : level->Questions)
            if (!q) __builtin_trap();
    if (auto boss = gm->ParseBossJson(text))
        for (const auto& q : boss->Questions)
            if (!q || q->answers.size() < 4) __builtin_trap();
    pelko::CheckStatementsDocument(text, "fuzz.json");
    pelko::CheckBossDocument(text, "fuzz.json");
    return 0;
}
