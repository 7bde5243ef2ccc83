/*
 * Holds one process-wide camera source and calls it afresh for each query, falling back to the
 * default basis when it is empty.
 */
#include "engine/nav/CameraBasis.h"

#include <utility>

namespace eng {
namespace {
CameraBasisSource& Source() {
    static CameraBasisSource source;
    return source;
}
}  // namespace

void SetMainCameraBasisSource(CameraBasisSource source) {
    Source() = std::move(source);
}

CameraBasis MainCameraBasis() {
    const CameraBasisSource& source = Source();
    return source ? source() : CameraBasis{};
}

}  // namespace eng
