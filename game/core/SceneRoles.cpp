/*
 * Holds one shared pointer to the current sounds: the first to register keeps it until it
 * unregisters.
 */
#include "game/core/SceneRoles.h"

namespace pelko {
namespace {

GameSounds* g_sounds = nullptr;

}  // namespace

GameSounds* GameSounds::Current() {
    return g_sounds;
}

void GameSounds::Register() {
    if (!g_sounds) g_sounds = this;
}

void GameSounds::Unregister() {
    if (g_sounds == this) g_sounds = nullptr;
}

}  // namespace pelko
