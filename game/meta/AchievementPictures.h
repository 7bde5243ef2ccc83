#pragma once
// Tier pictures of the achievements, drawn as vectors: "medal_<emblem>_<metal>", emblem one of
// sword, flame, mask, metal one of bronze, silver, gold. Another name is an interface icon.
#include "engine/ui/UiImage.h"
#include "game/core/GameData.h"

namespace pelko {

eng::UiSprite AchievementPicture(const SpriteRef& picture);
// Whether the name is one this draws or an icon file that exists.
bool AchievementPictureExists(const SpriteRef& picture);

}  // namespace pelko
