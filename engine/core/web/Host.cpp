#include "engine/core/Host.h"

#include <emscripten.h>

namespace {

// clang-format off
// Sticky activation: the page has seen a gesture. The page's own flag stands in where the
// browser lacks navigator.userActivation.
EM_JS(int, pelko_user_activated, (), {
    if (typeof navigator !== 'undefined' && navigator.userActivation)
        return navigator.userActivation.hasBeenActive ? 1 : 0;
    return Module['pelkoGesture'] ? 1 : 0;
});
// clang-format on

}  // namespace

namespace eng::host {

unsigned WorkerThreads() {
    return 1;
}

bool CanStartThreads() {
    return false;
}

const char* StoreJournalMode() {
    return "delete";
}

bool MaySoundStart() {
    return pelko_user_activated() != 0;
}

}  // namespace eng::host
