// Money suffixes from arbitrary text: logged, never a crash or a hang.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "game/core/MoneyCount.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::Log::SetQuiet(true);
    if (size > 64) size = 64;  // suffixes are short; longer ones only cost time
    std::string text(reinterpret_cast<const char*>(data), size);
    pelko::MoneyCount a(text);
    std::string next = pelko::MoneyCount::NextStringValue(text);
    double value = 0;
    if (size >= sizeof(double)) std::memcpy(&value, data, sizeof(double));
    pelko::MoneyCount b;
    b.SetNumValue(value);
    (void)(a < b);
    (void)(a + b).ToString();
    (void)pelko::MoneyCount::ConvertMoney(static_cast<std::int64_t>(size) * 1234567);
    return 0;
}
