/*
 * Defines the two tags that are string objects, not views.
 */
#include "game/core/Constants.h"

namespace pelko {

const std::string Constants::MessageTag = "Message";
const std::string Constants::BossTag = "Boss";

}  // namespace pelko
