/*
 * Reports a threaded host: the hardware's thread count held to 1..4 (an unknown count, 0, gives
 * 1), sound allowed immediately.
 */
#include "engine/core/Host.h"

#include <algorithm>
#include <thread>

namespace eng::host {

unsigned WorkerThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

bool CanStartThreads() {
    return true;
}

const char* StoreJournalMode() {
    return "wal";
}

bool MaySoundStart() {
    return true;
}

}  // namespace eng::host
