#include "engine/core/Host.h"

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

}  // namespace eng::host
